// The strip: on a dark ground, the keyboard module (the pedal column and the
// keyboard) and right of its divider the chord module (the symbol and its
// long name, the staff panel, the chips and the information lines).

#include "display/canvas_view.h"

#include "display/canvas_painting.h"
#include "display/piano_painter.h"
#include "display/staff_painter.h"

#include <QFontMetricsF>
#include <QtMath>

#include <algorithm>

namespace orvane {

namespace {

    const QString kSilentSymbol = QStringLiteral("\u2014"); // em dash

    // The band the strip's staff keeps its notes in: its panel's.
    StaffBounds stripStaffBounds(const StripChordColumns& columns)
    {
        return { columns.staffPanel.y, columns.staffPanel.bottom() };
    }

    // The dark ground and the divider, under the keyboard and everything else.
    void drawStripGround(QPainter& painter, const StripLayout& layout, const QRectF& region, double height)
    {
        painter.fillRect(region, colors::stripBackground());
        strokeLine(painter, QPointF(layout.keyboardRight, 0), QPointF(layout.keyboardRight, height),
            colors::stripDivider(), 1.0);
    }

    void drawStripPanel(QPainter& painter, const StripLayout& layout, const StripChordColumns& columns)
    {
        panel(painter, qrect(columns.staffPanel), layout.staffPanelRadius, colors::grey(0.985),
            colors::stripPanelBorder());
    }

} // namespace

StripLayout CanvasView::stripLayout(double width, double height) const
{
    return stripLayoutFor(
        width, height, { _stripKeyboardX, _stripKeyboardScale, _stripContentScale, _stripRightWidth });
}

QRect CanvasView::stripChordArea(double width, double height) const
{
    // Left of it lie the controls, over the ground alone.
    const int left = stripChordAreaLeft(stripLayout(width, height));
    return { left, 0, std::max(qCeil(width) - left, 0), qCeil(height) };
}

StripChordColumns CanvasView::stripColumnsAtRest(double width, double height) const
{
    const StripLayout layout = stripLayout(width, height);
    const QFontMetricsF metrics(InterfaceFont(layout.sizes.symbolFontSize), this);
    return stripChordColumnsFor(
        layout, stripSymbolBoxFor(layout, metrics.horizontalAdvance(kSilentSymbol)).width, height);
}

// In the symbol's box, a line high around the symbol's middle, when the
// line (whole or short) fits there; else at the top of the lines' column
// right of the staff panel, empty in silence. Both stay clear of the
// keyboard and the staff panel at every width; a line that fits neither
// is cut to the symbol's box.
CanvasView::QuietLinePlace CanvasView::stripQuietLinePlace(double width, double height) const
{
    const StripChordColumns columns = stripColumnsAtRest(width, height);
    const double lineHeight = 18;
    const QRectF symbol = qrect(columns.symbol);
    const QRectF inSymbol(
        symbol.x() + 2, symbol.center().y() - lineHeight / 2, symbol.width() - 4, lineHeight);
    const QRectF lines = qrect(columns.noteStrip);
    const QRectF inLines(lines.x(), lines.y() + (lines.height() - lineHeight) / 2,
        std::min(lines.width(), width - lines.x()), lineHeight);
    const QFontMetricsF metrics(quietLineFont(), this);
    const QString whole = quietLine();
    const QString brief = qs(presentation().noMidiShortLine);
    for (const QRectF& rect : { inSymbol, inLines }) {
        for (const QString& line : { whole, brief }) {
            if (metrics.horizontalAdvance(line) <= rect.width())
                return { rect, line, rect == inSymbol };
        }
    }
    return { inSymbol, metrics.elidedText(brief, Qt::ElideRight, inSymbol.width()), true };
}

CanvasView::StripTexts CanvasView::stripTextsFor(
    QPainter& painter, const StripLayout& layout, const ChordPresentation& shown, double height) const
{
    StripTexts texts;
    const bool sounding = shown.sounding;
    texts.symbol = sounding ? qs(shown.symbol) : kSilentSymbol;
    // The degree numeral follows the long name.
    texts.nameLine = !sounding  ? QString()
        : shown.numeral.empty() ? qs(shown.nameLine)
                                : qs(shown.nameLine + "  " + shown.numeral);
    texts.box = stripSymbolBoxFor(
        layout, textWidth(painter, texts.symbol, InterfaceFont(layout.sizes.symbolFontSize)));
    texts.columns = stripChordColumnsFor(layout, texts.box.width, height);
    return texts;
}

CanvasView::StripFrame CanvasView::stripFrameFor(QPainter& painter, double width, double height) const
{
    const ChordPresentation& shown = presentation();
    StripFrame frame;
    frame.layout = stripLayout(width, height);
    frame.texts = stripTextsFor(painter, frame.layout, shown, height);
    const StripChordColumns& columns = frame.texts.columns;
    // The symbol is never set below its smallest size: a longer one ends
    // in an ellipsis, keeping its root and the start of its suffix.
    const QFont symbolFont = fittedFont(
        painter, frame.texts.symbol, qrect(columns.symbol), InterfaceFont(frame.texts.box.fontSize), 12.5);
    const QFont nameFont = fittedFont(painter, frame.texts.nameLine, qrect(columns.nameLine),
        InterfaceFont(frame.layout.sizes.nameFontSize), 6);
    // The panel is copied with its empty staff when both texts stay on one
    // line within their boxes, clear of it.
    frame.textsInside = textWidth(painter, frame.texts.symbol, symbolFont) <= columns.symbol.width
        && textWidth(painter, frame.texts.nameLine, nameFont) <= columns.nameLine.width;
    // The quiet line stands where the silent symbol would.
    const bool quiet = !quietLine().isEmpty() && stripQuietLinePlace(width, height).inSymbolBox;
    frame.lines[0]
        = { quiet ? QString() : elidedToFit(painter, frame.texts.symbol, qrect(columns.symbol), symbolFont),
              qrect(columns.symbol), symbolFont, _held ? colors::stripMuted() : colors::grey(0.94),
              TextAlign::Center };
    frame.lines[1] = { frame.texts.nameLine, qrect(columns.nameLine), nameFont, colors::stripMuted(),
        TextAlign::Center };
    if (shown.sounding)
        frame.lines[2] = intervalText(painter, shown, qrect(columns.intervalLine));
    frame.lines[3] = alternateText(painter, shown, qrect(columns.alternateLine));
    frame.chips = shown.sounding ? chipsReach(shown, qrect(columns.noteStrip)) : QRectF();
    frame.atRest = frame.texts.symbol == kSilentSymbol
        ? columns
        : stripChordColumnsFor(frame.layout,
            stripSymbolBoxFor(frame.layout,
                textWidth(painter, kSilentSymbol, InterfaceFont(frame.layout.sizes.symbolFontSize)))
                .width,
            height);
    frame.staffBounds = stripStaffBounds(columns);
    frame.staff = fittedStaffRect(qrect(columns.staff), shown.staff, frame.staffBounds);
    return frame;
}

void CanvasView::drawStrip(QPainter& painter, double width, double height) const
{
    drawStrip(painter, width, height, stripFrameFor(painter, width, height));
}

void CanvasView::drawStrip(QPainter& painter, double width, double height, const StripFrame& frame) const
{
    const bool copied = drawStripKeyboard(painter, frame, width, height);
    // The chord module, right of the divider, its texts' smoothed edges
    // included.
    const QRectF module(frame.layout.keyboardRight, 0, width - frame.layout.keyboardRight, height);
    if (!clipReaches(painter, module | textReach(frame.lines[0].box) | textReach(frame.lines[1].box)))
        return;
    // The layer's panel stands for the one drawn after the texts when they
    // stay clear of it and it is at rest; else its pixels go back to the
    // ground before anything else is drawn there.
    const StripChordColumns& columns = frame.texts.columns;
    const bool atRest = columns.staffPanel == frame.atRest.staffPanel && columns.staff == frame.atRest.staff
        && frame.staff == qrect(columns.staff);
    const bool panelDrawn = copied && atRest && frame.textsInside;
    if (copied && !panelDrawn)
        fillPixels(painter, panelPixels(painter, qrect(frame.atRest.staffPanel)), colors::stripBackground());
    drawStripChord(painter, frame, panelDrawn);
}

bool CanvasView::drawStripKeyboard(
    QPainter& painter, const StripFrame& frame, double width, double height) const
{
    const ChordPresentation& shown = presentation();
    const StripLayout& layout = frame.layout;
    const QRectF bounds(0, 0, width, height);
    const QRectF keyboardClip(layout.keyboardX, 0, layout.keyboardWidth, height);
    LayerKey key;
    key << 1 << width << height << keyboardClip << qrect(layout.piano) << qrect(frame.atRest.staffPanel)
        << qrect(frame.atRest.staff) << layout.staffPanelRadius;
    key.keyboardNaming(shown).keySignature(shown.staff);
    const bool copied = prepareBackground(painter, width, height, key.bytes(), [&](QPainter& target) {
        drawStripGround(target, layout, bounds, height);
        target.save();
        target.setClipRect(keyboardClip);
        drawPianoKeys(target, qrect(layout.piano), silentPresentation(shown));
        target.restore();
        drawPanelWithEmptyStaff(target, qrect(frame.atRest.staffPanel), layout.staffPanelRadius,
            colors::grey(0.985), colors::stripPanelBorder(), colors::stripBackground(),
            qrect(frame.atRest.staff), shown.staff);
    });
    if (copied) {
        _background.copy(painter, bounds);
        // Each sounding key over the ground, clipped as the keyboard is.
        drawSoundingKeys(
            painter, qrect(layout.piano), shown, key.bytes(),
            [&](QPainter& target, const QRectF& region) {
                drawStripGround(target, layout, region, height);
                target.setClipRect(keyboardClip);
            },
            _keyImages);
    } else {
        drawStripGround(painter, layout, bounds, height);
        painter.save();
        painter.setClipRect(keyboardClip);
        drawPianoKeys(painter, qrect(layout.piano), shown);
        painter.restore();
    }

    const QColor muted = colors::stripMuted();
    if (clipReaches(painter, qrect(layout.pedalDot).adjusted(-2, -2, 2, 2))) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(shown.sustain ? colors::systemGreen() : muted);
        painter.drawEllipse(qrect(layout.pedalDot));
    }
    const QFont letterFont = InterfaceFontBold(layout.pedalLetterFontSize);
    for (const LayoutRect& box : layout.pedalLetters) {
        if (!clipReaches(painter, textReach(qrect(box))))
            continue;
        const QString letter = &box == &layout.pedalLetters[1] ? QStringLiteral("U") : QStringLiteral("S");
        text(painter, letter, qrect(box), letterFont, muted, TextAlign::Center);
    }
    return copied;
}

void CanvasView::drawStripChord(QPainter& painter, const StripFrame& frame, bool panelDrawn) const
{
    const ChordPresentation& shown = presentation();
    const StripChordColumns& columns = frame.texts.columns;
    const auto stripText = [&](std::size_t line) {
        const PlacedText& placed = frame.lines[line];
        if (!placed.string.isEmpty() && clipReaches(painter, textReach(placed.box)))
            text(painter, placed.string, placed.box, placed.font, placed.colour, placed.align);
    };
    stripText(0);
    stripText(1);

    if (clipReaches(painter, qrect(columns.staffPanel).adjusted(-2, -2, 2, 2))) {
        if (!panelDrawn)
            drawStripPanel(painter, frame.layout, columns);
        staff(painter, frame.staff, frame.staffBounds, panelDrawn ? StaffPicture::Drawn : StaffPicture::Draw);
    } else {
        // The notes stay inside the panel.
        staff(painter, frame.staff, frame.staffBounds, StaffPicture::Drawn);
    }

    if (shown.sounding) {
        if (clipReaches(painter, frame.chips))
            noteStrip(painter, qrect(columns.noteStrip));
        stripText(2);
    }
    stripText(3);
}

} // namespace orvane

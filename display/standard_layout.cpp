// The standard layout: on a light background the chord panel with the note
// chips and the grand staff, the chord's texts beside it, the pedal row and
// the keyboard across the bottom.

#include "display/canvas_view.h"

#include "display/canvas_painting.h"
#include "display/piano_geometry.h"
#include "display/piano_painter.h"
#include "display/staff_painter.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace orvane {

namespace {

    // What lies under the keyboard when it is drawn: the plain background,
    // or other parts of the picture reaching into it (a low view).
    enum class PianoGround { Background, Mixed };

    PianoGround pianoGroundFor(const CanvasLayout& layout, const ChordPresentation& shown)
    {
        // In a low view the panel or the texts may reach the keyboard's pixels.
        double above = std::max(layout.pedalDot.bottom(), layout.sustainLabel.bottom());
        if (shown.sounding) {
            for (const LayoutRect& part : { layout.chordPanel, layout.symbol, layout.nameLine,
                     layout.intervalLine, layout.alternateLine })
                above = std::max(above, part.bottom());
        }
        return above + 2 < layout.piano.y - 1 ? PianoGround::Background : PianoGround::Mixed;
    }

    // The keyboard's pixels: its rectangle grown by one.
    QRectF keyboardAreaOf(const CanvasLayout& layout) { return qrect(layout.piano).adjusted(-1, -1, 1, 1); }

    // Whether the background layer holds the keyboard with no key down: when
    // its pixels are whole device pixels at ratio.
    bool keyboardInBackground(const CanvasLayout& layout, qreal ratio)
    {
        const QRectF area = keyboardAreaOf(layout);
        return CachedLayer::devicePixels(area, ratio) == area;
    }

    // Fills area with colour but for the hole, which a copy covers: whole
    // device pixels, so the bands meet it exactly.
    void fillAround(QPainter& painter, const QRectF& area, const QRectF& hole, const QColor& colour)
    {
        const QRectF cut = hole.intersected(area);
        if (cut.isEmpty()) {
            fillPixels(painter, area, colour);
            return;
        }
        const QRectF bands[] = {
            QRectF(area.left(), area.top(), area.width(), cut.top() - area.top()),
            QRectF(area.left(), cut.bottom(), area.width(), area.bottom() - cut.bottom()),
            QRectF(area.left(), cut.top(), cut.left() - area.left(), cut.height()),
            QRectF(cut.right(), cut.top(), area.right() - cut.right(), cut.height()),
        };
        for (const QRectF& band : bands) {
            if (!band.isEmpty())
                fillPixels(painter, band, colour);
        }
    }

    // Where the texts beside the chord panel may draw.
    QRectF sideColumnOf(const CanvasLayout& layout)
    {
        QRectF column;
        for (const LayoutRect& line :
            { layout.symbol, layout.nameLine, layout.numeralLine, layout.intervalLine, layout.alternateLine })
            column |= textReach(qrect(line));
        return column;
    }

    // All a chord, pedal, key or naming changes above the keyboard, with
    // the smoothed edges of each part: the chord panel (the staff's notes
    // keep within it, down to the pedal row), the texts beside it, the
    // pedal row and the quiet line.
    QRectF chordAreaOf(const CanvasLayout& layout, const QRectF& quietLine)
    {
        QRectF area = qrect(layout.chordPanel).adjusted(-4, -4, 4, 4) | sideColumnOf(layout)
            | qrect(layout.pedalDot).adjusted(-4, -4, 4, 4) | textReach(qrect(layout.sustainLabel))
            | textReach(quietLine);
        area.setBottom(std::max(area.bottom(), layout.sustainLabel.y));
        return area;
    }

    // Whether the background layer holds the chord panel with its empty
    // staff: when the chips, drawn between the two, keep clear of the staff
    // and what sounds keeps clear of the keyboard.
    bool panelInBackground(const CanvasLayout& layout)
    {
        PresentationInput sounding;
        sounding.notes = { 60 };
        static const ChordPresentation oneNote = makeChordPresentation(sounding);
        return qrect(layout.noteStrip).bottom() + 2 < layout.staff.y - 2
            && pianoGroundFor(layout, oneNote) == PianoGround::Background;
    }

    // The bands of the keys whose state changed between before and after,
    // each with its smoothed edges, those close together as one, within
    // keyboardArea; all of it when the labels or the split mark may have
    // moved.
    void addKeyBands(const ChordPresentation& before, const ChordPresentation& after,
        const LayoutRect& keyboard, const QRectF& keyboardArea,
        const std::function<void(const QRectF&)>& take)
    {
        const NamingPreferences& was = before.input.naming;
        const NamingPreferences& is = after.input.naming;
        if (was.noteNames != is.noteNames || was.middleC != is.middleC
            || before.splitNote != after.splitNote) {
            take(keyboardArea);
            return;
        }
        constexpr double kJoined = 16; // apart by less, two bands are drawn as one
        std::optional<std::pair<double, double>> band;
        const auto addBand = [&] {
            if (band)
                take(
                    QRectF(band->first, keyboardArea.top(), band->second - band->first, keyboardArea.height())
                        .intersected(keyboardArea));
        };
        // Keys by their left edge: each black key's edges lie within its
        // white neighbours' span.
        for (int midi = 0; midi < 128; ++midi) {
            if (before.keyState(midi) == after.keyState(midi))
                continue;
            const std::optional<LayoutRect> key = pianoKeyRect(midi, keyboard);
            if (!key)
                continue;
            const double left = key->x - 1;
            const double right = key->x + key->width + 1;
            if (band && left <= band->second + kJoined) {
                band->first = std::min(band->first, left);
                band->second = std::max(band->second, right);
                continue;
            }
            addBand();
            band = std::pair { left, right };
        }
        addBand();
    }

} // namespace

QRectF CanvasView::standardQuietLineRect(double width) { return { 68, 140, width - 136, 40 }; }

QRegion CanvasView::standardChangeArea(const ChordPresentation& before, const ChordPresentation& after,
    double width, double height, double pixelRatio) const
{
    const QRect whole(0, 0, qCeil(width), qCeil(height));
    const CanvasLayout layout = canvasLayoutFor(width, height);
    // Parts are redrawn under a clip, which leaves every pixel as a whole
    // redraw paints it only where the keyboard is copied, not stroked.
    if (_backgroundCache != BackgroundCache::Enabled || pixelRatio != std::floor(pixelRatio)
        || !keyboardInBackground(layout, pixelRatio)
        || pianoGroundFor(layout, before) != PianoGround::Background
        || pianoGroundFor(layout, after) != PianoGround::Background)
        return whole;
    // Whole device pixels, so each part's clip meets the copies exactly.
    QRegion region;
    const auto take = [&](const QRectF& area) {
        region += CachedLayer::devicePixels(area, pixelRatio).toAlignedRect() & whole;
    };
    const QRectF keyboardArea = keyboardAreaOf(layout);
    QRectF chordArea = chordAreaOf(layout, standardQuietLineRect(width));
    chordArea.setBottom(std::min(chordArea.bottom(), keyboardArea.top()));
    take(chordArea);
    addKeyBands(before, after, layout.piano, keyboardArea, take);
    return region;
}

bool CanvasView::prepareStandardBackground(const QPainter& painter, const CanvasLayout& layout, double width,
    double height, bool withPanel, bool withKeyboard) const
{
    const ChordPresentation& shown = presentation();
    LayerKey key;
    key << 0 << width << height << (withPanel ? 1 : 0) << (withKeyboard ? 1 : 0);
    key.keyboardNaming(shown);
    if (withPanel)
        key.keySignature(shown.staff);
    return prepareBackground(painter, width, height, key.bytes(), [&](QPainter& target) {
        const QColor background = colors::background();
        target.fillRect(QRectF(0, 0, width, height), background);
        // The keyboard and the panel each on an image of their own pixels,
        // as they were first drawn to be copied: the same to the pixel.
        if (withKeyboard) {
            const QRectF keyboardArea = keyboardAreaOf(layout);
            CachedLayer keys;
            keys.draw(target, keyboardArea, {}, [&](QPainter& image) {
                image.fillRect(keyboardArea, background);
                drawPianoKeys(image, qrect(layout.piano), silentPresentation(shown));
            });
        }
        if (withPanel)
            drawPanelWithEmptyStaff(target, qrect(layout.chordPanel), layout.chordPanelRadius,
                colors::panelFill(), colors::panelBorder(), background, qrect(layout.staff), shown.staff);
    });
}

CanvasView::BackgroundCopy CanvasView::drawStandardBackground(
    QPainter& painter, const CanvasLayout& layout, double width, double height) const
{
    const ChordPresentation& shown = presentation();
    const QColor background = colors::background();
    const QRectF keyboardArea = keyboardAreaOf(layout);
    // The layer is the picture of silence, with the chord panel and its
    // empty staff in it where it can be; a low view, where the keyboard
    // shares its pixels with other parts, is drawn in full.
    const bool withPanel = panelInBackground(layout);
    const bool withKeyboard = keyboardInBackground(layout, pixelRatioOf(painter));
    if (pianoGroundFor(layout, shown) == PianoGround::Mixed
        || !prepareStandardBackground(painter, layout, width, height, withPanel, withKeyboard)) {
        painter.fillRect(QRectF(0, 0, width, height), background);
        return {};
    }
    // The layer differs from the plain ground only on the keyboard and the
    // panel: they are copied, the rest is filled, which costs less.
    const bool panelCopied = withPanel && shown.sounding;
    const QRectF panelArea = panelCopied ? panelPixels(painter, qrect(layout.chordPanel)) : QRectF();
    if (!withKeyboard) {
        fillAround(painter, QRectF(0, 0, width, height), panelArea, background);
    } else {
        fillAround(painter, QRectF(0, 0, width, keyboardArea.top()), panelArea, background);
        if (keyboardArea.bottom() < height)
            fillPixels(
                painter, QRectF(0, keyboardArea.bottom(), width, height - keyboardArea.bottom()), background);
        _background.copy(painter, keyboardArea);
    }
    if (panelCopied)
        _background.copy(painter, panelArea);
    return { withKeyboard, withPanel };
}

void CanvasView::drawStandard(QPainter& painter, double width, double height) const
{
    const ChordPresentation& shown = presentation();
    const CanvasLayout layout = canvasLayoutFor(width, height);
    const QRectF keyboardArea = keyboardAreaOf(layout);
    // Under the clip of one part of a redraw, the keyboard and what lies
    // above it, which then do not meet, are each drawn only where the clip
    // reaches.
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(0, 0, width, height);
    const bool mixed = pianoGroundFor(layout, shown) == PianoGround::Mixed;
    const bool drawAbove = mixed || clip.top() < keyboardArea.top();
    const bool drawKeyboard = mixed || clip.bottom() > keyboardArea.top();
    const BackgroundCopy copied = drawStandardBackground(painter, layout, width, height);
    if (drawAbove)
        drawAboveKeyboard(painter, layout, copied.panel);
    if (!drawKeyboard)
        return;
    if (copied.keyboard)
        drawSoundingKeys(
            painter, qrect(layout.piano), shown, "standard",
            [](QPainter& target, const QRectF& region) { target.fillRect(region, colors::background()); },
            _keyImages);
    else
        drawPianoKeys(painter, qrect(layout.piano), shown);
}

void CanvasView::drawAboveKeyboard(QPainter& painter, const CanvasLayout& layout, bool panelDrawn) const
{
    const ChordPresentation& shown = presentation();
    // Under a clip, only the parts that reach into it.
    const auto reaches = [&](const QRectF& reach) { return clipReaches(painter, reach); };
    if (shown.sounding) {
        const StaffBounds bounds = staffBoundsFor(layout, shown);
        // A staff made smaller to keep its notes inside the card is drawn
        // on a fresh panel.
        const QRectF staffRect = fittedStaffRect(qrect(layout.staff), shown.staff, bounds);
        const bool pictureDrawn = panelDrawn && staffRect == qrect(layout.staff);
        if (reaches(qrect(layout.chordPanel).adjusted(-2, -2, 2, 2))) {
            if (panelDrawn && !pictureDrawn)
                fillPixels(painter, panelPixels(painter, qrect(layout.chordPanel)), colors::background());
            if (!pictureDrawn)
                panel(painter, qrect(layout.chordPanel), layout.chordPanelRadius, colors::panelFill(),
                    colors::panelBorder());
            if (reaches(chipsReach(shown, qrect(layout.noteStrip))))
                noteStrip(painter, qrect(layout.noteStrip));
            staff(painter, staffRect, bounds, pictureDrawn ? StaffPicture::Drawn : StaffPicture::Draw);
        } else {
            // The notes stay inside the card.
            staff(painter, staffRect, bounds, StaffPicture::Drawn);
        }
        if (reaches(sideColumnOf(layout))) {
            for (const PlacedText& line : sideTexts(painter, layout, shown)) {
                if (!line.string.isEmpty() && reaches(textReach(line.box)))
                    text(painter, line.string, line.box, line.font, line.colour, line.align);
            }
        }
    }

    if (reaches(qrect(layout.pedalDot).adjusted(-2, -2, 2, 2))) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(shown.sustain ? colors::systemGreen() : colors::secondaryText());
        painter.drawEllipse(qrect(layout.pedalDot));
    }
    if (reaches(textReach(qrect(layout.sustainLabel))))
        text(painter, qs(shown.sustainLabel), qrect(layout.sustainLabel),
            InterfaceFont(layout.sustainFontSize), colors::ink());
}

StaffBounds CanvasView::staffBoundsFor(const CanvasLayout& layout, const ChordPresentation& shown) const
{
    // The notes stay inside the card, half a point in, and below the chips
    // as far as they reach.
    constexpr double margin = 0.5;
    return { layout.noteStrip.bottom() + 2, layout.chordPanel.bottom() - margin,
        chipRowFor(shown, qrect(layout.noteStrip)).right() + 2, layout.chordPanel.y + margin };
}

std::array<CanvasView::PlacedText, CanvasView::kSideTexts> CanvasView::sideTexts(
    QPainter& painter, const CanvasLayout& layout, const ChordPresentation& shown) const
{
    if (!shown.sounding)
        return {};
    const auto fitted = [&](const std::string& string, const LayoutRect& box, const QFont& font,
                            double minimumSize, const QColor& colour) {
        const QString line = qs(string);
        return PlacedText { line, qrect(box), fittedFont(painter, line, qrect(box), font, minimumSize),
            colour };
    };
    return {
        fitted(shown.symbol, layout.symbol, InterfaceFont(layout.symbolFontSize),
            layout.symbolMinimumFontSize, heldOr(colors::ink())),
        fitted(shown.nameLine, layout.nameLine, InterfaceFont(layout.nameFontSize),
            layout.nameMinimumFontSize, colors::secondaryText()),
        shown.numeral.empty() ? PlacedText { {}, qrect(layout.numeralLine), {}, {} }
                              : fitted(shown.numeral, layout.numeralLine,
                                  InterfaceFontBold(layout.numeralFontSize), 8, colors::secondaryText()),
        intervalText(painter, shown, qrect(layout.intervalLine)),
        alternateText(painter, shown, qrect(layout.alternateLine)),
    };
}

} // namespace orvane

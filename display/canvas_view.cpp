#include "display/canvas_view.h"

#include "display/piano_geometry.h"
#include "display/strip_geometry.h"
#include "engine/pitch.h"
#include "midi/note_source.h"
#include "presentation/translations.h"
#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/spelling.h"

#include <QKeyEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <vector>

namespace orvane {

namespace {

    QString qs(std::string_view text)
    {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }

    QRectF qrect(const LayoutRect& r) { return { r.x, r.y, r.width, r.height }; }

    void strokeLine(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width)
    {
        QPen pen(color);
        pen.setWidthF(width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(from, to);
    }

    std::string accidentalImageName(std::string_view type) { return "accidental-" + std::string(type); }

    // Heights of the accidental images in gaps and their vertical offsets; a
    // flat's image sits a little above the note so its bowl meets the line.
    struct AccidentalBox {
        double height;
        double offset;
    };

    AccidentalBox accidentalBox(std::string_view type)
    {
        if (type == "double-sharp")
            return { 0.93, 0 };
        if (type == "natural")
            return { 1.71, 0 };
        if (type == "flat")
            return { 2.28, -0.08 };
        return { 1.9, 0 };
    }

} // namespace

CanvasView::CanvasView(QWidget* parent)
    : QWidget(parent)
{
    // Accepts the keyboard focus so Ctrl+K reaches it while the window is active.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CanvasView::~CanvasView() = default;

QString CanvasView::translate(std::string_view text) const
{
    return QString::fromStdString(orvane::translate(canvasTranslations(), LanguageFromCode(_language), text));
}

std::set<int> CanvasView::activeNotes() const { return _midi ? _midi->activeNotes() : std::set<int> {}; }

bool CanvasView::sustain() const { return _midi && _midi->sustain(); }

void CanvasView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawRect(painter, width(), height());
    drawQuietLine(painter);
}

QString CanvasView::quietLine() const
{
    if (_midiAvailable || !activeNotes().empty())
        return QString();
    return translate(
        "No MIDI input: the ALSA sequencer is not available \u2014 Ctrl+K plays from the computer keyboard");
}

// Only the live window shows it, over the empty chord area: pictures drawn
// with drawRect alone never do.
void CanvasView::drawQuietLine(QPainter& painter) const
{
    const QString line = quietLine();
    if (line.isEmpty())
        return;
    if (_stripMode) {
        const double right = _stripKeyboardX + 950 * (_stripKeyboardScale > 0 ? _stripKeyboardScale : 1);
        const double width = _stripRightWidth > 0 ? _stripRightWidth : this->width() - right;
        text(painter, line, QRectF(right + 12, height() - 40, width - 24, 32), InterfaceFont(10),
            QColor::fromRgbF(0.72f, 0.72f, 0.72f), TextAlign::Center);
        return;
    }
    text(painter, line, QRectF(68, 140, width() - 136, 40), InterfaceFont(13), colors::secondaryText(),
        TextAlign::Center);
}

void CanvasView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_K && (event->modifiers() & Qt::ControlModifier)) {
        emit toggleScreenKeyboardRequested();
        event->accept();
        return;
    }
    // The canvas plays no notes itself.
    QWidget::keyPressEvent(event);
}

QString CanvasView::accessibleChordText() const
{
    const std::set<int> notes = activeNotes();
    const std::optional<ChordResult> chord = AnalyzeChord(notes);
    if (!chord || notes.empty())
        return translate("No notes sounding");
    return QStringLiteral("%1, %2, %3")
        .arg(qs(displaySymbolForChord(&*chord, currentKeyName())), translate(chord->name),
            translate(chord->inversion));
}

void CanvasView::announceChord()
{
    const QString text = accessibleChordText();
    if (text == accessibleName())
        return;
    // Qt raises the accessibility name-change event for it, which the
    // desktop's bridge passes on to screen readers.
    setAccessibleName(text);
}

void CanvasView::drawRect(QPainter& painter, double width, double height) const
{
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const std::set<int> notes = activeNotes();
    const std::optional<ChordResult> analysed = AnalyzeChord(notes);
    const ChordResult* chord = analysed ? &*analysed : nullptr;

    if (_stripMode) {
        drawStripWithChord(painter, chord, width, height);
        return;
    }

    painter.fillRect(QRectF(0, 0, width, height), colors::background());

    if (chord && !notes.empty()) {
        panel(painter, QRectF(68, 28, 342, 248), 16, colors::panelFill(), colors::panelBorder());
        const QRectF chips(92, 52, 294, 30);
        noteStrip(painter, chips, chord);
        // The notes stay below the chips, as far as they reach, and above
        // the pedal row.
        staff(painter, QRectF(120, 98, 268, 166), chord,
            { chips.bottom() + 2, height - 94 - 32, chipRow(chips, chord).right() + 2 });

        const double x = 466;
        const double right = width - 466 - 56;
        const QString symbol = qs(displaySymbolForChord(chord, currentKeyName()));
        const QRectF symbolRect(x, 34, right, 58);
        text(painter, symbol, symbolRect, fittedFont(painter, symbol, symbolRect, InterfaceFont(34), 20),
            colors::ink());
        const QString name = translate(chord->name) + QStringLiteral("  ") + translate(chord->inversion);
        const QRectF nameRect(x, 96, right, 22);
        text(painter, name, nameRect, fittedFont(painter, name, nameRect, InterfaceFont(15), 11),
            colors::secondaryText());
        intervalLine(painter, QRectF(x, 132, right, 28), chord);
        alternateLine(painter, QRectF(x, 184, right, 46), chord);
    }

    const double pianoTop = height - 94;
    painter.setPen(Qt::NoPen);
    painter.setBrush(sustain() ? colors::systemGreen() : colors::secondaryText());
    painter.drawEllipse(QRectF(64, pianoTop - 25, 9, 9));
    text(painter, translate("Sustain"), QRectF(78, pianoTop - 30, 88, 18), InterfaceFont(11), colors::ink());

    piano(painter, QRectF(0, pianoTop, width, 92), chord);
}

void CanvasView::drawStripWithChord(
    QPainter& painter, const ChordResult* chord, double width, double height) const
{
    const StripLayout layout = stripLayoutFor(
        width, height, { _stripKeyboardX, _stripKeyboardScale, _stripContentScale, _stripRightWidth });
    const QColor light = colors::grey(0.94);
    const QColor muted = QColor::fromRgbF(0.56f, 0.61f, 0.70f, 1.0f);

    painter.fillRect(QRectF(0, 0, width, height), QColor::fromRgbF(0.055f, 0.065f, 0.085f, 1.0f));
    strokeLine(painter, QPointF(layout.keyboardRight, 0), QPointF(layout.keyboardRight, height),
        QColor::fromRgbF(1, 1, 1, 0.13f), 1.0);

    painter.save();
    painter.setClipRect(QRectF(layout.keyboardX, 0, layout.keyboardWidth, height));
    piano(painter, qrect(layout.piano), chord);
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(sustain() ? colors::systemGreen() : muted);
    painter.drawEllipse(qrect(layout.pedalDot));
    const QFont letterFont = InterfaceFontBold(layout.pedalLetterFontSize);
    for (const LayoutRect& box : layout.pedalLetters) {
        const QString letter = &box == &layout.pedalLetters[1] ? QStringLiteral("U") : QStringLiteral("S");
        text(painter, letter, qrect(box), letterFont, muted, TextAlign::Center);
    }

    const std::set<int> notes = activeNotes();
    const bool sounding = chord && !notes.empty();
    const QString symbol
        = sounding ? qs(displaySymbolForChord(chord, currentKeyName())) : QStringLiteral("\u2014");
    const QString nameLine
        = sounding ? translate(chord->name) + QStringLiteral("  ") + translate(chord->inversion) : QString();

    const double measured = textWidth(painter, symbol, InterfaceFont(layout.sizes.symbolFontSize));
    const StripSymbolBox box = stripSymbolBoxFor(layout, measured);
    const StripChordColumns columns = stripChordColumnsFor(layout, box.width, height);
    text(painter, symbol, qrect(columns.symbol),
        fittedFont(painter, symbol, qrect(columns.symbol), InterfaceFont(box.fontSize), 12.5), light,
        TextAlign::Center);
    text(painter, nameLine, qrect(columns.nameLine),
        fittedFont(painter, nameLine, qrect(columns.nameLine), InterfaceFont(layout.sizes.nameFontSize), 6),
        muted, TextAlign::Center);

    panel(painter, qrect(columns.staffPanel), layout.staffPanelRadius, colors::grey(0.985),
        QColor::fromRgbF(1, 1, 1, 0.12f));
    staff(painter, qrect(columns.staff), chord,
        { columns.staffPanel.y, columns.staffPanel.y + columns.staffPanel.height });

    if (sounding) {
        noteStrip(painter, qrect(columns.noteStrip), chord);
        intervalLine(painter, qrect(columns.intervalLine), chord);
    }
    alternateLine(painter, qrect(columns.alternateLine), chord);
}

void CanvasView::staff(
    QPainter& painter, const QRectF& rect, const ChordResult* chord, const StaffBounds& bounds) const
{
    const auto picture = notationAsset("grand-staff-compact");
    if (!picture)
        return;
    const StaffLayout metrics = staffMetricsForRect(rect.x(), rect.y(), rect.width(), rect.height());
    picture->draw(painter, QRectF(metrics.x0, metrics.y0, metrics.width, metrics.height));

    const std::set<int> active = activeNotes();
    const std::vector<int> notes(active.begin(), active.end());
    const StaffPlacement placement = layoutStaff(metrics, notes, currentKeyName(), chord, bounds);
    const double gap = metrics.gap;
    for (const PlacedKeyMark& mark : placement.keySignature) {
        accidental(painter, AccidentalTypeName(mark.type), { mark.treble.x, mark.treble.y }, gap);
        accidental(painter, AccidentalTypeName(mark.type), { mark.bass.x, mark.bass.y }, gap);
    }

    // Each note draws its accidental, its head, then its ledger lines, so a
    // later note paints over an earlier one as the notes rise.
    auto nextAccidental = placement.accidentals.begin();
    auto nextLedger = placement.ledgerLines.begin();
    for (const PlacedNote& note : placement.notes) {
        if (nextAccidental != placement.accidentals.end() && nextAccidental->treble == note.treble
            && nextAccidental->centre.y == note.y) {
            accidental(painter, AccidentalTypeName(nextAccidental->type),
                { nextAccidental->centre.x, nextAccidental->centre.y }, gap);
            ++nextAccidental;
        }
        wholeNoteAt(painter, { note.x, note.y }, metrics);
        int ledgers = 0;
        if (note.step <= -2)
            ledgers = -note.step / 2;
        else if (note.step >= 10)
            ledgers = (note.step - 10) / 2 + 1;
        for (; ledgers > 0 && nextLedger != placement.ledgerLines.end(); --ledgers, ++nextLedger)
            ledgerAtY(painter, nextLedger->y, nextLedger->x, gap);
    }
    for (; nextAccidental != placement.accidentals.end(); ++nextAccidental)
        accidental(painter, AccidentalTypeName(nextAccidental->type),
            { nextAccidental->centre.x, nextAccidental->centre.y }, gap);
    for (; nextLedger != placement.ledgerLines.end(); ++nextLedger)
        ledgerAtY(painter, nextLedger->y, nextLedger->x, gap);

    // An ottava: its label, then a dashed line to a short hook toward the notes.
    const QColor ink = QColor::fromRgbF(0.12f, 0.12f, 0.11f, 1.0f);
    for (const OttavaLine& line : placement.ottavas) {
        QFont font = InterfaceFontBold(1.05 * gap);
        font.setItalic(true);
        const QString label = qs(line.label());
        const double labelWidth = textWidth(painter, label, font);
        text(painter, label, QRectF(line.left, line.y - 0.75 * gap, labelWidth + 2, 1.5 * gap), font, ink);
        const double start = line.left + labelWidth + 0.35 * gap;
        if (start < line.right) {
            QPen pen(ink, 1.0, Qt::DashLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            const double hook = line.treble ? 0.6 * gap : -0.6 * gap;
            painter.drawLine(QPointF(start, line.y), QPointF(line.right, line.y));
            pen.setStyle(Qt::SolidLine);
            painter.setPen(pen);
            painter.drawLine(QPointF(line.right, line.y), QPointF(line.right, line.y + hook));
        }
    }
}

void CanvasView::wholeNoteAt(QPainter& painter, QPointF centre, const StaffLayout& metrics) const
{
    const auto head = notationAsset("notehead-whole");
    if (!head)
        return;
    const double h = StaffDesign::noteHeadHeight * metrics.gap;
    const double w = StaffDesign::noteHeadAspect * h;
    head->draw(painter, QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h));
}

void CanvasView::accidental(QPainter& painter, std::string_view type, QPointF centre, double gap) const
{
    if (type == "double-flat") {
        accidental(painter, "flat", { centre.x() - 0.26 * gap, centre.y() }, gap);
        accidental(painter, "flat", { centre.x() + 0.26 * gap, centre.y() }, gap);
        return;
    }
    const auto image = notationAsset(accidentalImageName(type));
    if (!image)
        return;
    const AccidentalBox box = accidentalBox(type);
    const double h = box.height * gap;
    const QSizeF size = image->size();
    const double w = size.height() > 0 ? h * (size.width() / size.height()) : h * 0.34;
    image->draw(painter, QRectF(centre.x() - w / 2, centre.y() + box.offset * gap - h / 2, w, h));
}

void CanvasView::ledgerAtY(QPainter& painter, double y, double x, double gap) const
{
    strokeLine(painter, QPointF(x - StaffDesign::ledgerHalfWidth * gap, y),
        QPointF(x + StaffDesign::ledgerHalfWidth * gap, y), QColor::fromRgbF(0.12f, 0.12f, 0.11f, 1.0f),
        StaffDesign::ledgerLineWidth);
}

namespace {

    // Draws the keyboard: the top line, then each white key with its
    // separator and C label, then the black keys. With a region given, only
    // the strokes that can reach it are drawn (the caller clips to it).
    void drawPianoKeys(QPainter& painter, const QRectF& rect, const ChordResult* chord,
        const std::set<int>& notes, const QRectF* region)
    {
        const LayoutRect keyboard { rect.x(), rect.y(), rect.width(), rect.height() };
        const double w = rect.width() / kPianoWhiteKeyCount;
        const QColor accent = accentColor();
        auto keyColour = [&](int midi, bool black) {
            if (!notes.contains(midi))
                return colors::grey(black ? 0.24 : 1.0);
            if (chord && PitchClassOf(midi) == chord->root)
                return accent;
            return colors::grey(black ? 0.42 : 0.66);
        };
        // A stroke's pixels lie within its box grown by a pixel each way.
        auto reaches = [region](const QRectF& box) {
            return region == nullptr || box.adjusted(-1, -1, 1, 1).intersects(*region);
        };

        strokeLine(painter, rect.topLeft(), rect.topRight(), colors::grey(0.62), 1.0);

        const QFont labelFont = SystemFont(7);
        const QColor separator = colors::grey(0.7);
        for (int midi = kPianoLowestNote; midi <= kPianoHighestNote; ++midi) {
            if (IsBlackKeyPitchClass(midi))
                continue;
            const LayoutRect key = *pianoKeyRect(midi, keyboard);
            if (!reaches(QRectF(key.x - w, key.y, 3 * w, key.height)))
                continue;
            painter.fillRect(qrect(key), keyColour(midi, false));
            strokeLine(
                painter, QPointF(key.right(), key.y), QPointF(key.right(), key.bottom()), separator, 0.7);
            if (PitchClassOf(midi) == 0) {
                text(painter, qs(NoteName(midi, Octave::With)),
                    QRectF(key.x, rect.y() + rect.height() - 17, w, 12), labelFont,
                    octaveLabelColour(keyColour(midi, false)), TextAlign::Center);
            }
        }
        for (int midi = kPianoLowestNote; midi <= kPianoHighestNote; ++midi) {
            if (!IsBlackKeyPitchClass(midi))
                continue;
            const QRectF key = qrect(*pianoKeyRect(midi, keyboard));
            if (reaches(key))
                painter.fillRect(key, keyColour(midi, true));
        }
    }

    bool isWhole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

} // namespace

void CanvasView::piano(QPainter& painter, const QRectF& rect, const ChordResult* chord) const
{
    const std::set<int> notes = activeNotes();

    // The keyboard with no key down is the same picture on every redraw and
    // costs as much as the rest of the canvas, so on a plain raster device it
    // is drawn once and copied; the sounding keys are then drawn again, each
    // within its own pixels, in the same order of strokes as a full drawing,
    // so the result is the same to the pixel.
    const QPaintDevice* device = painter.device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    const QRectF area = rect.adjusted(-1, -1, 1, 1);
    const bool cacheable = _pianoCacheMode == PianoCacheMode::Enabled && !_stripMode && device
        && painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster
        && painter.worldTransform().isIdentity() && !painter.hasClipping() && isWhole(area.x() * ratio)
        && isWhole(area.y() * ratio) && isWhole(area.width() * ratio) && isWhole(area.height() * ratio);
    if (!cacheable) {
        drawPianoKeys(painter, rect, chord, notes, nullptr);
        return;
    }

    const int dpi = device->logicalDpiY();
    const QColor background = colors::background();
    PianoImage& cached = _pianoImage;
    if (cached.image.isNull() || cached.area != area || cached.ratio != ratio || cached.dpi != dpi
        || cached.hints != painter.renderHints()) {
        QImage image(
            qRound(area.width() * ratio), qRound(area.height() * ratio), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // The same fonts as on the device: texts are sized by its dpi.
        const int dotsPerMeter = qRound(dpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        QPainter imagePainter(&image);
        imagePainter.setRenderHints(painter.renderHints());
        imagePainter.translate(-area.topLeft());
        imagePainter.fillRect(area, background);
        drawPianoKeys(imagePainter, rect, nullptr, {}, nullptr);
        imagePainter.end();
        cached = { std::move(image), area, ratio, dpi, painter.renderHints() };
    }
    painter.drawImage(area.topLeft(), cached.image);

    const LayoutRect keyboard { rect.x(), rect.y(), rect.width(), rect.height() };
    for (const int midi : notes) {
        const std::optional<LayoutRect> key = pianoKeyRect(midi, keyboard);
        if (!key)
            continue;
        // The key's pixels, grown by one for its smoothed edges and whole in
        // device pixels.
        const QRectF grown = qrect(*key).adjusted(-1, -1, 1, 1).intersected(area);
        const QRectF region(std::floor(grown.left() * ratio) / ratio, std::floor(grown.top() * ratio) / ratio,
            (std::ceil(grown.right() * ratio) - std::floor(grown.left() * ratio)) / ratio,
            (std::ceil(grown.bottom() * ratio) - std::floor(grown.top() * ratio)) / ratio);
        // Drawn on an image of just those pixels rather than through a clip:
        // the rasterizer's clipped path rounds some edges one level apart.
        QImage keyImage(qRound(region.width() * ratio), qRound(region.height() * ratio),
            QImage::Format_ARGB32_Premultiplied);
        keyImage.setDevicePixelRatio(ratio);
        keyImage.setDotsPerMeterX(cached.image.dotsPerMeterX());
        keyImage.setDotsPerMeterY(cached.image.dotsPerMeterY());
        QPainter keyPainter(&keyImage);
        keyPainter.setRenderHints(painter.renderHints());
        keyPainter.translate(-region.topLeft());
        keyPainter.fillRect(region, background);
        drawPianoKeys(keyPainter, rect, chord, notes, &region);
        keyPainter.end();
        painter.drawImage(region.topLeft(), keyImage);
    }
}

NoteChipRow CanvasView::chipRow(const QRectF& rect, const ChordResult* chord) const
{
    std::vector<std::string> spellings;
    for (const int midi : activeNotes())
        spellings.push_back(spellPitchClass(PitchClassOf(midi), midi, currentKeyName(), chord));
    return layoutNoteChips(
        spellings, rect.x(), rect.right(), compactText() ? LineSize::Compact : LineSize::Normal);
}

void CanvasView::noteStrip(QPainter& painter, const QRectF& rect, const ChordResult* chord) const
{
    const LineSize size = compactText() ? LineSize::Compact : LineSize::Normal;
    const InfoLineMetrics& m = infoLineMetrics(size);
    const QFont font = InterfaceFontBold(m.chipFontSize);
    const QColor chipText = QColor::fromRgbF(0.12f, 0.12f, 0.11f, 1.0f);
    const NoteChipRow row = chipRow(rect, chord);
    std::size_t index = 0;
    for (const int midi : activeNotes()) {
        if (index >= row.chips.size())
            break;
        const NoteChipRow::Chip& placed = row.chips[index++];
        const std::string spelling = spellPitchClass(PitchClassOf(midi), midi, currentKeyName(), chord);
        const QRectF chip(placed.x, rect.y(), placed.width, rect.height());
        const bool root = chord && PitchClassOf(midi) == chord->root;
        panel(painter, chip, m.chipRadius, root ? accentColor() : colors::grey(0.93));
        text(painter, qs(DisplayNoteSpelling(spelling)),
            chip.adjusted(m.chipInsetX, m.chipInsetY, -m.chipInsetX, -m.chipInsetY), font,
            root ? QColor(Qt::white) : chipText, TextAlign::Center);
    }
    if (row.hidden > 0) {
        const QRectF chip(row.more.x, rect.y(), row.more.width, rect.height());
        panel(painter, chip, m.chipRadius, colors::grey(0.86));
        text(painter, QStringLiteral("+%1").arg(row.hidden),
            chip.adjusted(m.chipInsetX / 2, m.chipInsetY, -m.chipInsetX / 2, -m.chipInsetY), font, chipText,
            TextAlign::Center);
    }
}

void CanvasView::intervalLine(QPainter& painter, const QRectF& rect, const ChordResult* chord) const
{
    const std::set<int> active = activeNotes();
    const std::vector<int> notes(active.begin(), active.end());
    QStringList items;
    for (const std::string& item : intervalLineItems(chord, notes)) {
        const QStringList parts = qs(item).split(QLatin1Char(' '));
        // Only the role word is translated; the interval label stays as it is.
        // A no-break space keeps "b9 tone" together when the line wraps, so
        // a wrapped line starts with a whole item.
        if (parts.size() == 2)
            items << parts[0] + QChar(QChar::Nbsp) + translate(parts[1].toStdString());
        else
            items << qs(item);
    }
    const InfoLineMetrics& m = infoLineMetrics(compactText() ? LineSize::Compact : LineSize::Normal);
    const QString line = items.join(qs(intervalItemSeparator));
    text(painter, line, rect,
        fittedFont(painter, line, rect, InterfaceFont(m.intervalFontSize), 0.7 * m.intervalFontSize),
        QColor::fromRgbF(0.42f, 0.41f, 0.38f, 1.0f));
}

void CanvasView::alternateLine(QPainter& painter, const QRectF& rect, const ChordResult* chord) const
{
    const std::vector<std::string> alternates = alternateSymbolsForChord(chord, currentKeyName());
    if (alternates.empty())
        return;
    QStringList names;
    for (const std::string& name : alternates)
        names << qs(name);
    const InfoLineMetrics& m = infoLineMetrics(compactText() ? LineSize::Compact : LineSize::Normal);
    const QString line = translate("Alternate") + QStringLiteral(": ") + names.join(qs(alternateSeparator));
    text(painter, line, rect,
        fittedFont(painter, line, rect, InterfaceFont(m.alternateFontSize), 0.7 * m.alternateFontSize),
        colors::grey(0.48));
}

} // namespace orvane

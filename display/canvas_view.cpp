#include "display/canvas_view.h"

#include "display/canvas_geometry.h"
#include "display/piano_geometry.h"
#include "display/strip_geometry.h"
#include "engine/pitch.h"
#include "spelling/chord_lines.h"

#include <QKeyEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvane {

namespace {

    // Fills area with colour except the hole, which a cached layer's copy
    // covers next: whole device pixels, at a whole pixel ratio (layers are
    // copied at no other), so the bands meet it exactly.
    void fillAround(QPainter& painter, const QRectF& area, const QRectF& hole, const QColor& colour)
    {
        const QRectF cut = hole.intersected(area);
        if (cut.isEmpty()) {
            painter.fillRect(area, colour);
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
                painter.fillRect(band, colour);
        }
    }

    QString qs(std::string_view text)
    {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }

    QRectF qrect(const LayoutRect& r) { return { r.x, r.y, r.width, r.height }; }

    // Melody notes at or above the split note: keys, chips and the split mark.
    QColor melodyColour() { return QColor(232, 142, 36); }

    void strokeLine(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width)
    {
        QPen pen(color);
        pen.setWidthF(width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(from, to);
    }

    std::string accidentalImageName(std::string_view type) { return "accidental-" + std::string(type); }

    // What a cached layer was drawn from, as bytes to compare.
    class LayerKey {
    public:
        LayerKey& operator<<(double value)
        {
            _bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
            return *this;
        }
        LayerKey& operator<<(int value) { return *this << static_cast<double>(value); }
        LayerKey& operator<<(const QRectF& rect)
        {
            return *this << rect.x() << rect.y() << rect.width() << rect.height();
        }
        LayerKey& operator<<(const QColor& color) { return *this << static_cast<double>(color.rgba64()); }
        [[nodiscard]] const std::string& bytes() const { return _bytes; }

    private:
        std::string _bytes;
    };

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

    // The images a sign is drawn from and where each goes: a double flat is
    // two flats side by side.
    template <typename Use>
    void accidentalImages(std::string_view type, QPointF centre, double gap, const Use& use)
    {
        if (type == "double-flat") {
            accidentalImages("flat", { centre.x() - 0.26 * gap, centre.y() }, gap, use);
            accidentalImages("flat", { centre.x() + 0.26 * gap, centre.y() }, gap, use);
            return;
        }
        const auto image = notationAsset(accidentalImageName(type));
        if (!image)
            return;
        const AccidentalBox box = accidentalBox(type);
        const double h = box.height * gap;
        const QSizeF size = image->size();
        const double w = size.height() > 0 ? h * (size.width() / size.height()) : h * 0.34;
        use(*image, QRectF(centre.x() - w / 2, centre.y() + box.offset * gap - h / 2, w, h));
    }

    // Whether region meets none of what was drawn.
    bool meetsNone(const std::vector<QRectF>& drawn, const QRectF& region)
    {
        return std::none_of(
            drawn.begin(), drawn.end(), [&](const QRectF& part) { return part.intersects(region); });
    }

    // Whether what is drawn in reach can meet a pixel painter's clip keeps.
    bool clipReaches(const QPainter& painter, const QRectF& reach)
    {
        return !painter.hasClipping() || painter.clipBoundingRect().intersects(reach);
    }

    QRectF wholeNoteRect(QPointF centre, double gap)
    {
        const double h = StaffDesign::noteHeadHeight * gap;
        const double w = StaffDesign::noteHeadAspect * h;
        return { centre.x() - w / 2, centre.y() - h / 2, w, h };
    }

    // What a text of the standard layout may cover beyond its box: the
    // smoothed edges of its glyphs, and a first line a little taller than
    // the box, which is drawn all the same.
    QRectF textReach(const QRectF& box) { return box.adjusted(-6, -8, 6, 8); }

    // Where the texts beside the chord panel may draw.
    QRectF sideColumnOf(const CanvasLayout& layout)
    {
        QRectF column;
        for (const LayoutRect& line :
            { layout.symbol, layout.nameLine, layout.numeralLine, layout.intervalLine, layout.alternateLine })
            column |= textReach(qrect(line));
        return column;
    }

    // The pixels a placed staff's notes cover: their heads with the ring of
    // a melody note, their signs and ledger lines, the ottavas with their
    // labels.
    // Where the picture's half for an ottava staff lies, in design units:
    // between its barlines, above or below the middle of the grand staff.
    constexpr double kExtraLeft = 9.74;
    constexpr double kExtraRight = 242.76;
    constexpr double kStaffMiddle = 107;

    QRectF extraStaffRect(const StaffLayout& metrics, const ExtraStaff& extra)
    {
        const double s = metrics.unitScale;
        const double top = extra.treble ? 0 : kStaffMiddle;
        const double bottom = extra.treble ? kStaffMiddle : StaffDesign::canvasHeight;
        return QRectF(metrics.x0 + kExtraLeft * s, metrics.y0 + extra.offset + top * s,
            (kExtraRight - kExtraLeft) * s, (bottom - top) * s);
    }

    QRectF notesReach(const StaffLayout& metrics, const StaffPlacement& placement)
    {
        const double gap = metrics.gap;
        QRectF reach;
        for (const ExtraStaff& extra : placement.extraStaves)
            reach |= extraStaffRect(metrics, extra).adjusted(-8 * metrics.unitScale, 0, 2, 0);
        for (const PlacedNote& note : placement.notes)
            reach |= wholeNoteRect({ note.x, note.y }, gap).adjusted(-4, -4, 4, 4);
        for (const PlacedAccidental& sign : placement.accidentals)
            accidentalImages(AccidentalTypeName(sign.type), { sign.centre.x, sign.centre.y }, gap,
                [&](const NotationImage&, const QRectF& rect) { reach |= rect; });
        const double ledgerHalf = StaffDesign::ledgerHalfWidth * gap;
        for (const LedgerLine& ledger : placement.ledgerLines)
            reach |= QRectF(ledger.x - ledgerHalf, ledger.y - gap / 2, 2 * ledgerHalf, gap);
        for (const OttavaLine& line : placement.ottavas)
            reach
                |= QRectF(line.left, line.y - 1.5 * gap, std::max(line.right - line.left, 10 * gap), 3 * gap);
        return reach.isEmpty() ? reach : reach.adjusted(-2, -2, 2, 2);
    }

} // namespace

namespace {

    // Draws the keyboard: the top line, then each white key with its
    // separator and C label, then the black keys. With a region given, only
    // the strokes that can reach it are drawn (the caller clips to it).
    void drawPianoKeys(
        QPainter& painter, const QRectF& rect, const ChordPresentation& shown, const QRectF* region)
    {
        const LayoutRect keyboard { rect.x(), rect.y(), rect.width(), rect.height() };
        const double w = rect.width() / kPianoWhiteKeyCount;
        const QColor accent = accentColor();
        auto keyColour = [&](int midi, bool black) {
            switch (shown.keyState(midi)) {
            case PianoKeyState::Up:
                break;
            case PianoKeyState::Root:
                return accent;
            case PianoKeyState::Down:
                return colors::grey(black ? 0.42 : 0.66);
            case PianoKeyState::Melody:
                return black ? melodyColour().darker(130) : melodyColour();
            }
            return colors::grey(black ? 0.24 : 1.0);
        };
        // A stroke's pixels lie within its box grown by a pixel each way.
        auto reaches = [region](const QRectF& box) {
            return region == nullptr || box.adjusted(-1, -1, 1, 1).intersects(*region);
        };

        strokeLine(painter, rect.topLeft(), rect.topRight(), colors::grey(0.62), 1.0);

        const QFont labelFont = SystemFont(7);
        const QColor labelColour = colors::secondaryText();
        const QColor separator = colors::grey(0.7);
        // Between two sounding keys the separator is drawn in ink, on whole
        // device pixels, so lit neighbours stay two keys (at least 3:1
        // against every lit colour); a label on a lit key takes a colour
        // that stands out against it.
        const QColor litSeparator = colors::ink();
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const double litColumns = std::max(1.0, std::round(1.5 * ratio));
        std::vector<QRectF> litLines;
        const auto sounding = [&](int midi) { return shown.keyState(midi) != PianoKeyState::Up; };
        const auto labelOn = [&](int midi) {
            switch (shown.keyState(midi)) {
            case PianoKeyState::Root:
                return QColor(Qt::white);
            case PianoKeyState::Down:
            case PianoKeyState::Melody:
                return colors::ink();
            case PianoKeyState::Up:
                break;
            }
            return labelColour;
        };
        for (int midi = kPianoLowestNote; midi <= kPianoHighestNote; ++midi) {
            if (IsBlackKeyPitchClass(midi))
                continue;
            const LayoutRect key = *pianoKeyRect(midi, keyboard);
            if (!reaches(QRectF(key.x - w, key.y, 3 * w, key.height)))
                continue;
            painter.fillRect(qrect(key), keyColour(midi, false));
            // The next white key is one or two semitones up.
            const int nextWhite = IsBlackKeyPitchClass(midi + 1) ? midi + 2 : midi + 1;
            if (sounding(midi) && sounding(nextWhite)) {
                const double left = std::round(key.right() * ratio - litColumns / 2) / ratio;
                litLines.emplace_back(left, key.y, litColumns / ratio, key.height);
            } else {
                strokeLine(
                    painter, QPointF(key.right(), key.y), QPointF(key.right(), key.bottom()), separator, 0.7);
            }
            if (PitchClassOf(midi) == 0) {
                text(painter, qs(NoteNameWithOctave(midi, shown.input.naming)),
                    QRectF(key.x, rect.y() + rect.height() - 17, w, 12), labelFont, labelOn(midi),
                    TextAlign::Center);
            }
        }
        // Over both keys, which the next key's fill would otherwise cover in
        // part; unsmoothed, so each line is whole device pixels wherever the
        // keyboard is drawn.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const QRectF& line : litLines)
            painter.fillRect(line, litSeparator);
        painter.restore();
        for (int midi = kPianoLowestNote; midi <= kPianoHighestNote; ++midi) {
            if (!IsBlackKeyPitchClass(midi))
                continue;
            const QRectF key = qrect(*pianoKeyRect(midi, keyboard));
            if (reaches(key))
                painter.fillRect(key, keyColour(midi, true));
        }
        // The split: a mark along the left edge of the split note's key.
        if (const std::optional<int> split = shown.splitNote;
            split && *split >= kPianoLowestNote && *split <= kPianoHighestNote) {
            const LayoutRect key = *pianoKeyRect(*split, keyboard);
            const QRectF mark(key.x - 1, rect.y(), 2, rect.height());
            if (reaches(mark))
                painter.fillRect(mark, melodyColour());
        }
    }

    // The keyboard with no key down, labelled and marked for the naming
    // choices of shown.
    const ChordPresentation& silentPresentation(const ChordPresentation& shown)
    {
        static ChordPresentation silent = makeChordPresentation({});
        if (!(silent.input.naming == shown.input.naming)) {
            PresentationInput input;
            input.naming = shown.input.naming;
            silent = makeChordPresentation(input);
        }
        return silent;
    }

    // What of the naming choices the keyboard shows: the C labels' numbering
    // and names, and the split mark.
    void addKeyboardNaming(LayerKey& key, const ChordPresentation& shown)
    {
        const NamingPreferences& naming = shown.input.naming;
        key << static_cast<int>(naming.noteNames) << static_cast<int>(naming.middleC)
            << shown.splitNote.value_or(-1);
    }

    // Draws the sounding keys of shown over a copy of the keyboard with no
    // key down: each within its own pixels, in the same order of strokes as
    // a full drawing, so the result is the same to the pixel. Every key is
    // drawn on an image of just those pixels rather than through a clip (the
    // rasterizer's clipped path rounds some edges one level apart), over what
    // ground paints there: all that lies under the keyboard. The images are
    // kept in keys by what they show, the key's neighbours included, as
    // groundKey names the ground.
    void drawSoundingKeys(QPainter& painter, const QRectF& rect, const ChordPresentation& shown,
        std::unordered_map<std::string, CachedLayer>& keys, const std::string& groundKey,
        const std::function<void(QPainter&, const QRectF&)>& ground)
    {
        // Images of keys in every state of their neighbours: a few hundred
        // at most, and a megabyte or two.
        constexpr std::size_t kKeptKeyImages = 512;
        const qreal ratio = painter.device()->devicePixelRatioF();
        const QRectF area = rect.adjusted(-1, -1, 1, 1);
        if (!clipReaches(painter, area))
            return;
        const LayoutRect keyboard { rect.x(), rect.y(), rect.width(), rect.height() };
        const QColor accent = accentColor();
        for (const int midi : shown.notes) {
            const std::optional<LayoutRect> key = pianoKeyRect(midi, keyboard);
            if (!key)
                continue;
            // The key's pixels, grown by one for its smoothed edges and whole
            // in device pixels.
            const QRectF region
                = CachedLayer::devicePixels(qrect(*key).adjusted(-1, -1, 1, 1).intersected(area), ratio);
            if (!clipReaches(painter, region))
                continue;
            // Every key whose strokes can reach those pixels is within five
            // semitones.
            LayerKey name;
            name << rect << region << accent;
            addKeyboardNaming(name, shown);
            for (int neighbour = midi - 5; neighbour <= midi + 5; ++neighbour)
                name << static_cast<int>(shown.keyState(neighbour));
            std::string bytes = groundKey + name.bytes();
            auto found = keys.find(bytes);
            if (found == keys.end()) {
                if (keys.size() >= kKeptKeyImages)
                    keys.clear();
                found = keys.emplace(std::move(bytes), CachedLayer()).first;
            }
            found->second.draw(painter, region, {}, [&](QPainter& target) {
                ground(target, region);
                drawPianoKeys(target, rect, shown, &region);
            });
        }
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

const ChordPresentation& CanvasView::presentation() const
{
    static const ChordPresentation silent = makeChordPresentation({});
    return _presentation ? *_presentation : silent;
}

void CanvasView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    drawRegion(painter, event->region(), width(), height());
    _painted = presentation();
    _paintedSize = size();
}

void CanvasView::drawRegion(QPainter& painter, const QRegion& region, double width, double height) const
{
    constexpr int kMostParts = 48;
    if (region.rectCount() <= kMostParts && region != QRegion(0, 0, qCeil(width), qCeil(height))) {
        drawParts(painter, std::vector<QRect>(region.begin(), region.end()), width, height);
        return;
    }
    drawRect(painter, width, height);
    drawQuietLine(painter);
}

std::vector<QRect> joinedParts(std::vector<QRect> parts)
{
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < parts.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                if (parts[i].intersects(parts[j])) {
                    parts[i] |= parts[j];
                    parts.erase(parts.begin() + std::ptrdiff_t(j));
                    joined = true;
                    break;
                }
            }
        }
    }
    return parts;
}

void CanvasView::drawParts(
    QPainter& painter, const std::vector<QRect>& parts, double width, double height) const
{
    // Each under a clip of its own: one clip of several rectangles would
    // take the raster engine off its plain fills and copies, and draw the
    // edges of some strokes a level apart from a whole drawing.
    // The strip's texts are measured once for all parts.
    std::optional<StripFrame> frame;
    if (_stripMode && !parts.empty())
        frame = stripFrameFor(painter, width, height);
    for (const QRect& part : parts) {
        painter.save();
        painter.setClipRect(part);
        if (frame) {
            setRenderHints(painter);
            drawStrip(painter, width, height, *frame);
        } else {
            drawRect(painter, width, height);
        }
        drawQuietLine(painter);
        painter.restore();
    }
}

QRegion CanvasView::chordChangeArea(const ChordPresentation& before, const ChordPresentation& after,
    double width, double height, double pixelRatio) const
{
    QRegion region;
    for (const QRect& part : chordChangeParts(before, after, width, height, pixelRatio))
        region += part;
    return region;
}

namespace {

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

std::vector<QRect> CanvasView::chordChangeParts(const ChordPresentation& before,
    const ChordPresentation& after, double width, double height, double pixelRatio) const
{
    const QRect whole(0, 0, qCeil(width), qCeil(height));
    const CanvasLayout layout = canvasLayoutFor(width, height);
    // Parts are redrawn under a clip, which leaves every pixel as a whole
    // redraw paints it only where the keyboard is copied, not stroked.
    if (_pianoCacheMode != PianoCacheMode::Enabled || pixelRatio != std::floor(pixelRatio))
        return { _stripMode ? stripChordArea(width, height) : whole };
    if (_stripMode)
        return stripChangeParts(before, after, width, height, pixelRatio);
    if (pianoGroundFor(layout, before) != PianoGround::Background
        || pianoGroundFor(layout, after) != PianoGround::Background)
        return { whole };
    const QRectF keyboardArea = keyboardAreaOf(layout);
    // Whole device pixels, so each part's clip meets the copies exactly.
    const auto pixels = [pixelRatio](const QRectF& area) {
        return CachedLayer::devicePixels(area, pixelRatio).toAlignedRect();
    };
    std::vector<QRect> parts;
    const auto take = [&](const QRectF& area) {
        if (const QRect part = pixels(area) & whole; !part.isEmpty())
            parts.push_back(part);
    };
    // The parts above the keyboard end where it begins.
    const auto add = [&](QRectF area) {
        area.setBottom(std::min(area.bottom(), keyboardArea.top()));
        if (!area.isEmpty())
            take(area);
    };

    // Above the keyboard, each part that shows something else: the panel
    // whole when it comes or goes or its key signature changes, else its
    // chips; the staff's notes where they were and where they are; the
    // texts beside it; the pedal row; the quiet line.
    const auto grown = [](const LayoutRect& part) { return qrect(part).adjusted(-4, -4, 4, 4); };
    const bool sounding = before.sounding || after.sounding;
    const QRectF staffWas = fittedStaffRect(qrect(layout.staff), staffBoundsFor(layout, before), before);
    const QRectF staffIs = fittedStaffRect(qrect(layout.staff), staffBoundsFor(layout, after), after);
    if (before.sounding != after.sounding || before.staff.flatSignature != after.staff.flatSignature
        || before.staff.keySignature != after.staff.keySignature || staffWas != staffIs)
        add(grown(layout.chordPanel));
    else if (sounding && before.chips != after.chips)
        add(chipsChange(before, after, qrect(layout.noteStrip)));
    // The notes are placed from the written staff, in the band the chips
    // leave them; the melody's are ringed.
    if (before.sounding != after.sounding || before.staff != after.staff || before.chips != after.chips
        || before.melody != after.melody) {
        add(staffNotesReach(staffWas, staffBoundsFor(layout, before), before));
        add(staffNotesReach(staffIs, staffBoundsFor(layout, after), after));
    }
    // Each text beside the panel that reads otherwise, where its ink was
    // and where it will be.
    if (sounding) {
        keepSideInksFor(layout);
        for (std::size_t line = 0; line < kSideTexts; ++line) {
            if (before.sounding != after.sounding || sideString(before, line) != sideString(after, line))
                add(sideTextInk(layout, before, line) | sideTextInk(layout, after, line));
        }
    }
    if (before.sustain != after.sustain || before.sustainLabel != after.sustainLabel)
        add(grown(layout.pedalDot) | textReach(qrect(layout.sustainLabel)));
    if (before.notes.empty() != after.notes.empty() || before.noMidiLine != after.noMidiLine)
        add(quietLineRect(width).adjusted(-4, -4, 4, 4));

    addKeyBands(before, after, layout.piano, keyboardArea, take);
    return parts;
}

std::vector<QRect> CanvasView::stripChangeParts(const ChordPresentation& before,
    const ChordPresentation& after, double width, double height, double pixelRatio) const
{
    const StripLayout layout = stripLayout(width, height);
    const QRect chordArea = stripChordArea(width, height);
    std::vector<QRect> parts;
    const auto take = [&](const QRectF& area) {
        if (const QRect part = CachedLayer::devicePixels(area, pixelRatio).toAlignedRect() & chordArea;
            !part.isEmpty())
            parts.push_back(part);
    };
    const auto grown = [](const LayoutRect& part) { return qrect(part).adjusted(-4, -4, 4, 4); };

    // The columns follow the symbol's width: when they move, the whole
    // chord module; else each of them that shows something else.
    keepMeasuringImage();
    QPainter measure(&_measuring);
    const StripTexts was = stripTextsFor(measure, layout, before, height);
    const StripTexts is = stripTextsFor(measure, layout, after, height);
    measure.end();
    const StripChordColumns& columns = is.columns;
    const bool sounding = before.sounding || after.sounding;
    if (was.columns != is.columns) {
        take(stripChordModule(layout, width, height));
    } else {
        if (was.symbol != is.symbol || was.box.fontSize != is.box.fontSize)
            take(textReach(qrect(columns.symbol)));
        if (was.nameLine != is.nameLine)
            take(textReach(qrect(columns.nameLine)));
        const StaffBounds bounds = stripStaffBounds(columns);
        const QRectF staffWas = fittedStaffRect(qrect(columns.staff), bounds, before);
        const QRectF staffIs = fittedStaffRect(qrect(columns.staff), bounds, after);
        if (before.sounding != after.sounding || before.staff.flatSignature != after.staff.flatSignature
            || before.staff.keySignature != after.staff.keySignature || staffWas != staffIs) {
            take(grown(columns.staffPanel));
        } else if (sounding
            && (before.staff != after.staff || before.chips != after.chips
                || before.melody != after.melody)) {
            take(staffNotesReach(staffWas, bounds, before));
            take(staffNotesReach(staffIs, bounds, after));
        }
        if (sounding && (before.sounding != after.sounding || before.chips != after.chips))
            take(chipsChange(before, after, qrect(columns.noteStrip)));
        if (sounding && (before.sounding != after.sounding || before.intervalLine != after.intervalLine))
            take(textReach(qrect(columns.intervalLine)));
        if (before.sounding != after.sounding || before.alternateLine != after.alternateLine)
            take(textReach(qrect(columns.alternateLine)));
    }
    if (before.sustain != after.sustain)
        take(grown(layout.pedalDot));
    if (before.notes.empty() != after.notes.empty() || before.noMidiLine != after.noMidiLine)
        take(textReach(stripQuietLineRect(width, height)));
    // The keys as the keyboard's clip leaves them.
    const QRectF keyboardClip(layout.keyboardX, 0, layout.keyboardWidth, height);
    addKeyBands(before, after, layout.piano,
        qrect(layout.piano).adjusted(-1, -1, 1, 1).intersected(keyboardClip), take);
    return parts;
}

QRect CanvasView::stripChordArea(double width, double height) const
{
    // Left of it lie the controls, over the ground alone.
    const int left = stripChordAreaLeft(stripLayout(width, height));
    return { left, 0, std::max(qCeil(width) - left, 0), qCeil(height) };
}

QRectF CanvasView::stripQuietLineRect(double width, double height) const
{
    const double right = _stripKeyboardX + 950 * (_stripKeyboardScale > 0 ? _stripKeyboardScale : 1);
    const double lineWidth = _stripRightWidth > 0 ? _stripRightWidth : width - right;
    return { right + 12, height - 40, lineWidth - 24, 32 };
}

QString CanvasView::quietLine() const
{
    if (_midiAvailable || !presentation().notes.empty())
        return QString();
    return qs(presentation().noMidiLine);
}

// Only the live window shows it, over the empty chord area: pictures drawn
// with drawRect alone never do.
void CanvasView::drawQuietLine(QPainter& painter) const
{
    const QString line = quietLine();
    if (line.isEmpty())
        return;
    if (_stripMode) {
        text(painter, line, stripQuietLineRect(width(), height()), InterfaceFont(10),
            QColor::fromRgbF(0.72f, 0.72f, 0.72f), TextAlign::Center);
        return;
    }
    text(
        painter, line, quietLineRect(width()), InterfaceFont(13), colors::secondaryText(), TextAlign::Center);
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

void CanvasView::updateChordArea()
{
    if (!_painted || _paintedSize != size()) {
        if (!_stripMode) {
            update();
            return;
        }
        update(stripChordArea(width(), height()));
        return;
    }
    update(chordChangeArea(*_painted, presentation(), width(), height(), devicePixelRatioF()));
}

const std::string& CanvasView::sideString(const ChordPresentation& shown, std::size_t line)
{
    const std::string* strings[kSideTexts]
        = { &shown.symbol, &shown.nameLine, &shown.numeral, &shown.intervalLine, &shown.alternateLine };
    return *strings[line];
}

bool CanvasView::keepMeasuringImage() const
{
    // Texts are set by the dpi of the device they are drawn on, which for a
    // view's paints is the view's own.
    const int dotsPerMeterX = qRound(logicalDpiX() / 0.0254);
    const int dotsPerMeterY = qRound(logicalDpiY() / 0.0254);
    if (!_measuring.isNull() && _measuring.dotsPerMeterX() == dotsPerMeterX
        && _measuring.dotsPerMeterY() == dotsPerMeterY)
        return false;
    _measuring = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    _measuring.setDotsPerMeterX(dotsPerMeterX);
    _measuring.setDotsPerMeterY(dotsPerMeterY);
    return true;
}

void CanvasView::keepSideInksFor(const CanvasLayout& layout) const
{
    // The texts are fitted to their boxes, which follow the view's width:
    // the inks are kept for the dpi and the width.
    constexpr std::size_t kKeptInks = 1024;
    const bool newDpi = keepMeasuringImage();
    if (newDpi || _sideInksWidth != layout.symbol.width || _sideInks.size() >= kKeptInks) {
        _sideInksWidth = layout.symbol.width;
        _sideInks.clear();
    }
}

QRectF CanvasView::sideTextInk(
    const CanvasLayout& layout, const ChordPresentation& shown, std::size_t line) const
{
    const std::string& string = sideString(shown, line);
    if (!shown.sounding || string.empty())
        return {};
    std::string key = std::to_string(line) + ":" + string;
    if (const auto found = _sideInks.find(key); found != _sideInks.end())
        return found->second;
    QPainter measure(&_measuring);
    const PlacedText placed = sideTexts(measure, layout, shown)[line];
    const QRectF ink = textInk(measure, placed.string, placed.box, placed.font, placed.colour);
    _sideInks.emplace(std::move(key), ink);
    return ink;
}

QString CanvasView::accessibleChordText() const { return qs(presentation().spoken); }

void CanvasView::announceChord()
{
    const QString text = accessibleChordText();
    if (text == accessibleName())
        return;
    // Qt raises the accessibility name-change event for it, which the
    // desktop's bridge passes on to screen readers.
    setAccessibleName(text);
}

void CanvasView::setRenderHints(QPainter& painter)
{
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

void CanvasView::drawRect(QPainter& painter, double width, double height) const
{
    setRenderHints(painter);
    const ChordPresentation& shown = presentation();

    if (_stripMode) {
        drawStrip(painter, width, height);
        return;
    }

    const CanvasLayout layout = canvasLayoutFor(width, height);
    const PianoGround pianoGround = pianoGroundFor(layout, shown);
    const QRectF keyboardArea = keyboardAreaOf(layout);
    // Under the clip of one part of a redraw, the keyboard and what lies
    // above it, which then do not meet, are each drawn only where the clip
    // reaches.
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(0, 0, width, height);
    const bool mixed = pianoGround == PianoGround::Mixed;
    const bool drawAbove = mixed || clip.top() < keyboardArea.top();
    const bool drawKeyboard = mixed || clip.bottom() > keyboardArea.top();

    // The empty staff is drawn with the panel when the chips, drawn between
    // them, keep clear of its pixels.
    const bool panelWithStaff = shown.sounding && qrect(layout.noteStrip).bottom() + 2 < layout.staff.y - 2;
    // The copies of the keyboard and of the panel cover their own pixels, so
    // the background goes only around them.
    const QRectF panelArea
        = panelWithStaff ? chordPanelCopyArea(painter, qrect(layout.chordPanel)) : QRectF();
    if (pianoCopies(painter, keyboardArea, pianoGround) && keyboardArea.left() <= 0
        && keyboardArea.right() >= width) {
        fillAround(
            painter, QRectF(0, 0, width, std::max(keyboardArea.top(), 0.0)), panelArea, colors::background());
        if (keyboardArea.bottom() < height)
            painter.fillRect(QRectF(0, keyboardArea.bottom(), width, height - keyboardArea.bottom()),
                colors::background());
    } else {
        fillAround(painter, QRectF(0, 0, width, height), panelArea, colors::background());
    }
    if (drawAbove)
        drawAboveKeyboard(painter, layout, panelWithStaff);
    if (drawKeyboard)
        piano(painter, qrect(layout.piano), pianoGround);
}

void CanvasView::drawAboveKeyboard(QPainter& painter, const CanvasLayout& layout, bool panelWithStaff) const
{
    const ChordPresentation& shown = presentation();
    // Under a clip, only the parts that reach into it.
    const auto reaches = [&](const QRectF& reach) { return clipReaches(painter, reach); };
    if (shown.sounding) {
        const StaffBounds bounds = staffBoundsFor(layout, shown);
        const QRectF staffRect = fittedStaffRect(qrect(layout.staff), bounds, shown);
        QRectF notes;
        if (reaches(qrect(layout.chordPanel).adjusted(-2, -2, 2, 2))) {
            PanelGround copied;
            const bool panelCopied = panelWithStaff
                && chordPanelLayer(painter, qrect(layout.chordPanel), layout.chordPanelRadius,
                    colors::panelFill(), colors::panelBorder(), staffRect, &copied);
            if (!panelCopied)
                panel(painter, qrect(layout.chordPanel), layout.chordPanelRadius, colors::panelFill(),
                    colors::panelBorder());
            const QRectF chips = chipsReach(shown, qrect(layout.noteStrip));
            if (reaches(chips)) {
                // Well inside the panel the chips stand on its plain fill.
                const double inset = layout.chordPanelRadius + 2;
                const QColor fill = colors::panelFill();
                const bool plain
                    = qrect(layout.chordPanel).adjusted(inset, inset, -inset, -inset).contains(chips);
                noteStrip(painter, qrect(layout.noteStrip), plain ? &fill : nullptr);
            }
            copied.drawnOver = chips;
            notes = panelCopied ? staff(painter, staffRect, bounds, StaffPicture::Drawn, &copied)
                                : staff(painter, staffRect, bounds, StaffPicture::Draw);
        } else {
            // The notes may reach past the panel, down to the pedal row.
            notes = staff(painter, staffRect, bounds, StaffPicture::Drawn);
        }

        if (reaches(sideColumnOf(layout))) {
            // What is drawn before the texts: the panel with its chips, the
            // notes, then each text in turn. A text whose pixels meet none
            // of them stands on the plain background.
            std::vector<QRectF> drawn { qrect(layout.chordPanel).adjusted(-2, -2, 2, 2), notes,
                keyboardAreaOf(layout) };
            for (std::size_t i = 0; const PlacedText& line : sideTexts(painter, layout, shown)) {
                const std::size_t index = i++;
                if (line.string.isEmpty() || !reaches(textReach(line.box)))
                    continue;
                const QRectF ink = CachedLayer::devicePixels(
                    textInk(painter, line.string, line.box, line.font, line.colour),
                    painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
                drawSideText(
                    painter, index, line, meetsNone(drawn, ink) ? ink : QRectF(), colors::background());
                drawn.push_back(ink);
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

CanvasView::PianoGround CanvasView::pianoGroundFor(const CanvasLayout& layout, const ChordPresentation& shown)
{
    // In a low view the panel or the texts may reach the keyboard's pixels.
    double above = std::max(layout.pedalDot.bottom(), layout.sustainLabel.bottom());
    if (shown.sounding) {
        for (const LayoutRect& part :
            { layout.chordPanel, layout.symbol, layout.nameLine, layout.intervalLine, layout.alternateLine })
            above = std::max(above, part.bottom());
    }
    return above + 2 < layout.piano.y - 1 ? PianoGround::Background : PianoGround::Mixed;
}

QRectF CanvasView::keyboardAreaOf(const CanvasLayout& layout)
{
    return qrect(layout.piano).adjusted(-1, -1, 1, 1);
}

StripLayout CanvasView::stripLayout(double width, double height) const
{
    return stripLayoutFor(
        width, height, { _stripKeyboardX, _stripKeyboardScale, _stripContentScale, _stripRightWidth });
}

CanvasView::StripTexts CanvasView::stripTextsFor(
    QPainter& painter, const StripLayout& layout, const ChordPresentation& shown, double height) const
{
    StripTexts texts;
    const bool sounding = shown.sounding;
    texts.symbol = sounding ? qs(shown.symbol) : QStringLiteral("\u2014");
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
    frame.lines[0] = { elidedToFit(painter, frame.texts.symbol, qrect(columns.symbol), symbolFont),
        qrect(columns.symbol), symbolFont, colors::grey(0.94), TextAlign::Center };
    frame.lines[1] = { frame.texts.nameLine, qrect(columns.nameLine), nameFont, colors::stripMuted(),
        TextAlign::Center };
    if (shown.sounding)
        frame.lines[2] = intervalText(painter, shown, qrect(columns.intervalLine));
    frame.lines[3] = alternateText(painter, shown, qrect(columns.alternateLine));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (std::size_t i = 0; i < frame.lines.size(); ++i) {
        const PlacedText& line = frame.lines[i];
        if (!line.string.isEmpty())
            frame.inks[i] = CachedLayer::devicePixels(
                textInk(painter, line.string, line.box, line.font, line.colour, line.align), ratio);
    }
    frame.chips = shown.sounding ? chipsReach(shown, qrect(columns.noteStrip)) : QRectF();
    return frame;
}

void CanvasView::drawStrip(QPainter& painter, double width, double height) const
{
    drawStrip(painter, width, height, stripFrameFor(painter, width, height));
}

void CanvasView::drawStrip(QPainter& painter, double width, double height, const StripFrame& frame) const
{
    const ChordPresentation& shown = presentation();
    const StripLayout& layout = frame.layout;
    const QColor muted = colors::stripMuted();
    // Under a clip, only the parts that reach into it.
    const auto reaches = [&](const QRectF& reach) { return clipReaches(painter, reach); };

    const QRectF bounds(0, 0, width, height);
    const QRectF keyboardClip(layout.keyboardX, 0, layout.keyboardWidth, height);
    // The dark ground and the divider, under the keyboard and everything else.
    const auto ground = [&](QPainter& target, const QRectF& region) {
        target.fillRect(region, colors::stripBackground());
        strokeLine(target, QPointF(layout.keyboardRight, 0), QPointF(layout.keyboardRight, height),
            colors::stripDivider(), 1.0);
    };
    LayerKey key;
    key << bounds << keyboardClip << qrect(layout.piano) << colors::stripBackground()
        << colors::stripDivider();
    addKeyboardNaming(key, shown);
    const bool copied = _pianoCacheMode == PianoCacheMode::Enabled
        && _stripLayer.draw(painter, bounds, key.bytes(), [&](QPainter& target) {
               ground(target, bounds);
               target.save();
               target.setClipRect(keyboardClip);
               drawPianoKeys(target, qrect(layout.piano), silentPresentation(shown), nullptr);
               target.restore();
           });
    if (copied) {
        // Each sounding key over the ground, clipped as the keyboard is.
        drawSoundingKeys(painter, qrect(layout.piano), shown, _keyLayers, key.bytes(),
            [&](QPainter& target, const QRectF& region) {
                ground(target, region);
                target.setClipRect(keyboardClip);
            });
    } else {
        ground(painter, bounds);
        painter.save();
        painter.setClipRect(keyboardClip);
        piano(painter, qrect(layout.piano));
        painter.restore();
    }

    if (reaches(qrect(layout.pedalDot).adjusted(-2, -2, 2, 2))) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(shown.sustain ? colors::systemGreen() : muted);
        painter.drawEllipse(qrect(layout.pedalDot));
    }
    const QFont letterFont = InterfaceFontBold(layout.pedalLetterFontSize);
    for (const LayoutRect& box : layout.pedalLetters) {
        if (!reaches(textReach(qrect(box))))
            continue;
        const QString letter = &box == &layout.pedalLetters[1] ? QStringLiteral("U") : QStringLiteral("S");
        text(painter, letter, qrect(box), letterFont, muted, TextAlign::Center);
    }

    // The chord module, right of the divider, its texts' smoothed edges
    // included.
    const StripChordColumns& columns = frame.texts.columns;
    if (!reaches(stripChordModule(layout, width, height) | textReach(frame.lines[0].box)
            | textReach(frame.lines[1].box)))
        return;
    // A text or chip whose pixels meet nothing drawn before it (the left
    // and keyboard modules with the divider, the panel, the chips, the
    // texts before it) stands on the plain ground: it is copied once drawn.
    // What was drawn before is counted whether or not the clip reaches it.
    std::vector<QRectF> drawn { QRectF(0, 0, layout.keyboardRight + 1, height) };
    const auto stripText = [&](std::size_t line) {
        const PlacedText& placed = frame.lines[line];
        if (placed.string.isEmpty())
            return;
        if (reaches(textReach(placed.box)))
            drawSideText(painter, kStripTextIndex + line, placed,
                meetsNone(drawn, frame.inks[line]) ? frame.inks[line] : QRectF(), colors::stripBackground());
        drawn.push_back(frame.inks[line]);
    };
    stripText(0);
    stripText(1);

    const QRectF panelReach = qrect(columns.staffPanel).adjusted(-2, -2, 2, 2);
    const StaffBounds staffBounds = stripStaffBounds(columns);
    const QRectF staffRect = fittedStaffRect(qrect(columns.staff), staffBounds, shown);
    if (reaches(panelReach)) {
        PanelGround panelCopy;
        const bool panelCopied = frame.textsInside
            && chordPanelLayer(painter, qrect(columns.staffPanel), layout.staffPanelRadius,
                colors::grey(0.985), colors::stripPanelBorder(), staffRect, &panelCopy);
        if (!panelCopied)
            panel(painter, qrect(columns.staffPanel), layout.staffPanelRadius, colors::grey(0.985),
                colors::stripPanelBorder());
        // Nothing else stands on the strip's panel: the heads and signs are
        // copied over it where they meet none before them.
        if (panelCopied)
            staff(painter, staffRect, staffBounds, StaffPicture::Drawn, &panelCopy);
        else
            staff(painter, staffRect, staffBounds, StaffPicture::Draw);
    } else {
        // The notes may reach past the panel.
        staff(painter, staffRect, staffBounds, StaffPicture::Drawn);
    }
    drawn.push_back(panelReach);

    if (shown.sounding) {
        if (reaches(frame.chips)) {
            const QColor plain = colors::stripBackground();
            noteStrip(painter, qrect(columns.noteStrip), meetsNone(drawn, frame.chips) ? &plain : nullptr);
        }
        drawn.push_back(frame.chips);
        stripText(2);
    }
    stripText(3);
}

void CanvasView::staffPicture(QPainter& painter, const QRectF& rect) const
{
    const auto picture = notationAsset("grand-staff-compact");
    if (!picture)
        return;
    const StaffLayout metrics = staffMetricsForRect(rect.x(), rect.y(), rect.width(), rect.height());
    picture->draw(painter, QRectF(metrics.x0, metrics.y0, metrics.width, metrics.height));

    const WrittenStaff& written = presentation().staff;
    const StaffPlacement placement
        = placeStaff(metrics, WrittenStaff { written.keySignature, written.flatSignature, {}, 0 });
    for (const PlacedKeyMark& mark : placement.keySignature) {
        accidental(painter, AccidentalTypeName(mark.type), { mark.treble.x, mark.treble.y }, metrics.gap);
        accidental(painter, AccidentalTypeName(mark.type), { mark.bass.x, mark.bass.y }, metrics.gap);
    }
}

QRectF CanvasView::chordPanelCopyArea(const QPainter& painter, const QRectF& panelRect) const
{
    const QRectF region = panelRect.adjusted(-1, -1, 1, 1);
    if (_pianoCacheMode != PianoCacheMode::Enabled || !notationAsset("grand-staff-compact")
        || !CachedLayer::usable(painter) || region.isEmpty())
        return {};
    return CachedLayer::devicePixels(region, painter.device()->devicePixelRatioF());
}

bool CanvasView::chordPanelLayer(QPainter& painter, const QRectF& panelRect, double radius,
    const QColor& fill, const QColor& border, const QRectF& staffRect, PanelGround* copied) const
{
    const QRectF area = chordPanelCopyArea(painter, panelRect);
    if (area.isEmpty())
        return false;
    // Nothing but the ground lies under the panel before it is drawn.
    const QColor ground = _stripMode ? colors::stripBackground() : colors::background();
    const WrittenStaff& written = presentation().staff;
    LayerKey key;
    key << panelRect << radius << fill << border << ground << staffRect << (written.flatSignature ? 1 : 0);
    for (const KeySignatureMark& mark : written.keySignature)
        key << static_cast<int>(mark.type) << mark.treble << mark.bass;
    // A few dozen panels of a fraction of a megabyte at most.
    constexpr std::size_t kKeptPanels = 24;
    auto found = _chordPanelLayers.find(key.bytes());
    if (found == _chordPanelLayers.end()) {
        if (_chordPanelLayers.size() >= kKeptPanels)
            _chordPanelLayers.clear();
        found = _chordPanelLayers.emplace(key.bytes(), CachedLayer()).first;
    }
    const bool drawn = found->second.draw(painter, area, {}, [&](QPainter& target) {
        target.fillRect(area, ground);
        panel(target, panelRect, radius, fill, border);
        staffPicture(target, staffRect);
    });
    if (drawn && copied)
        *copied = { &found->second, found->first, area, {} };
    return drawn;
}

QRectF CanvasView::staff(
    QPainter& painter, const QRectF& rect, const StaffBounds& bounds, StaffPicture picture) const
{
    return staff(painter, rect, bounds, picture, nullptr);
}

QRectF CanvasView::staff(QPainter& painter, const QRectF& rect, const StaffBounds& bounds,
    StaffPicture picture, const PanelGround* ground) const
{
    if (!notationAsset("grand-staff-compact"))
        return {};
    if (picture == StaffPicture::Draw)
        staffPicture(painter, rect);
    const StaffLayout metrics = staffMetricsForRect(rect.x(), rect.y(), rect.width(), rect.height());
    const ChordPresentation& shown = presentation();
    const WrittenStaff& written = shown.staff;
    const StaffPlacement placement = placeStaff(metrics, written, bounds);
    const double gap = metrics.gap;
    // Nothing more to draw under a clip that none of the notes reach.
    const QRectF reach = notesReach(metrics, placement);
    if (!clipReaches(painter, reach))
        return reach;

    // Over a copy of the panel, a head or sign whose pixels meet nothing
    // drawn before it stands on that copy alone, and looks the same every
    // time it stands there: it is drawn once and copied. What was drawn
    // before is counted whether or not the clip reaches it, so a part of a
    // redraw decides as a whole drawing does.
    std::vector<QRectF> drawn;
    if (ground)
        drawn.push_back(ground->drawnOver);
    for (const ExtraStaff& extra : placement.extraStaves) {
        extraStaff(painter, metrics, placement, extra);
        drawn.push_back(extraStaffRect(metrics, extra).adjusted(-8 * metrics.unitScale, -2, 2, 2));
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const auto image = [&](const NotationImage& art, const QRectF& box, std::string_view name) {
        // An image's smoothed edges reach a pixel past its box.
        const QRectF region = CachedLayer::devicePixels(box.adjusted(-1, -1, 1, 1), ratio);
        const bool alone = ground && ground->area.contains(region) && meetsNone(drawn, region);
        drawn.push_back(region);
        if (!clipReaches(painter, region))
            return;
        const auto draw = [&](QPainter& target) { art.draw(target, box); };
        if (!alone) {
            draw(painter);
            return;
        }
        LayerKey key;
        key << region << box;
        drawCopied(
            painter, _noteLayers, key.bytes() + std::string(name) + '\n' + ground->key, region,
            CopyPlace::Fixed, [&](QPainter& target) { ground->layer->drawKept(target); }, draw);
    };
    const auto sign = [&](const PlacedAccidental& placed) {
        const std::string_view type = AccidentalTypeName(placed.type);
        accidentalImages(type, { placed.centre.x, placed.centre.y }, gap,
            [&](const NotationImage& art, const QRectF& box) { image(art, box, type); });
    };
    const std::shared_ptr<const NotationImage> head = notationAsset("notehead-whole");

    // Each note draws its accidental, its head, then its ledger lines, so a
    // later note paints over an earlier one as the notes rise.
    auto nextAccidental = placement.accidentals.begin();
    auto nextLedger = placement.ledgerLines.begin();
    const auto ledger = [&](const LedgerLine& line) {
        ledgerAtY(painter, line.y, line.x, gap);
        const double half = StaffDesign::ledgerHalfWidth * gap;
        drawn.push_back(QRectF(line.x - half, line.y - gap / 2, 2 * half, gap));
    };
    for (std::size_t i = 0; i < placement.notes.size(); ++i) {
        const PlacedNote& note = placement.notes[i];
        if (nextAccidental != placement.accidentals.end() && nextAccidental->treble == note.treble
            && nextAccidental->centre.y == note.y) {
            sign(*nextAccidental);
            ++nextAccidental;
        }
        if (head)
            image(*head, wholeNoteRect({ note.x, note.y }, gap), "head");
        // A melody note, at or above the split, is ringed in the melody colour.
        if (std::binary_search(shown.melody.begin(), shown.melody.end(), note.midi)) {
            const QRectF box = wholeNoteRect({ note.x, note.y }, gap);
            QPen ring(melodyColour(), 1.6);
            painter.setPen(ring);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(note.x, note.y), 0.5 * box.width() + 2.5, 0.5 * box.height() + 2.5);
            drawn.push_back(box.adjusted(-5, -5, 5, 5));
        }
        // Counted where the note is drawn, which an ottava may have moved.
        int ledgers = note.step <= -2 ? -note.step / 2 : (note.step >= 10 ? (note.step - 10) / 2 + 1 : 0);
        for (; ledgers > 0 && nextLedger != placement.ledgerLines.end(); --ledgers, ++nextLedger)
            ledger(*nextLedger);
    }
    for (; nextAccidental != placement.accidentals.end(); ++nextAccidental)
        sign(*nextAccidental);
    for (; nextLedger != placement.ledgerLines.end(); ++nextLedger)
        ledger(*nextLedger);

    ottavaMarks(painter, placement, gap);
    return reach;
}

void CanvasView::ottavaMarks(QPainter& painter, const StaffPlacement& placement, double gap) const
{
    // Each ottava: its label, then a dashed line to a short hook toward the notes.
    const QColor ink = colors::ink();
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

void CanvasView::extraStaff(QPainter& painter, const StaffLayout& metrics, const StaffPlacement& placement,
    const ExtraStaff& extra) const
{
    // The staff of the same clef from the picture, moved, with the key
    // signature; the barlines reach across to the grand staff.
    const auto picture = notationAsset("grand-staff-compact");
    if (!picture)
        return;
    painter.save();
    painter.setClipRect(extraStaffRect(metrics, extra), Qt::IntersectClip);
    picture->draw(painter, QRectF(metrics.x0, metrics.y0 + extra.offset, metrics.width, metrics.height));
    painter.restore();
    const double s = metrics.unitScale;
    const double line = StaffDesign::staffLineWeight * s;
    const double near = extra.treble ? metrics.trebleTop : metrics.bassTop + 4 * metrics.gap;
    const double far = extra.treble ? extra.top : extra.top + 4 * metrics.gap;
    const double top = std::min(near, far) - line / 2;
    const double height = std::abs(near - far) + line;
    for (const double x : { StaffDesign::linesLeft, kExtraRight })
        painter.fillRect(QRectF(metrics.x0 + x * s, top, 1.24 * s, height), colors::staffLine());
    for (const PlacedKeyMark& mark : placement.keySignature) {
        const StaffPoint at = extra.treble ? mark.treble : mark.bass;
        accidental(painter, AccidentalTypeName(mark.type), { at.x, at.y + extra.offset }, metrics.gap);
    }
}

void CanvasView::accidental(QPainter& painter, std::string_view type, QPointF centre, double gap) const
{
    accidentalImages(type, centre, gap, [&](const NotationImage& image, const QRectF& rect) {
        if (clipReaches(painter, rect.adjusted(-1, -1, 1, 1)))
            image.draw(painter, rect);
    });
}

void CanvasView::ledgerAtY(QPainter& painter, double y, double x, double gap) const
{
    // In the staff picture's colour and weight, so a ledger line reads as
    // one more line of the staff; laid on whole device pixels, because a
    // line smeared over two rows looks lighter than the staff's own.
    const QPaintDevice* device = painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    const double rows
        = std::max(1.0, std::round(StaffDesign::staffLineWeight / StaffDesign::gap * gap * ratio));
    const double top = std::round(y * ratio - rows / 2) / ratio;
    painter.fillRect(QRectF(x - StaffDesign::ledgerHalfWidth * gap, top,
                         2 * StaffDesign::ledgerHalfWidth * gap, rows / ratio),
        colors::staffLine());
}

void CanvasView::piano(QPainter& painter, const QRectF& rect) const
{
    piano(painter, rect, PianoGround::Background);
}

bool CanvasView::pianoCopies(const QPainter& painter, const QRectF& area, PianoGround ground) const
{
    const QPaintDevice* device = painter.device();
    return _pianoCacheMode == PianoCacheMode::Enabled && !_stripMode && ground == PianoGround::Background
        && device && CachedLayer::usable(painter)
        && CachedLayer::devicePixels(area, device->devicePixelRatioF()) == area;
}

void CanvasView::piano(QPainter& painter, const QRectF& rect, PianoGround ground) const
{
    const ChordPresentation& shown = presentation();

    // The keyboard with no key down is the same picture on every redraw and
    // costs as much as the rest of the canvas, so on a plain raster device it
    // is drawn once and copied, and the sounding keys are drawn over it.
    const QRectF area = rect.adjusted(-1, -1, 1, 1);
    const QColor background = colors::background();
    LayerKey key;
    key << background;
    addKeyboardNaming(key, shown);
    const bool copied = pianoCopies(painter, area, ground)
        && _pianoLayer.draw(painter, area, key.bytes(), [&](QPainter& target) {
               target.fillRect(area, background);
               drawPianoKeys(target, rect, silentPresentation(shown), nullptr);
           });
    if (!copied) {
        drawPianoKeys(painter, rect, shown, nullptr);
        return;
    }
    drawSoundingKeys(painter, rect, shown, _keyLayers, key.bytes(),
        [&](QPainter& target, const QRectF& region) { target.fillRect(region, background); });
}

NoteChipRow CanvasView::chipRow(const QRectF& rect) const { return chipRowFor(presentation(), rect); }

NoteChipRow CanvasView::chipRowFor(const ChordPresentation& shown, const QRectF& rect) const
{
    std::vector<std::string> spellings;
    spellings.reserve(shown.chips.size());
    for (const NoteChip& note : shown.chips)
        spellings.push_back(note.spelling);
    return layoutNoteChips(
        spellings, rect.x(), rect.right(), compactText() ? LineSize::Compact : LineSize::Normal);
}

QRectF CanvasView::chipsReach(const ChordPresentation& shown, const QRectF& rect) const
{
    // The last chip may end past the row's right edge.
    const double right = std::max(rect.right(), chipRowFor(shown, rect).right());
    return QRectF(rect.x(), rect.y(), right - rect.x(), rect.height()).adjusted(-2, -2, 2, 2);
}

QRectF CanvasView::chipsChange(
    const ChordPresentation& before, const ChordPresentation& after, const QRectF& rect) const
{
    return (chipsReach(before, rect) | chipsReach(after, rect)).adjusted(-2, -2, 2, 2);
}

StaffBounds CanvasView::staffBoundsFor(const CanvasLayout& layout, const ChordPresentation& shown) const
{
    // The notes stay inside the card, and below the chips as far as they reach.
    constexpr double margin = 0.5;
    return { layout.noteStrip.bottom() + 2, layout.chordPanel.bottom() - margin,
        chipRowFor(shown, qrect(layout.noteStrip)).right() + 2, layout.chordPanel.y + margin };
}

QRectF CanvasView::fittedStaffRect(
    const QRectF& rect, const StaffBounds& bounds, const ChordPresentation& shown) const
{
    // The picture keeps its place unless the notes would leave the bounds.
    if (!shown.sounding)
        return rect;
    const StaffLayout usual = staffMetricsForRect(rect.x(), rect.y(), rect.width(), rect.height());
    const StaffLayout fitted = fitStaff(rect.x(), rect.y(), rect.width(), rect.height(), shown.staff, bounds);
    if (fitted.unitScale == usual.unitScale && fitted.x0 == usual.x0 && fitted.y0 == usual.y0)
        return rect;
    return QRectF(fitted.x0, fitted.y0, fitted.width, fitted.height);
}

QRectF CanvasView::staffNotesReach(
    const QRectF& staffRect, const StaffBounds& bounds, const ChordPresentation& shown) const
{
    if (!shown.sounding || !notationAsset("grand-staff-compact"))
        return {};
    const StaffLayout metrics
        = staffMetricsForRect(staffRect.x(), staffRect.y(), staffRect.width(), staffRect.height());
    return notesReach(metrics, placeStaff(metrics, shown.staff, bounds));
}

void CanvasView::noteStrip(QPainter& painter, const QRectF& rect) const { noteStrip(painter, rect, nullptr); }

void CanvasView::noteStrip(QPainter& painter, const QRectF& rect, const QColor* ground) const
{
    const LineSize size = compactText() ? LineSize::Compact : LineSize::Normal;
    const InfoLineMetrics& m = infoLineMetrics(size);
    const QFont font = InterfaceFontBold(m.chipFontSize);
    const QColor chipText = colors::ink();
    const NoteChipRow row = chipRow(rect);
    const std::vector<NoteChip>& chips = presentation().chips;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Shrunk chips stand close enough for one's smoothed edge to meet the
    // next one's pixels: that one is then drawn over what is there.
    QRectF previous;
    // A chip and its text, inset as given.
    const auto chipAt = [&](const QRectF& chip, const QString& label, double insetX, const QColor& fill,
                            const QColor& ink) {
        const QRectF pixels = CachedLayer::devicePixels(chip.adjusted(-1, -1, 1, 1), ratio);
        const bool alone = !pixels.intersects(previous);
        previous = pixels;
        drawChip(painter, chip, alone ? ground : nullptr,
            label + QLatin1Char('\n') + QString::number(fill.rgba()) + QLatin1Char(' ')
                + QString::number(ink.rgba()),
            [&](QPainter& target) {
                panel(target, chip, m.chipRadius, fill);
                text(target, label, chip.adjusted(insetX, m.chipInsetY, -insetX, -m.chipInsetY), font, ink,
                    TextAlign::Center);
            });
    };
    for (std::size_t i = 0; i < row.chips.size() && i < chips.size(); ++i) {
        const NoteChip& note = chips[i];
        chipAt(QRectF(row.chips[i].x, rect.y(), row.chips[i].width, rect.height()), qs(note.text),
            m.chipInsetX,
            note.root         ? accentColor()
                : note.melody ? melodyColour().lighter(150)
                              : colors::grey(0.93),
            note.root ? QColor(Qt::white) : chipText);
    }
    // The notes that found no room are counted on a last chip.
    if (row.hidden > 0)
        chipAt(QRectF(row.more.x, rect.y(), row.more.width, rect.height()),
            QStringLiteral("+%1").arg(row.hidden), m.chipInsetX / 2, colors::grey(0.86), chipText);
}

void CanvasView::drawSideText(QPainter& painter, std::size_t index, const PlacedText& line,
    const QRectF& plainInk, const QColor& ground) const
{
    const auto draw
        = [&](QPainter& target) { text(target, line.string, line.box, line.font, line.colour, line.align); };
    if (plainInk.isEmpty()) {
        draw(painter);
        return;
    }
    // A text standing on the plain ground looks the same every time it is
    // drawn there: it is drawn once and copied.
    LayerKey key;
    key << static_cast<int>(index) << line.box << line.colour << ground << static_cast<int>(line.align);
    drawCopied(
        painter, _textLayers, key.bytes() + line.font.key().toStdString() + '\n' + line.string.toStdString(),
        plainInk, CopyPlace::Fixed, [&](QPainter& target) { target.fillRect(plainInk, ground); }, draw);
}

void CanvasView::drawChip(QPainter& painter, const QRectF& chip, const QColor* ground, const QString& look,
    const std::function<void(QPainter&)>& draw) const
{
    // A chip's smoothed edges reach a pixel past its box.
    const QRectF reach = chip.adjusted(-1, -1, 1, 1);
    if (!clipReaches(painter, reach))
        return;
    if (!ground || !painter.device()) {
        draw(painter);
        return;
    }
    // Over a plain ground a chip looks the same wherever it stands on whole
    // pixels: it is drawn once for each look and copied.
    const QRectF region = CachedLayer::devicePixels(reach, painter.device()->devicePixelRatioF());
    LayerKey key;
    key << region.width() << region.height() << (chip.x() - region.x()) << (chip.y() - region.y())
        << chip.width() << chip.height() << *ground << (compactText() ? 1 : 0);
    drawCopied(
        painter, _chipLayers, key.bytes() + look.toStdString(), region, CopyPlace::Movable,
        [&](QPainter& target) { target.fillRect(region, *ground); }, draw);
}

void CanvasView::drawCopied(QPainter& painter, KeptLayers& layers, std::string key, const QRectF& region,
    CopyPlace place, const std::function<void(QPainter&)>& ground,
    const std::function<void(QPainter&)>& draw) const
{
    if (_pianoCacheMode == PianoCacheMode::Enabled && CachedLayer::usable(painter)) {
        CachedLayer& layer = layers.layerFor(std::move(key), region, painter.device()->devicePixelRatioF());
        const auto paint = [&](QPainter& target) {
            ground(target);
            draw(target);
        };
        if (place == CopyPlace::Movable ? layer.drawMovable(painter, region, {}, paint)
                                        : layer.draw(painter, region, {}, paint))
            return;
    }
    draw(painter);
}

CanvasView::PlacedText CanvasView::intervalText(
    QPainter& painter, const ChordPresentation& shown, const QRectF& rect) const
{
    const InfoLineMetrics& m = infoLineMetrics(compactText() ? LineSize::Compact : LineSize::Normal);
    const QString line = qs(shown.intervalLine);
    return { line, rect,
        fittedFont(painter, line, rect, InterfaceFont(m.intervalFontSize), 0.7 * m.intervalFontSize),
        colors::secondaryText() };
}

CanvasView::PlacedText CanvasView::alternateText(
    QPainter& painter, const ChordPresentation& shown, const QRectF& rect) const
{
    if (shown.alternateLine.empty())
        return { {}, rect, {}, {} };
    const InfoLineMetrics& m = infoLineMetrics(compactText() ? LineSize::Compact : LineSize::Normal);
    const QString line = qs(shown.alternateLine);
    return { line, rect,
        fittedFont(painter, line, rect, InterfaceFont(m.alternateFontSize), 0.7 * m.alternateFontSize),
        colors::grey(0.48) };
}

void CanvasView::intervalLine(QPainter& painter, const QRectF& rect) const
{
    const PlacedText line = intervalText(painter, presentation(), rect);
    text(painter, line.string, line.box, line.font, line.colour);
}

void CanvasView::alternateLine(QPainter& painter, const QRectF& rect) const
{
    const PlacedText line = alternateText(painter, presentation(), rect);
    if (!line.string.isEmpty())
        text(painter, line.string, line.box, line.font, line.colour);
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
            layout.symbolMinimumFontSize, colors::ink()),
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

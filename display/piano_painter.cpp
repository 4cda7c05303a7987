#include "display/piano_painter.h"

#include "display/cached_layer.h"
#include "display/canvas_painting.h"
#include "display/piano_geometry.h"
#include "drawing/drawing_toolkit.h"
#include "engine/pitch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

namespace {

    QColor keyColour(const ChordPresentation& shown, int midi, bool black)
    {
        switch (shown.keyState(midi)) {
        case PianoKeyState::Up:
            break;
        case PianoKeyState::Root:
            return accentColor();
        case PianoKeyState::Down:
            return colors::grey(black ? 0.42 : 0.66);
        case PianoKeyState::Melody:
            return black ? melodyColour().darker(130) : melodyColour();
        }
        return colors::grey(black ? 0.24 : 1.0);
    }

    // A C label on a lit key takes a colour that stands out against it.
    QColor labelColour(const ChordPresentation& shown, int midi)
    {
        switch (shown.keyState(midi)) {
        case PianoKeyState::Root:
            return QColor(Qt::white);
        case PianoKeyState::Down:
        case PianoKeyState::Melody:
            return colors::ink();
        case PianoKeyState::Up:
            break;
        }
        return colors::secondaryText();
    }

} // namespace

void drawPianoKeys(
    QPainter& painter, const QRectF& rect, const ChordPresentation& shown, const QRectF* region)
{
    const LayoutRect keyboard { rect.x(), rect.y(), rect.width(), rect.height() };
    const double w = rect.width() / kPianoWhiteKeyCount;
    // A stroke's pixels lie within its box grown by a pixel each way.
    auto reaches = [region](const QRectF& box) {
        return region == nullptr || box.adjusted(-1, -1, 1, 1).intersects(*region);
    };

    strokeLine(painter, rect.topLeft(), rect.topRight(), colors::grey(0.62), 1.0);

    const QFont labelFont = SystemFont(7);
    const QColor separator = colors::grey(0.7);
    // Between two sounding keys the separator is drawn in ink, on whole
    // device pixels, so lit neighbours stay two keys (at least 3:1 against
    // every lit colour).
    const QColor litSeparator = colors::ink();
    const double ratio = pixelRatioOf(painter);
    const double litColumns = std::max(1.0, std::round(1.5 * ratio));
    std::vector<QRectF> litLines;
    const auto sounding = [&](int midi) { return shown.keyState(midi) != PianoKeyState::Up; };
    for (int midi = kPianoLowestNote; midi <= kPianoHighestNote; ++midi) {
        if (IsBlackKeyPitchClass(midi))
            continue;
        const LayoutRect key = *pianoKeyRect(midi, keyboard);
        if (!reaches(QRectF(key.x - w, key.y, 3 * w, key.height)))
            continue;
        painter.fillRect(qrect(key), keyColour(shown, midi, false));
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
                QRectF(key.x, rect.y() + rect.height() - 17, w, 12), labelFont, labelColour(shown, midi),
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
            painter.fillRect(key, keyColour(shown, midi, true));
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

CachedLayer& SoundingKeyImages::imageFor(std::string look)
{
    constexpr std::size_t kMostImages = 512;
    if (const auto found = _images.find(look); found != _images.end())
        return found->second;
    if (_images.size() >= kMostImages)
        _images.clear();
    return _images.emplace(std::move(look), CachedLayer()).first->second;
}

void drawSoundingKeys(QPainter& painter, const QRectF& rect, const ChordPresentation& shown,
    const std::string& groundKey, const std::function<void(QPainter&, const QRectF&)>& ground,
    SoundingKeyImages& images)
{
    const qreal ratio = pixelRatioOf(painter);
    const QRectF area = rect.adjusted(-1, -1, 1, 1);
    if (!clipReaches(painter, area))
        return;
    const LayoutRect keyboard { rect.x(), rect.y(), rect.width(), rect.height() };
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
        LayerKey look;
        look << rect << region;
        look.keyboardNaming(shown);
        for (int neighbour = midi - 5; neighbour <= midi + 5; ++neighbour)
            look << static_cast<int>(shown.keyState(neighbour));
        images.imageFor(groundKey + look.bytes()).draw(painter, region, {}, [&](QPainter& target) {
            ground(target, region);
            drawPianoKeys(target, rect, shown, &region);
        });
    }
}

} // namespace orvane

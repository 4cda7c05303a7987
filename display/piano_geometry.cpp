#include "display/piano_geometry.h"

#include "engine/pitch.h"

#include <algorithm>

namespace orvane {

std::optional<int> WhiteKeyIndexForNote(int midi)
{
    if (midi < kPianoLowestNote || midi > kPianoHighestNote)
        return std::nullopt;
    // The white keys below each pitch class within its octave, C first.
    constexpr int whitesBelow[12] = { 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6 };
    const auto whitesUpTo = [&](int note) { return 7 * (note / 12) + whitesBelow[note % 12]; };
    // The white keys from A0 up to and including midi, less one.
    return whitesUpTo(midi + 1) - whitesUpTo(kPianoLowestNote) - 1;
}

std::optional<LayoutRect> pianoKeyRect(int midi, const LayoutRect& keyboard)
{
    auto index = WhiteKeyIndexForNote(midi);
    if (!index)
        return std::nullopt;
    double w = keyboard.width / kPianoWhiteKeyCount;
    if (!IsBlackKeyPitchClass(midi))
        return LayoutRect { keyboard.x + *index * w, keyboard.y, w, keyboard.height };
    // The floor of 7 takes over once the keyboard is narrower than about 628 points.
    double blackWidth = std::max(0.58 * w, 7.0);
    return LayoutRect { (*index + 1) * w + keyboard.x - blackWidth / 2, keyboard.y, blackWidth,
        0.67 * keyboard.height };
}

} // namespace orvane

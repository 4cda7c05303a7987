/*
 * Finds a note's key by counting white keys up from the lowest note, then scales that index to the
 * keyboard's width.
 */
#include "display/piano_geometry.h"

#include "engine/pitch.h"

#include <algorithm>

namespace orvane {

std::optional<int> WhiteKeyIndexForNote(int midi)
{
    if (midi < kPianoLowestNote || midi > kPianoHighestNote)
        return std::nullopt;
    // Starts one below zero so that note 21, itself white, counts as 0. Black notes add nothing
    // and keep the index of the white key before them.
    int index = -1;
    for (int m = kPianoLowestNote; m <= midi; ++m) {
        if (!IsBlackKeyPitchClass(m))
            ++index;
    }
    return index;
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

#pragma once

#include "display/layout_rect.h"

#include <optional>

// Where each key of the 88-key keyboard lies in the rectangle it is drawn in.
// Pure; no Qt.

namespace orvane {

inline constexpr int kPianoLowestNote = 21; // A0
inline constexpr int kPianoHighestNote = 108; // C8
inline constexpr int kPianoWhiteKeyCount = 52;

// Index 0-51 of the white key m among the white keys from A0; for a black key
// the index of the white key just below it. Nothing outside 21-108.
// WhiteKeyIndexForNote(21) == 0, WhiteKeyIndexForNote(60) == 23.
[[nodiscard]] std::optional<int> WhiteKeyIndexForNote(int midi);

// The key's rectangle in a keyboard drawn into `keyboard`: white keys the full
// height and width / 52 wide; black keys 0.67 of the height deep, max(0.58 of
// a white key, 7) wide, centred on the line after the white key below them.
// Nothing for notes outside 21-108.
[[nodiscard]] std::optional<LayoutRect> pianoKeyRect(int midi, const LayoutRect& keyboard);

} // namespace orvane

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A note token as people and the program write them: a MIDI number 0-127
// ("60") or a name with octave, C3 = 60 ("F#2", "Bb4", "C-2" = 0).
// Anything else, or a note outside 0-127, gives nothing and says why. With
// another middle C, octaveOffset (1 for C4 = 60, 2 for C5 = 60) is taken
// off the octave number of a name.
[[nodiscard]] std::optional<int> ParseNoteToken(
    std::string_view token, std::string* error = nullptr, int octaveOffset = 0);

// The token made safe to quote in a message: printable ASCII and valid UTF-8
// kept ("E♭ major" stays as it is), quotes, backslashes, controls,
// characters that reorder text and bytes that are not UTF-8 shown as '?',
// and tokens longer than 24 characters cut with "...".
[[nodiscard]] std::string PrintableToken(std::string_view token);

} // namespace orvane

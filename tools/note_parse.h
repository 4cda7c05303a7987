#pragma once

#include "engine/pitch.h"

#include <cstddef>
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

namespace detail {

    // An optionally signed decimal number of at most four digits.
    [[nodiscard]] inline std::optional<int> readSmallInteger(std::string_view text)
    {
        bool negative = false;
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            negative = text.front() == '-';
            text.remove_prefix(1);
        }
        if (text.empty() || text.size() > 4) {
            return std::nullopt;
        }
        int value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        return negative ? -value : value;
    }

} // namespace detail

// A note name with its octave ("F#2", "Bb4", "C-2"), read as
// ParseNoteToken reads one: the note number, which may lie outside 0-127,
// or nothing when the token is no such name. Inline: a batch reads every
// note name with it.
[[nodiscard]] inline std::optional<int> NoteNameNumber(std::string_view token, int octaveOffset = 0)
{
    if (token.empty() || token.front() < 'A' || token.front() > 'G') {
        return std::nullopt;
    }
    std::size_t at = 1;
    int accidentals = 0;
    while (at < token.size() && (token[at] == '#' || token[at] == 'b') && at <= 2) {
        accidentals += token[at] == '#' ? 1 : -1;
        ++at;
    }
    const auto octave = detail::readSmallInteger(token.substr(at));
    if (!octave) {
        return std::nullopt;
    }
    return (*octave + 2 - octaveOffset) * 12
        + naturalPitches[static_cast<std::size_t>(LetterIndexForName(token))] + accidentals;
}

// The token made safe to quote in a message: printable ASCII and valid UTF-8
// kept ("E♭ major" stays as it is), quotes, backslashes, controls,
// characters that reorder text and bytes that are not UTF-8 shown as '?',
// and tokens longer than 24 characters cut with "...".
[[nodiscard]] std::string PrintableToken(std::string_view token);

} // namespace orvane

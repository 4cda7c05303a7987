#pragma once

// Chord symbols and accidentals whose form in a key is fixed: what the
// self-test and the spelling tests check the spelling against, written once.

#include "spelling/chord_display.h"

#include <string_view>
#include <vector>

namespace orvane {

struct KnownKeySymbol {
    std::vector<int> notes;
    std::string_view key;
    std::string_view shown; // displaySymbolForChord in that key
};

struct KnownAccidental {
    std::string_view spelling;
    std::string_view key;
    AccidentalType expected; // accidentalTypeForSpelling in that key
};

// A chord named from the key's side of the circle, a root off the scale,
// a double sharp shown as its glyph, a six-nine.
[[nodiscard]] const std::vector<KnownKeySymbol>& KnownKeySymbols();
// Double signs, naturals against the signature, a sharp in a flat key.
[[nodiscard]] const std::vector<KnownAccidental>& KnownAccidentals();

} // namespace orvane

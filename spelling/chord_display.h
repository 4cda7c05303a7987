#pragma once

#include "engine/chord_analysis.h"
#include "spelling/keys.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

enum class AccidentalType { DoubleFlat, Flat, Natural, Sharp, DoubleSharp };

// "double-flat", "flat", "natural", "sharp", "double-sharp"; the same words
// name the accidental images.
[[nodiscard]] std::string_view AccidentalTypeName(AccidentalType type);

// One sharp or flat of a key signature and the MIDI note of the line or space
// it sits on in each staff.
struct KeySignatureMark {
    AccidentalType type = AccidentalType::Sharp; // Sharp or Flat
    int treble = 0;
    int bass = 0;

    bool operator==(const KeySignatureMark&) const = default;
};

// The chord's symbol as the display shows it: root and slash bass spelled for
// the key (empty name = Auto), the analysis's own suffix kept, double
// accidentals as glyphs; single notes and unclassified sets as their spelled
// names joined by spaces. Empty without chord.
// Chord of {67, 70, 73} in "G#m" -> "F𝄪dim".
[[nodiscard]] std::string displaySymbolForChord(const ChordResult* chord, std::string_view keyName);

// The part of a chord symbol after the root and before a slash bass:
// "Cmaj7/E" -> "maj7", "C6/9" -> "6/9", "Gbdim/A" -> "dim", "" -> "".
// The view points into `symbol`.
[[nodiscard]] std::string_view suffixForChordSymbol(std::string_view symbol);

// A spelling with a trailing "##" or "bb" written as the double-sharp
// (U+1D12A) or double-flat (U+1D12B) glyph, in UTF-8: "F##" -> "F𝄪".
// Anything else comes back unchanged.
[[nodiscard]] std::string DisplayNoteSpelling(std::string_view spelling);

// The sign of an accidental count: -2 double flat ... 2 double sharp, 0 the
// natural; nothing beyond a double accidental.
[[nodiscard]] std::optional<AccidentalType> AccidentalTypeForCount(int count);

// The sign a written note needs against the key signature (no key: against
// none), or nothing when the signature already gives its accidental or the
// count is beyond a double accidental. "B" in Ab major -> Natural.
[[nodiscard]] std::optional<AccidentalType> accidentalTypeForSpelling(
    std::string_view spelling, const OVKey* key);

// The key's signature marks in writing order; empty for Auto, an unknown
// name, and keys without sharps or flats.
[[nodiscard]] std::vector<KeySignatureMark> keySignatureMarksForKey(std::string_view keyName);

} // namespace orvane

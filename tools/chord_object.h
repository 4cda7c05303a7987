#pragma once

// The pieces of a chord object that every naming writes alike: the record
// of the notes' (set, bass) pair in the batch's table, and the fields from
// '{' through "intervalItems".

#include "engine/chord_table.h"
#include "tools/chord_spelling_table.h"

#include <span>
#include <string>

namespace orvane::detail {

struct ChordPair {
    const char* bytes = nullptr; // the record, as pairRecordBytes gives it
    PairRecord record {};
    PitchMask present = 0;
    int bass = 0;
};

// The pitch classes the notes sound.
[[nodiscard]] PitchMask SoundedPitches(std::span<const int> notes);

// The record of the pair that the notes (at least one) sound.
[[nodiscard]] ChordPair FindChordPair(std::span<const int> notes);

// Appends the fields of the chord of the notes `named`, whose pair this is:
// its analysis; "display", "spelled" (one name for each of `notes`) and
// "alternateSymbols" from texts AppendPackedKeyTexts packed for the pitch
// classes `spelledPitches` (at least those of `notes`, and padded with
// eight bytes); then "intervalItems" of `named`.
void AppendChordFields(std::string& out, std::span<const int> notes, std::span<const int> named,
    const ChordPair& pair, const char* packedTexts, PitchMask spelledPitches);

} // namespace orvane::detail

#pragma once

// AnalyzeChord's answers for every (pitch-class set, bass) pair, written at
// build time by chord_table_writer from the analysis in chord_runtime.cpp and
// compiled in as constant data. Every text is plain printable ASCII without
// quotes or backslashes, and a chord's intervals have distinct pitch classes.

#include "engine/chord_analysis.h"
#include "engine/chord_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvane::detail {

// A text in chordTextPool: its offset times 256 plus its length.
using PackedText = std::uint32_t;

struct PackedChord {
    PackedText symbol;
    PackedText name;
    PackedText inversion;
    std::uint32_t intervals; // the first of intervalCount entries of chordIntervalList
    std::uint16_t alternates; // the first of alternateCount entries of chordAlternateList
    std::uint8_t root;
    std::uint8_t bass;
    std::uint8_t intervalCount;
    std::uint8_t alternateCount;
};

// One interval: the pitch class plus 16 times its label's index in chordLabels.
using PackedInterval = std::uint16_t;

struct PackedAlternate {
    PackedText text; // the suffix or the symbol
    std::uint32_t type; // AlternateType
};

inline constexpr std::size_t chordPairCount = 24576;

// The pairs in order of set, then bass: for each set, how many pairs come
// before its first.
inline constexpr std::array<std::uint16_t, 4096> chordSetOrdinals = [] {
    std::array<std::uint16_t, 4096> first {};
    unsigned pairs = 0;
    for (unsigned set = 0; set < 4096; ++set) {
        first[set] = static_cast<std::uint16_t>(pairs);
        for (unsigned bass = 0; bass < 12; ++bass) {
            pairs += (set >> bass) & 1u;
        }
    }
    return first;
}();

// Bits counted a nibble at a time: without a population-count instruction,
// std::popcount is a library call.
inline constexpr std::array<std::uint8_t, 16> nibbleBitCounts { 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3,
    4 };

// A (set, bass) pair's place among the 24,576 pairs, for a bass in the set.
[[nodiscard]] constexpr std::size_t pairOrdinal(PitchMask present, int bass)
{
    const unsigned set = present & allPitches;
    const unsigned below = set & ((1u << bass) - 1u);
    const unsigned count = 0u + nibbleBitCounts[below & 15u] + nibbleBitCounts[(below >> 4) & 15u]
        + nibbleBitCounts[below >> 8];
    return static_cast<std::size_t>(chordSetOrdinals[set]) + count;
}

extern const char chordTextPool[];
extern const std::array<PackedChord, chordPairCount> chordTable; // by pairOrdinal
extern const PackedInterval chordIntervalList[];
extern const PackedText chordLabels[];
extern const PackedAlternate chordAlternateList[];

[[nodiscard]] inline std::string_view tableText(PackedText text)
{
    return { chordTextPool + (text >> 8), text & 0xFFu };
}

// Writes AnalyzeChord's answer for a non-empty set over a bass in it into a
// fresh record.
inline void readTableChord(ChordResult& result, PitchMask present, int bass)
{
    const PackedChord& entry = chordTable[pairOrdinal(present, bass)];
    result.symbol = tableText(entry.symbol);
    result.name = tableText(entry.name);
    result.root = entry.root;
    result.bass = entry.bass;
    result.inversion = tableText(entry.inversion);
    const PackedInterval* interval = chordIntervalList + entry.intervals;
    ChordInterval* intervalOut = result.intervals.appendUninitialized(entry.intervalCount);
    for (std::size_t i = 0; i < entry.intervalCount; ++i) {
        intervalOut[i] = { interval[i] & 15, tableText(chordLabels[interval[i] >> 4]) };
    }
    const PackedAlternate* alternate = chordAlternateList + entry.alternates;
    ChordAlternate* alternateOut = result.alternates.appendUninitialized(entry.alternateCount);
    for (std::size_t i = 0; i < entry.alternateCount; ++i) {
        const auto type = static_cast<AlternateType>(alternate[i].type);
        const std::string_view text = tableText(alternate[i].text);
        alternateOut[i] = type == AlternateType::Suffix ? ChordAlternate { type, text, {} }
                                                        : ChordAlternate { type, {}, text };
    }
}

// AnalyzeChord's answer for a non-empty set over a bass in it.
[[nodiscard]] inline ChordResult tableChord(PitchMask present, int bass)
{
    ChordResult result;
    readTableChord(result, present, bass);
    return result;
}

} // namespace orvane::detail

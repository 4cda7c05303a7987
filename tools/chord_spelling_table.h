#pragma once

// What spelling a chord takes from its (set, bass) pair and key alone, for
// every pair and key, written at build time by chord_spelling_table_writer:
// the analysis fields as JSON, the root as rootNameInKey names it, each pitch
// class's letter steps above the root and its interval item.

#include "engine/chord_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvane::detail {

// A key's column: its place in OVKey::allKeys(), or this for Auto.
inline constexpr std::size_t autoKeyColumn = 30;
inline constexpr std::size_t rootKeyColumns = 31;

// For pair ordinal p (pairOrdinal) and key column k, the index in
// chordRootNames of rootNameInKey's answer, at p * rootKeyColumns + k.
extern const std::uint8_t chordRootIndex[chordPairCount * rootKeyColumns];
extern const std::string_view chordRootNames[];

// degreeOffsetForInterval of each pitch class's interval (-1: none), and its
// interval item ("3 tone", "R root") as a JSON string, an index in
// chordIntervalItems (0: none).
struct PairSpelling {
    std::array<std::int8_t, 12> degrees;
    std::array<std::uint8_t, 12> items;
};

// By pair ordinal.
extern const PairSpelling chordPairSpellings[chordPairCount];

// A pair's analysis fields as JSON, from '{' through the intervals and any
// alternates: head then body, each in chordAnalysisText; pairs share bodies.
struct PairAnalysis {
    std::uint32_t head;
    std::uint32_t body;
    std::uint16_t headSize;
    std::uint16_t bodySize;
};

// By pair ordinal.
extern const PairAnalysis chordPairAnalyses[chordPairCount];
extern const char chordAnalysisText[];
extern const std::string_view chordIntervalItems[];

} // namespace orvane::detail

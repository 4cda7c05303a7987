#pragma once

// What a batch line takes from its (set, bass) pair and key alone, for every
// pair and key, written at build time by chord_spelling_table_writer: the
// analysis fields as JSON, the root as rootNameInKey names it, each pitch
// class's letter steps above the root and its interval item.
//
// Everything of one pair lies in one record, so that a line whose pair is
// new reads one stretch of memory instead of a place in each of several
// tables.

#include "engine/chord_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvane::detail {

// A key's column: its place in OVKey::allKeys(), or this for Auto.
inline constexpr std::size_t autoKeyColumn = 30;
inline constexpr std::size_t rootKeyColumns = 31;

// The fixed part of a pair's record.
struct PairRecord {
    // degreeOffsetForInterval of each pitch class's interval (-1: none), and
    // its interval item ("3 tone", "R root") as a JSON string, an index in
    // chordIntervalItems (0: none).
    std::array<std::int8_t, 12> degrees;
    std::array<std::uint8_t, 12> items;
    // The pitch classes of the analysis's intervals, in its order.
    std::array<std::uint8_t, 12> intervalPcs;
    std::uint16_t analysisSize;
    std::uint8_t root;
    std::uint8_t bass;
    std::uint8_t intervalCount;
    std::uint8_t alternateCount;
    std::uint8_t lone; // 0, or loneSingle or loneUnclassified
    // Where the symbol's suffix (suffixForChordSymbol), the name and the
    // inversion lie in the analysis text.
    std::uint8_t suffixAt;
    std::uint8_t suffixSize;
    std::uint8_t nameAt;
    std::uint8_t nameSize;
    std::uint8_t inversionAt;
    std::uint8_t inversionSize;
};
inline constexpr std::uint8_t loneSingle = 1; // "Single note"
inline constexpr std::uint8_t loneUnclassified = 2; // "Unclassified pitch set"

// A record is its PairRecord's bytes, then for each key column the index in
// chordRootNames of rootNameInKey's answer, then the analysis fields as JSON
// from '{' through the intervals and any alternates (analysisSize bytes).
inline constexpr std::size_t pairRootsAt = sizeof(PairRecord);
inline constexpr std::size_t pairAnalysisAt = pairRootsAt + rootKeyColumns;

// By pair ordinal (pairOrdinal), where its record starts in chordPairRecords.
extern const std::uint32_t chordPairRecordAt[chordPairCount];
extern const char chordPairRecords[];
extern const std::string_view chordRootNames[];
extern const std::string_view chordIntervalItems[];

[[nodiscard]] inline const char* pairRecordBytes(std::size_t ordinal)
{
    return chordPairRecords + chordPairRecordAt[ordinal];
}

[[nodiscard]] inline PairRecord pairRecord(const char* bytes)
{
    PairRecord record;
    std::memcpy(&record, bytes, sizeof record);
    return record;
}

[[nodiscard]] inline std::string_view pairRootName(const char* bytes, std::size_t column)
{
    return chordRootNames[static_cast<unsigned char>(bytes[pairRootsAt + column])];
}

[[nodiscard]] inline std::string_view pairAnalysis(const char* bytes, const PairRecord& record)
{
    return { bytes + pairAnalysisAt, record.analysisSize };
}

// A text of the analysis, by its place and size there.
[[nodiscard]] inline std::string_view pairText(const char* bytes, std::uint8_t at, std::uint8_t size)
{
    return { bytes + pairAnalysisAt + at, size };
}

} // namespace orvane::detail

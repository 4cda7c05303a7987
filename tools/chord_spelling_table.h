#pragma once

// What a batch line takes from its (set, bass) pair and key alone, for every
// pair and key, written at build time by chord_spelling_table_writer from
// the analysis and the display's own naming rules: the analysis fields as
// JSON, each pitch class's interval item, the name line, and for every key
// the packed texts of ChordTextsInKey with the plain choices.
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
inline constexpr std::size_t keyColumns = 31;

// The fixed part of a pair's record.
struct PairRecord {
    // Each pitch class's interval item ("3 tone", "R root") as a JSON
    // string, an index in chordIntervalItems (0: none).
    std::array<std::uint8_t, 12> items;
    // The pitch classes of the analysis's intervals, in its order.
    std::array<std::uint8_t, 12> intervalPcs;
    std::uint16_t analysisSize;
    std::uint16_t nameLineSize;
    std::uint8_t intervalCount;
};

// A record is its PairRecord's bytes, then for each key column where its
// packed texts start (16 bits, from the record's start), then the analysis
// fields as JSON from '{' through the intervals and any alternates
// (analysisSize bytes), then the name line as a JSON string (nameLineSize
// bytes), then the packed texts, one copy for keys that name the pair alike.
inline constexpr std::size_t pairTextsAt = sizeof(PairRecord);
inline constexpr std::size_t pairAnalysisAt = pairTextsAt + 2 * keyColumns;

// By pair ordinal (pairOrdinal), where its record starts in chordPairRecords.
extern const std::uint32_t chordPairRecordAt[chordPairCount];
extern const char chordPairRecords[];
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

[[nodiscard]] inline std::string_view pairAnalysis(const char* bytes, const PairRecord& record)
{
    return { bytes + pairAnalysisAt, record.analysisSize };
}

[[nodiscard]] inline std::string_view pairNameLine(const char* bytes, const PairRecord& record)
{
    return { bytes + pairAnalysisAt + record.analysisSize, record.nameLineSize };
}

// The packed texts (ReadPackedKeyTexts) of the pair in a key column.
[[nodiscard]] inline const char* pairKeyTexts(const char* bytes, std::size_t column)
{
    std::uint16_t at = 0;
    std::memcpy(&at, bytes + pairTextsAt + 2 * column, sizeof at);
    return bytes + at;
}

} // namespace orvane::detail

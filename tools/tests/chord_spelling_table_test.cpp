#include "engine/chord_table.h"
#include "spelling/chord_display.h"
#include "spelling/keys.h"
#include "spelling/spelling.h"
#include "spelling/spelling_internal.h"
#include "tools/chord_spelling_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace orvane {
namespace {

    // The compiled-in root names are rootNameInKey's, for every pair and key,
    // and the degrees and interval items those of the pair's analysis.
    TEST(ChordSpellingTable, EveryPairInEveryKeyIsTheSpelling)
    {
        const auto& keys = OVKey::allKeys();
        ASSERT_EQ(keys.size(), detail::autoKeyColumn);
        std::size_t pairs = 0;
        for (unsigned set = 1; set < 4096; ++set) {
            for (int bass = 0; bass < 12; ++bass) {
                if ((set >> bass & 1u) == 0) {
                    continue;
                }
                const auto mask = static_cast<detail::PitchMask>(set);
                const ChordResult chord = detail::tableChord(mask, bass);
                const std::size_t ordinal = detail::pairOrdinal(static_cast<detail::PitchMask>(set), bass);
                const char* const bytes = detail::pairRecordBytes(ordinal);
                const detail::PairRecord pair = detail::pairRecord(bytes);
                for (std::size_t column = 0; column < detail::rootKeyColumns; ++column) {
                    const OVKey* key = column == detail::autoKeyColumn ? nullptr : &keys[column];
                    const auto expected = detail::rootNameInKey(&chord, key);
                    ASSERT_TRUE(expected);
                    ASSERT_EQ(detail::pairRootName(bytes, column), *expected)
                        << chord.symbol << " in column " << column;
                }
                std::uint16_t seen = 0;
                ASSERT_EQ(pair.intervalCount, chord.intervals.size());
                for (std::size_t i = 0; i < chord.intervals.size(); ++i) {
                    const ChordInterval& interval = chord.intervals[i];
                    const auto pc = static_cast<std::size_t>(interval.pc);
                    EXPECT_EQ(pair.intervalPcs[i], pc);
                    EXPECT_EQ(seen >> pc & 1u, 0u) << "a pitch class with two intervals";
                    seen = static_cast<std::uint16_t>(seen | 1u << pc);
                    EXPECT_EQ(pair.degrees[pc], degreeOffsetForInterval(interval, &chord));
                    const std::string role = interval.pc == chord.root ? "root"
                        : interval.pc == chord.bass                    ? "bass"
                                                                       : "tone";
                    EXPECT_EQ(detail::chordIntervalItems[pair.items[pc]],
                        "\"" + std::string(intervalLabel(interval, &chord)) + " " + role + "\"");
                }
                for (std::size_t pc = 0; pc < 12; ++pc) {
                    if ((seen >> pc & 1u) == 0) {
                        EXPECT_EQ(pair.degrees[pc], -1);
                        EXPECT_EQ(pair.items[pc], 0);
                    }
                }
                ++pairs;
            }
        }
        EXPECT_EQ(pairs, detail::chordPairCount);
    }

    // Each pair's analysis text is its analysis, field by field, and the
    // record's places in it are those of its texts.
    TEST(ChordSpellingTable, EveryPairsAnalysisTextIsItsAnalysis)
    {
        for (unsigned set = 1; set < 4096; ++set) {
            for (int bass = 0; bass < 12; ++bass) {
                if ((set >> bass & 1u) == 0) {
                    continue;
                }
                const ChordResult chord = detail::tableChord(static_cast<detail::PitchMask>(set), bass);
                const std::size_t ordinal = detail::pairOrdinal(static_cast<detail::PitchMask>(set), bass);
                const char* const bytes = detail::pairRecordBytes(ordinal);
                const detail::PairRecord pair = detail::pairRecord(bytes);
                const std::string text = std::string(detail::pairAnalysis(bytes, pair)) + "}";
                EXPECT_EQ(detail::pairText(bytes, pair.suffixAt, pair.suffixSize),
                    suffixForChordSymbol(chord.symbol));
                EXPECT_EQ(detail::pairText(bytes, pair.nameAt, pair.nameSize), chord.name);
                EXPECT_EQ(detail::pairText(bytes, pair.inversionAt, pair.inversionSize), chord.inversion);
                EXPECT_EQ(pair.root, chord.root);
                EXPECT_EQ(pair.bass, chord.bass);
                EXPECT_EQ(pair.alternateCount, chord.alternates.size());
                EXPECT_EQ(pair.lone,
                    chord.name == "Single note"                  ? detail::loneSingle
                        : chord.name == "Unclassified pitch set" ? detail::loneUnclassified
                                                                 : 0);
                const auto parsed = nlohmann::json::parse(text);
                ASSERT_EQ(parsed.size(), chord.alternates.empty() ? 6u : 7u) << text;
                EXPECT_EQ(parsed.at("symbol"), chord.symbol);
                EXPECT_EQ(parsed.at("name"), chord.name);
                EXPECT_EQ(parsed.at("root"), chord.root);
                EXPECT_EQ(parsed.at("bass"), chord.bass);
                EXPECT_EQ(parsed.at("inversion"), chord.inversion);
                const auto& intervals = parsed.at("intervals");
                ASSERT_EQ(intervals.size(), chord.intervals.size()) << text;
                for (std::size_t i = 0; i < chord.intervals.size(); ++i) {
                    EXPECT_EQ(intervals[i].at("pc"), chord.intervals[i].pc);
                    EXPECT_EQ(intervals[i].at("label"), chord.intervals[i].label);
                }
                if (!chord.alternates.empty()) {
                    const auto& alternates = parsed.at("alternates");
                    ASSERT_EQ(alternates.size(), chord.alternates.size()) << text;
                    for (std::size_t i = 0; i < chord.alternates.size(); ++i) {
                        const ChordAlternate& alternate = chord.alternates[i];
                        const bool suffix = alternate.type == AlternateType::Suffix;
                        EXPECT_EQ(alternates[i].at("type"), suffix ? "suffix" : "symbol");
                        EXPECT_EQ(alternates[i].at(suffix ? "suffix" : "symbol"),
                            suffix ? alternate.suffix : alternate.symbol);
                    }
                }
            }
        }
    }

} // namespace
} // namespace orvane

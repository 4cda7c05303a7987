#include "engine/chord_table.h"
#include "presentation/chord_presentation.h"
#include "spelling/chord_lines.h"
#include "spelling/keys.h"
#include "tools/chord_json.h"
#include "tools/chord_spelling_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace orvane {
namespace {

    // The notes of a pair: the bass in octave 3, every other pitch class
    // above it, some an octave higher.
    std::vector<int> voicing(unsigned set, int bass)
    {
        std::vector<int> notes { 48 + bass };
        for (int step = 1; step < 12; ++step) {
            if ((set >> ((bass + step) % 12) & 1u) != 0) {
                notes.push_back(48 + bass + step + 12 * (step % 2));
            }
        }
        std::sort(notes.begin(), notes.end());
        return notes;
    }

    // What the batch prints for a chord is what the display shows for the
    // same notes and key: the symbol, each chip's spelling, the alternates
    // and the name line. Every pair, in Auto and in a key that changes from
    // pair to pair; every key, and a name no key carries, for every 29th pair.
    TEST(ChordSpellingTable, EveryPairReadsAsTheDisplayShowsIt)
    {
        const auto& keys = OVKey::allKeys();
        ASSERT_EQ(keys.size(), detail::autoKeyColumn);
        std::size_t pairs = 0;
        for (unsigned set = 1; set < 4096; ++set) {
            for (int bass = 0; bass < 12; ++bass) {
                if ((set >> bass & 1u) == 0) {
                    continue;
                }
                const std::vector<int> notes = voicing(set, bass);
                std::vector<std::string> keyNames { "", keys[pairs % keys.size()].name() };
                if (pairs % 29 == 0) {
                    for (const OVKey& key : keys) {
                        keyNames.push_back(key.name());
                    }
                    keyNames.push_back("H"); // no key's: spelled as a key without scale
                }
                for (const std::string& keyName : keyNames) {
                    PresentationInput input;
                    input.notes = std::set<int>(notes.begin(), notes.end());
                    if (!keyName.empty()) {
                        input.keyName = keyName;
                    }
                    const ChordPresentation shown = makeChordPresentation(input);
                    std::string text;
                    AppendPlainChordJson(text, notes, keyName);
                    const auto printed = nlohmann::json::parse(text);
                    SCOPED_TRACE(text);
                    ASSERT_EQ(printed.at("display"), shown.symbol);
                    ASSERT_EQ(printed.at("spelled").size(), shown.chips.size());
                    for (std::size_t i = 0; i < shown.chips.size(); ++i) {
                        ASSERT_EQ(printed.at("spelled")[i], shown.chips[i].spelling);
                    }
                    std::string alternates;
                    for (const auto& alternate : printed.at("alternateSymbols")) {
                        alternates += (alternates.empty() ? "Alternate: " : std::string(alternateSeparator))
                            + alternate.get<std::string>();
                    }
                    ASSERT_EQ(alternates, shown.alternateLine);
                    ASSERT_EQ(printed.at("nameLine"), shown.nameLine);
                    ASSERT_EQ(printed.at("intervalItems"),
                        nlohmann::json(intervalLineItems(shown.chordResult(), notes)));
                }
                ++pairs;
            }
        }
        EXPECT_EQ(pairs, detail::chordPairCount);
    }

    // Each pair's analysis text is its analysis, field by field.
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

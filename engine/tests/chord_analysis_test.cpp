#include "engine/chord_analysis.h"
#include "engine/chord_checks.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

    std::vector<std::string> labelsOf(const ChordResult& chord)
    {
        std::vector<std::string> labels;
        for (const auto& interval : chord.intervals) {
            labels.emplace_back(interval.label);
        }
        return labels;
    }

    // Each known chord, field by field.
    TEST(AnalyzeChord, NamesChordsByTemplateAndRootRules)
    {
        for (const KnownChord& row : KnownChords()) {
            SCOPED_TRACE(row.symbol);
            const auto chord = AnalyzeChord(std::span<const int>(row.notes));
            ASSERT_TRUE(chord.has_value());
            EXPECT_EQ(chord->symbol, row.symbol);
            if (!row.name.empty()) {
                EXPECT_EQ(chord->name, row.name);
            }
            if (row.root >= 0) {
                EXPECT_EQ(chord->root, row.root);
                EXPECT_EQ(chord->bass, row.bass);
            }
            if (!row.inversion.empty()) {
                EXPECT_EQ(chord->inversion, row.inversion);
            }
            if (!row.labels.empty()) {
                EXPECT_EQ(labelsOf(*chord), std::vector<std::string>(row.labels.begin(), row.labels.end()));
            }
            EXPECT_TRUE(IsKnownAnalysis(row, chord));
        }
        // A known chord with any field wrong is not its analysis.
        KnownChord wrong = KnownChords().front();
        const auto chord = AnalyzeChord(std::span<const int>(wrong.notes));
        wrong.labels = { "R", "b3", "5" };
        EXPECT_FALSE(IsKnownAnalysis(wrong, chord));
        wrong.labels = {};
        wrong.bass = 4;
        EXPECT_FALSE(IsKnownAnalysis(wrong, chord));
        EXPECT_FALSE(IsKnownAnalysis(KnownChords().front(), std::nullopt));
    }

    TEST(AnalyzeChord, EmptySetIsNoChord)
    {
        EXPECT_FALSE(AnalyzeChord(std::span<const int>()).has_value());
        EXPECT_FALSE(AnalyzeChord(std::set<int>()).has_value());
    }

    TEST(AnalyzeChord, IntervalsRunFromTheRootWithPitchClasses)
    {
        const auto chord = AnalyzeChord({ 64, 67, 72 });
        ASSERT_TRUE(chord);
        const std::vector<ChordInterval> expected { { 0, "R" }, { 4, "3" }, { 7, "5" } };
        EXPECT_EQ(chord->intervals, expected);
        EXPECT_TRUE(chord->alternates.empty());
    }

    TEST(AnalyzeChord, AlteredDominantOffersAlternates)
    {
        const auto chord = AnalyzeChord({ 55, 59, 63, 65, 68 });
        ASSERT_TRUE(chord);
        EXPECT_EQ(chord->symbol, "G7(b9,b13)");
        EXPECT_EQ(chord->name, "Dominant 7 Altered");
        EXPECT_EQ(labelsOf(*chord), (std::vector<std::string> { "R", "b9", "3", "b13", "b7" }));
        const std::vector<ChordAlternate> expected { { AlternateType::Suffix, "7(b9,#5)", "" },
            { AlternateType::Symbol, "", "Abm6/G" } };
        EXPECT_EQ(chord->alternates, expected);

        // Over another bass only the suffix alternate remains.
        const auto inverted = AnalyzeChord({ 59, 67, 68, 75, 77 });
        ASSERT_TRUE(inverted);
        EXPECT_EQ(inverted->symbol, "G7(b9,b13)/B");
        ASSERT_EQ(inverted->alternates.size(), 1u);
        EXPECT_EQ(inverted->alternates[0].suffix, "7(b9,#5)");

        const auto sharpNine = AnalyzeChord({ 60, 63, 64, 68, 70 });
        ASSERT_TRUE(sharpNine);
        EXPECT_EQ(sharpNine->symbol, "C7(#9,b13)");
        ASSERT_EQ(sharpNine->alternates.size(), 1u);
        EXPECT_EQ(sharpNine->alternates[0].suffix, "7(#9,#5)");
    }

    TEST(AnalyzeChord, SweepNeverComposesBrokenSuffixes)
    {
        std::size_t subsets = 0;
        ForEachOctaveSubset(0, 12, [&](std::span<const int> notes) {
            ++subsets;
            const auto chord = AnalyzeChord(notes);
            ASSERT_EQ(chord.has_value(), !notes.empty());
            if (!chord) {
                return;
            }
            SCOPED_TRACE(chord->symbol);
            EXPECT_EQ(chord->intervals.size(), notes.size());
            if (notes.size() >= 3 && notes.size() <= 6) {
                for (const std::string_view bad : brokenSymbolParts) {
                    EXPECT_EQ(chord->symbol.find(bad), std::string::npos);
                }
            }
        });
        EXPECT_EQ(subsets, 4096u);
    }

    TEST(IntervalKey, SortsAndJoins)
    {
        const int intervals[] = { 7, 0, 4 };
        EXPECT_EQ(IntervalKey(intervals), "0,4,7");
        EXPECT_EQ(IntervalKey({}), "");
    }

} // namespace
} // namespace orvane

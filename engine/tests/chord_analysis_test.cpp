#include "engine/chord_analysis.h"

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

    struct Case {
        std::vector<int> notes;
        const char* symbol;
        const char* name; // nullptr: not checked
        int root; // -1: not checked
        int bass;
        const char* inversion;
        std::vector<std::string> labels; // empty: not checked
    };

    TEST(AnalyzeChord, NamesChordsByTemplateAndRootRules)
    {
        const Case cases[] = {
            { { 60, 64, 67 }, "Cmaj", "Major", 0, 0, "Root position", { "R", "3", "5" } },
            { { 64, 67, 72 }, "Cmaj/E", nullptr, 0, 4, "1st inversion", {} },
            { { 55, 60, 64 }, "Cmaj/G", nullptr, 0, 7, "2nd inversion", {} },
            { { 50, 55, 59 }, "Gmaj/D", nullptr, 7, 2, "2nd inversion", {} },
            { { 64, 67, 71, 72 }, "Cmaj7/E", nullptr, -1, -1, "1st inversion", {} },
            { { 55, 59, 60, 64 }, "Cmaj7/G", nullptr, -1, -1, "2nd inversion", {} },
            { { 59, 60, 64, 67 }, "Cmaj7/B", nullptr, -1, -1, "3rd inversion", {} },
            { { 60, 64, 67, 71, 74 }, "Cmaj9", nullptr, -1, -1, nullptr, { "R", "9", "3", "5", "7" } },
            { { 60, 63, 67, 70, 74, 77 }, "Cm11", nullptr, -1, -1, nullptr,
                { "R", "9", "b3", "11", "5", "b7" } },
            // The same pitch classes, named from whichever root is lowest.
            { { 52, 59, 62, 65, 67 }, "Em7(b9)", nullptr, -1, -1, nullptr, {} },
            { { 55, 59, 62, 65, 64 }, "G13(no9)", nullptr, -1, -1, nullptr, {} },
            { { 60, 64, 67, 70, 73 }, "C7(b9)", nullptr, -1, -1, nullptr, {} },
            { { 60, 63, 64, 67, 70 }, "C7(#9)", nullptr, -1, -1, nullptr, { "R", "#9", "3", "5", "b7" } },
            { { 60, 65, 67, 70 }, "C7sus4", nullptr, -1, -1, nullptr, {} },
            { { 48, 55, 58 }, "C7(no3)", nullptr, -1, -1, nullptr, {} },
            { { 48, 55, 59, 62 }, "Cmaj9(no3)", nullptr, -1, -1, nullptr, {} },
            // Row "add9(no3)" always wins over "sus2".
            { { 48, 55, 62 }, "Cadd9(no3)", "Add 9 (no 3)", -1, -1, nullptr, { "R", "2", "5" } },
            { { 60, 67 }, "C5", "Power Chord", -1, -1, nullptr, {} },
            { { 53, 60 }, "F5", nullptr, -1, -1, nullptr, {} },
            // C6 and Am7 both match over E; the lower root pitch class wins.
            { { 64, 67, 69, 72 }, "C6/E", nullptr, 0, 4, "1st inversion", {} },
            { { 57, 60, 64, 67 }, "Am7", nullptr, 9, 9, "Root position", {} },
            { { 60, 63, 66, 69 }, "Cdim7", "Diminished 7th", -1, -1, nullptr, { "R", "b3", "#11", "13" } },
            // Ninth sorts second: C9 over D is a first inversion; over Bb a fourth.
            { { 50, 60, 64, 67, 70 }, "C9/D", nullptr, -1, -1, "1st inversion", {} },
            { { 58, 60, 64, 67, 74 }, "C9/A#", nullptr, 0, 10, "4th inversion", {} },
            { { 57, 60, 66 }, "Gbdim/A", nullptr, 6, 9, "1st inversion", {} },
            { { 60, 62, 66, 67, 70 }, "C7sus2(#11)", "Dominant 7 Sus 2", -1, -1, nullptr, {} },
            { { 61 }, "C#", "Single note", 1, 1, "Root position", { "R" } },
            { { 49, 61, 73 }, "C#", "Single note", 1, 1, "Root position", { "R" } },
            { { 60, 64 }, "C E", "Unclassified pitch set", 0, 0, "No reliable chord match", { "R", "3" } },
            { { 60, 61, 62 }, "C C# D", "Unclassified pitch set", -1, -1, nullptr, { "R", "b2", "2" } },
            // Unclassified labels count from the bass, listed in pitch-class order.
            { { 64, 73 }, "C# E", nullptr, 4, 4, nullptr, { "6", "R" } },
            { { 60, 64, 67, 69, 74 }, "C6/9", "Six Nine", -1, -1, nullptr, { "R", "9", "3", "5", "6" } },
        };
        for (const auto& row : cases) {
            SCOPED_TRACE(row.symbol);
            const auto chord = AnalyzeChord(std::span<const int>(row.notes));
            ASSERT_TRUE(chord.has_value());
            EXPECT_EQ(chord->symbol, row.symbol);
            if (row.name != nullptr) {
                EXPECT_EQ(chord->name, row.name);
            }
            if (row.root >= 0) {
                EXPECT_EQ(chord->root, row.root);
                EXPECT_EQ(chord->bass, row.bass);
            }
            if (row.inversion != nullptr) {
                EXPECT_EQ(chord->inversion, row.inversion);
            }
            if (!row.labels.empty()) {
                EXPECT_EQ(labelsOf(*chord), row.labels);
            }
        }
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
        for (unsigned mask = 0; mask < 4096; ++mask) {
            std::vector<int> notes;
            for (int i = 0; i < 12; ++i) {
                if (mask & (1u << i)) {
                    notes.push_back(60 + i);
                }
            }
            const auto chord = AnalyzeChord(std::span<const int>(notes));
            ASSERT_EQ(chord.has_value(), !notes.empty());
            if (!chord) {
                continue;
            }
            SCOPED_TRACE(chord->symbol);
            EXPECT_EQ(chord->intervals.size(), static_cast<std::size_t>(__builtin_popcount(mask)));
            if (notes.size() >= 3 && notes.size() <= 6) {
                for (const char* bad : { "sus27", "sus47", "aug7", ")(" }) {
                    EXPECT_EQ(chord->symbol.find(bad), std::string::npos);
                }
            }
        }
    }

    TEST(IntervalKey, SortsAndJoins)
    {
        const int intervals[] = { 7, 0, 4 };
        EXPECT_EQ(IntervalKey(intervals), "0,4,7");
        EXPECT_EQ(IntervalKey({}), "");
    }

} // namespace
} // namespace orvane

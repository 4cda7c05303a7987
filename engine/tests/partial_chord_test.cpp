/*
 * Pins down how a set of pitch classes that may match no plain chord is read as a base chord plus
 * bracketed extra notes. The first test feeds pitch classes straight to BestPartialChord and
 * compares suffix, name, root and, for some rows, the score. The others cover sets that give no
 * chord, and the way the result shows up in AnalyzeChord's symbol and interval labels.
 */
#include "engine/chord_analysis.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

    TEST(BestPartialChord, BuildsBaseSeventhAndOrderedExtensions)
    {
        const struct {
            std::vector<int> pitchClasses;
            int bass;
            const char* suffix;
            const char* name;
            int root;
            int score; // 0: not checked
        } cases[] = {
            { { 0, 2, 6, 7, 10 }, 0, "7sus2(#11)", "Dominant 7 Sus 2", 0, 188 },
            // The dominant shell wins although a fifth is present.
            { { 0, 2, 4, 6, 7, 10 }, 0, "7(9,#11,5)", "Dominant 7th", 0, 206 },
            { { 0, 4, 8, 11 }, 0, "maj7(#5)", "Major 7 Sharp 5", 0, 188 },
            { { 0, 3, 6, 11 }, 0, "dim(maj7)", "Diminished Major 7th", 0, 191 },
            { { 0, 3, 4, 7, 9 }, 0, "maj6(#9)", "Major 6th", 0, 0 },
            { { 0, 3, 6, 7, 9 }, 0, "m6(#11)", "Minor 6th", 0, 170 },
            { { 0, 4, 7, 10, 11 }, 0, "maj7(b7)", "Major 7th", 0, 0 },
            { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, 0, "maj7(#9,9,b9,#11,11,13,b13,b7)", "Major 7th", 0,
                167 },
            // An added eleventh inside a parenthesised suffix.
            { { 0, 3, 5, 7, 11 }, 0, "m(maj7,11)", "Minor Major 7th", 0, 0 },
        };
        for (const auto& row : cases) {
            SCOPED_TRACE(row.suffix);
            const auto chord = BestPartialChord(row.pitchClasses, row.bass);
            ASSERT_TRUE(chord.has_value());
            EXPECT_EQ(chord->suffix, row.suffix);
            EXPECT_EQ(chord->name, row.name);
            EXPECT_EQ(chord->root, row.root);
            // No note may be dropped: each pitch class given must come back as one interval,
            // whether it belongs to the base chord or to the brackets.
            EXPECT_EQ(chord->intervals.size(), row.pitchClasses.size());
            if (row.score != 0) {
                EXPECT_EQ(chord->score, row.score);
            }
        }
    }

    TEST(BestPartialChord, NoBaseTriadGivesNothing)
    {
        EXPECT_FALSE(BestPartialChord(std::vector<int> { 0, 4 }, 0).has_value());
        EXPECT_FALSE(BestPartialChord(std::vector<int> { 0, 1, 2 }, 0).has_value());
    }

    TEST(BestPartialChord, FeedsTheChordSymbolAndLabels)
    {
        const auto chord = AnalyzeChord({ 60, 64, 68, 71 });
        ASSERT_TRUE(chord);
        EXPECT_EQ(chord->symbol, "Cmaj7(#5)");
        ASSERT_EQ(chord->intervals.size(), 4u);
        // 68 - 60 = 8 semitones above the root, labelled as a raised fifth and not as b13.
        EXPECT_EQ(chord->intervals[2].label, "#5");

        // The bass bonus decides: the same notes over D read from D.
        const auto overD = AnalyzeChord({ 62, 72, 66, 67, 70 });
        ASSERT_TRUE(overD);
        // These notes are pitch classes 0, 2, 6, 7 and 10, the set that the first row of the table
        // reads as 7sus2(#11) over 0. Counted from D they are 0, 4, 5, 8 and 10, hence D7 with 11
        // and b13.
        EXPECT_EQ(overD->root, 2);
        EXPECT_EQ(overD->symbol, "D7(11,b13)");
        EXPECT_EQ(overD->inversion, "Root position");
    }

} // namespace
} // namespace orvane

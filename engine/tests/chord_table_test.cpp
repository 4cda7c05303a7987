/*
 * Walks each non-empty set of pitch classes with each bass it contains, checking the stored chord
 * against a fresh analysis, then checks that AnalyzeChord gives the same answer for real notes.
 */
#include "engine/chord_runtime.h"
#include "engine/chord_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace orvane {
namespace {

    // The compiled-in answers are the analysis itself, for every pair.
    TEST(ChordTable, EveryPairIsTheAnalysis)
    {
        int pairs = 0;
        for (unsigned set = 1; set < 4096; ++set) {
            for (int bass = 0; bass < 12; ++bass) {
                if ((set >> bass & 1u) == 0) {
                    continue;
                }
                const auto mask = static_cast<detail::PitchMask>(set);
                const detail::ComputedChord computed = detail::computeChord(mask, bass);
                ASSERT_EQ(detail::tableChord(mask, bass), detail::viewOf(computed))
                    << "set " << set << " bass " << bass << ": " << computed.symbol;
                // Ordinals follow this loop order without gaps: set 1 with bass 0 is 0, set 2 with
                // bass 1 is 1, set 3 takes 2 and 3.
                ASSERT_EQ(detail::pairOrdinal(mask, bass), static_cast<std::size_t>(pairs));
                ++pairs;
            }
        }
        // Each of the 12 basses is in half of the 4096 sets: 12 * 2048 = 24576.
        EXPECT_EQ(pairs, 24576);
    }

    TEST(ChordTable, AnalyzeChordReadsTheTable)
    {
        // The lowest note sets the bass: 52 % 12 = 4, an E.
        const std::array<int, 4> notes { 52, 60, 67, 71 };
        const auto chord = AnalyzeChord(notes);
        ASSERT_TRUE(chord);
        EXPECT_EQ(*chord, detail::viewOf(detail::computeChord(detail::maskOf({ 0, 4, 7, 11 }), 4)));
        EXPECT_EQ(chord->symbol, "Cmaj7/E");
    }

} // namespace
} // namespace orvane

/*
 * Checks the conversions between note names, pitch classes and MIDI note numbers, chiefly at their
 * edges: accidentals that cross the octave, input out of range and names that cannot be read.
 */
#include "engine/pitch.h"

#include <gtest/gtest.h>

#include <climits>

namespace orvane {
namespace {

    TEST(PitchClassForName, ReadsLetterAndEveryAccidental)
    {
        // Accidentals add or subtract one and the sum wraps into 0 to 11: Cb is -1, so 11, and
        // twelve flats on C come back to 0. An unreadable name also gives 0, so the result alone
        // cannot tell it from C.
        const struct {
            const char* name;
            int expected;
        } cases[] = {
            { "C", 0 },
            { "Cb", 11 },
            { "B#", 0 },
            { "E#", 5 },
            { "Fb", 4 },
            { "F##", 7 },
            { "Abb", 7 },
            { "Bb", 10 },
            { "", 0 },
            { "c", 0 },
            { "H", 0 },
            { "F\xe2\x99\xaf", 5 }, // a display sharp counts for nothing
            { "Cbbbbbbbbbbbb", 0 },
        };
        for (const auto& row : cases) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(PitchClassForName(row.name), row.expected);
        }
    }

    TEST(NameForLetterAndPitch, WritesUpToTwoAccidentalsElseSharpName)
    {
        // Letters count from C = 0. Letter 0 with pitch 3 would need three sharps, so it falls
        // back to D#. A letter outside 0 to 6 falls back too, while a pitch is first wrapped: 30
        // becomes 6, one below G.
        const struct {
            int letter;
            int pitchClass;
            const char* expected;
        } cases[] = {
            { 0, 11, "Cb" },
            { 6, 0, "B#" },
            { 0, 2, "C##" },
            { 1, 0, "Dbb" },
            { 0, 3, "D#" },
            { 0, 9, "A" },
            { -1, 11, "B" },
            { 7, 1, "C#" },
            { 3, -1, "B" },
            { 4, 30, "Gb" },
        };
        for (const auto& row : cases) {
            SCOPED_TRACE(std::to_string(row.letter) + "/" + std::to_string(row.pitchClass));
            EXPECT_EQ(NameForLetterAndPitch(row.letter, row.pitchClass), row.expected);
        }
    }

    TEST(NoteName, CountsOctavesFromCThreeAsMiddleC)
    {
        EXPECT_EQ(NoteName(60, Octave::With), "C3");
        EXPECT_EQ(NoteName(61, Octave::Without), "C#");
        EXPECT_EQ(NoteName(61, Octave::With), "C#3");
        EXPECT_EQ(NoteName(35, Octave::With), "B0");
        EXPECT_EQ(NoteName(24, Octave::With), "C0");
        // The octave is note / 12 - 2, but not below 0, so notes 0 and 24 share a name.
        EXPECT_EQ(NoteName(0, Octave::With), "C0");
        EXPECT_EQ(NoteName(127, Octave::With), "G8");
        EXPECT_EQ(NoteName(-1, Octave::Without), "B");
    }

} // namespace
} // namespace orvane

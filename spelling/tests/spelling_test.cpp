#include "spelling/spelling.h"

#include "engine/chord_analysis.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace orvane {
namespace {

    ChordResult chordOf(std::initializer_list<int> notes)
    {
        auto chord = AnalyzeChord(notes);
        EXPECT_TRUE(chord.has_value());
        return chord.value_or(ChordResult {});
    }

    TEST(Spelling, KeyAloneSpellsByScaleThenSignature)
    {
        struct Row {
            int pc;
            const char* key;
            const char* expected;
        };
        const Row rows[] = {
            { 6, "Bb", "Gb" }, // flat key, pitch outside the scale
            { 6, "D", "F#" }, { 1, "C", "C#" }, { 1, "F", "Db" },
            { 5, "C#", "E#" }, // the scale's own spelling wins over plain names
            { 11, "Gb", "Cb" }, { 13, "C", "C#" }, // reduced into 0-11
            { -1, "Db", "B" }, { -12, "Db", "C" }, { -2, "Db", "Bb" }, { 3, "", "D#" }, // Auto
            { 3, "Xyz", "D#" }, // unknown name: no key
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(row.pc) + " in " + row.key);
            EXPECT_EQ(spellPitchClass(row.pc, 60, row.key), row.expected);
        }
    }

    TEST(Spelling, ScaleLookupAndFit)
    {
        const std::vector<std::string> scale { "C", "D", "E", "F", "G", "A", "B" };
        EXPECT_EQ(ScaleNameForPitch(scale, 4), "E");
        EXPECT_EQ(ScaleNameForPitch(scale, 1), std::nullopt);
        EXPECT_EQ(ScaleNameForPitch(scale, 12), std::nullopt);
        EXPECT_EQ(ScaleNameForPitch({}, 0), std::nullopt);
        const std::vector<std::string> enharmonic { "B#", "C", "Dbb" };
        EXPECT_EQ(ScaleNameForPitch(enharmonic, 0), "B#");

        const ChordResult cMajor = chordOf({ 60, 64, 67 });
        const ChordResult abMajor = chordOf({ 56, 60, 63 });
        EXPECT_TRUE(chordFitsScale(&cMajor, scale));
        EXPECT_FALSE(chordFitsScale(&abMajor, scale));
        EXPECT_FALSE(chordFitsScale(&cMajor, {}));
        const ChordResult empty;
        EXPECT_TRUE(chordFitsScale(&empty, scale));
    }

    TEST(Spelling, IntervalLabelsAndLetterSteps)
    {
        ChordResult dominant;
        dominant.name = "Dominant 13th";
        ChordResult diminished;
        diminished.name = "Diminished";
        ChordResult diminishedSeventh;
        diminishedSeventh.name = "Diminished 7th";
        ChordResult diminishedMajorSeventh;
        diminishedMajorSeventh.name = "Diminished Major 7th";

        struct Row {
            const char* label;
            const ChordResult* chord;
            const char* shown;
            int steps;
        };
        const Row rows[] = {
            { "R", &dominant, "R", 0 },
            { "b2", &dominant, "b2", 1 },
            { "2", &dominant, "2", 1 },
            { "b9", &dominant, "b9", 1 },
            { "#9", &dominant, "#9", 1 },
            { "b3", &dominant, "b3", 2 },
            { "3", &dominant, "3", 2 },
            { "4", &dominant, "4", 3 },
            { "11", &dominant, "11", 3 },
            { "#11", &dominant, "#11", 3 },
            { "b5", &dominant, "b5", 4 },
            { "#5", &dominant, "#5", 4 },
            { "6", &dominant, "6", 5 },
            { "13", &dominant, "13", 5 },
            { "b13", &dominant, "b13", 5 },
            { "b7", &dominant, "b7", 6 },
            { "7", &dominant, "7", 6 },
            // Diminished chords write the tritone as a fifth and the sixth as a seventh.
            { "#11", &diminished, "b5", 4 },
            { "13", &diminished, "13", 5 },
            { "#11", &diminishedSeventh, "b5", 4 },
            { "13", &diminishedSeventh, "bb7", 6 },
            { "#11", &diminishedMajorSeventh, "b5", 4 },
            { "13", &diminishedMajorSeventh, "13", 5 },
            { "#11", nullptr, "#11", 3 },
            // Labels no chord carries still get a defined step.
            { "", &dominant, "", 0 },
            { "##", &dominant, "##", 0 },
            { "x3", &dominant, "x3", 0 },
            { "15", &dominant, "15", 0 },
            { "-3", &dominant, "-3", 0 },
            { "b9z", &dominant, "b9z", 1 },
            { "99999999999", &dominant, "99999999999", (INT_MAX - 1) % 7 },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(
                std::string(row.label) + " / " + (row.chord ? std::string(row.chord->name) : "no chord"));
            const ChordInterval interval { 0, row.label };
            EXPECT_EQ(intervalLabel(interval, row.chord), row.shown);
            EXPECT_EQ(degreeOffsetForInterval(interval, row.chord), row.steps);
        }
    }

    TEST(Spelling, FunctionalRoots)
    {
        struct Row {
            std::initializer_list<int> notes;
            const char* key;
            std::optional<std::string> expected;
        };
        const Row rows[] = {
            { { 62, 66, 69, 72 }, "C", "D" }, // D7 leads to G
            { { 61, 64, 67 }, "C", "C#" }, // C#dim leads to D
            { { 67, 70, 73 }, "G#m", "F##" }, // the letter below G#
            { { 66, 70, 73, 76 }, "C", std::nullopt }, // F#7 would lead to the diminished B
            { { 70, 73, 76 }, "C", std::nullopt }, // A#dim would lead to B, likewise
            { { 62, 67, 69, 72 }, "C", std::nullopt }, // D7sus4: no third, no function
            { { 50, 57, 60 }, "C", std::nullopt }, // D7(no3)
            { { 62, 66, 69 }, "C", std::nullopt }, // a plain major triad is no dominant
            { { 61, 64, 67, 70 }, "C", "C#" }, // C#dim7 leads to D too
        };
        for (const Row& row : rows) {
            const ChordResult chord = chordOf(row.notes);
            SCOPED_TRACE(std::string(chord.symbol) + " in " + row.key);
            EXPECT_EQ(functionalRootForChord(&chord, *OVKey::keyNamed(row.key)), row.expected);
        }
        EXPECT_EQ(functionalRootForChord(nullptr, *OVKey::keyNamed("C")), std::nullopt);
    }

    TEST(Spelling, CostCountsAccidentalsBeyondOne)
    {
        const ChordResult bbMajor = chordOf({ 58, 62, 65 });
        EXPECT_EQ(spellingCostForChord(&bbMajor, "A#"), 1); // C##
        EXPECT_EQ(spellingCostForChord(&bbMajor, "Bb"), 0);
        EXPECT_EQ(spellingCostForChord(&bbMajor, "Cbb"), 3); // Cbb, Ebb, Gbb: one double flat each
        EXPECT_EQ(spellingCostForChord(nullptr, "C"), 0);
    }

    TEST(Spelling, RootNames)
    {
        struct Row {
            std::initializer_list<int> notes;
            const char* key;
            const char* expected;
        };
        const Row rows[] = {
            { { 57, 60, 66 }, "C", "F#" }, // leading tone of G
            { { 57, 60, 66 }, "Bb", "F#" }, { { 57, 60, 66 }, "Gm", "F#" },
            { { 56, 60, 63 }, "C", "Ab" }, // borrowed from C minor
            { { 58, 61, 64 }, "B", "A#" }, { { 58, 61, 64 }, "Cb", "Bb" }, { { 67, 70, 73 }, "G#m", "F##" },
            { { 58, 62, 65 }, "E", "Bb" }, // A# would need C##
            { { 63, 67, 70 }, "B", "D#" }, // the scale's degree, though the chord leaves the scale
            { { 57, 60, 66 }, "", "Gb" }, // Auto keeps the analysis's spelling
            { { 57, 60, 66 }, "Nope", "Gb" }, // an unknown key spells as Auto does
            { { 61 }, "", "C#" }, { { 61, 62 }, "", "C#" }, // unclassified: the symbol's first note
        };
        for (const Row& row : rows) {
            const ChordResult chord = chordOf(row.notes);
            SCOPED_TRACE(std::string(chord.symbol) + " in " + row.key);
            EXPECT_EQ(rootNameForChord(&chord, row.key), row.expected);
        }
        EXPECT_EQ(rootNameForChord(nullptr, "C"), std::nullopt);

        // Without a symbol to read, Auto names the root by its key colour.
        ChordResult bare;
        bare.root = 3;
        EXPECT_EQ(rootNameForChord(&bare, ""), "Eb");
        bare.root = 2;
        bare.symbol = "x";
        EXPECT_EQ(rootNameForChord(&bare, ""), "D");
    }

    TEST(Spelling, ChordTonesFromTheRootLetter)
    {
        const ChordResult cDim7 = chordOf({ 60, 63, 66, 69 });
        EXPECT_EQ(spellPitchClassFromChord(9, &cDim7, "C"), "Bbb");
        EXPECT_EQ(spellPitchClassFromChord(6, &cDim7, "C"), "Gb");
        EXPECT_EQ(spellPitchClassFromChord(3, &cDim7, "B#"), "D#");
        EXPECT_EQ(spellPitchClassFromChord(1, &cDim7, "C"), std::nullopt);
        EXPECT_EQ(spellPitchClassFromChord(15, &cDim7, "C"), std::nullopt); // matched exactly, not modulo 12
        EXPECT_EQ(spellPitchClassFromChord(9, &cDim7, ""), std::nullopt);
        EXPECT_EQ(spellPitchClassFromChord(9, nullptr, "C"), std::nullopt);
    }

    TEST(Spelling, SoundingNotes)
    {
        struct Row {
            std::initializer_list<int> notes;
            const char* key;
            int pc;
            const char* expected;
        };
        const Row rows[] = {
            { { 60, 63, 67, 70 }, "", 3, "Eb" },
            { { 60, 63, 67, 70 }, "C", 10, "Bb" },
            { { 60, 63, 67, 70 }, "", 15, "Eb" }, // reduced into 0-11 first
            { { 61, 65, 66, 71 }, "D", 5, "E#" },
            { { 61, 65, 66, 71 }, "D", 11, "B" },
            { { 57, 60, 66 }, "Gm", 9, "A" },
            // A lone note: sharps in Auto, the key's spelling in a key.
            { { 61 }, "", 1, "C#" },
            { { 70 }, "", 10, "A#" },
            { { 70 }, "F", 10, "Bb" },
            // An unclassified set: in Auto flats follow the bass, in a key the key decides.
            { { 61, 62 }, "", 1, "Db" },
            { { 61, 62 }, "C", 1, "C#" },
            { { 61, 62 }, "Eb", 1, "Db" },
            // A non-empty name that no key carries falls back to the sharp names, not to Auto.
            { { 61, 62 }, "Zz", 1, "C#" },
            // A pitch class outside the chord falls back the same way.
            { { 60, 64, 67 }, "", 1, "C#" },
            { { 61, 65, 68 }, "", 2, "D" },
            { { 61, 65, 68 }, "", 3, "Eb" },
            { { 60, 64, 67 }, "F", 10, "Bb" },
        };
        for (const Row& row : rows) {
            const ChordResult chord = chordOf(row.notes);
            SCOPED_TRACE(std::string(chord.symbol) + " in '" + row.key + "' pc " + std::to_string(row.pc));
            EXPECT_EQ(spellPitchClass(row.pc, row.pc + 60, row.key, &chord), row.expected);
        }
        EXPECT_EQ(spellPitchClass(10, 70, "", nullptr), "A#");
        EXPECT_EQ(spellPitchClass(10, 70, "F", nullptr), "Bb");
    }

} // namespace
} // namespace orvane

#include "presentation/chord_presentation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace orvane {
namespace {

    PresentationInput inputOf(std::set<int> notes, std::optional<std::string> key = std::nullopt,
        Language language = Language::English, bool sustain = false)
    {
        return { std::move(notes), sustain, std::move(key), language, {} };
    }

    std::vector<std::string> chipTexts(const ChordPresentation& p)
    {
        std::vector<std::string> texts;
        for (const NoteChip& chip : p.chips)
            texts.push_back(chip.text + (chip.root ? "*" : ""));
        return texts;
    }

    TEST(ChordPresentation, ShowsTheChordAsTheViewsDrawIt)
    {
        const std::string nbsp = "\xC2\xA0";
        struct Case {
            const char* what;
            PresentationInput input;
            std::string symbol;
            std::string nameLine;
            std::vector<std::string> chips; // root chip marked *
            std::string intervalLine;
            std::string alternateLine;
        };
        const Case cases[] = {
            { "first inversion", inputOf({ 52, 60, 67 }), "Cmaj/E", "Major  1st inversion",
                { "E", "C*", "G" }, "3" + nbsp + "bass   R" + nbsp + "root   5" + nbsp + "tone", "" },
            { "in Chinese", inputOf({ 52, 60, 67 }, std::nullopt, Language::Chinese), "Cmaj/E",
                "大三和弦  第一转位", { "E", "C*", "G" }, // a major chord, not a major key
                "3" + nbsp + "低音   R" + nbsp + "根音   5" + nbsp + "音", "" },
            { "double sharp as a glyph", inputOf({ 67, 70, 73 }, "G#m"),
                "F\xF0\x9D\x84\xAA"
                "dim",
                "Diminished  Root position", { "F\xF0\x9D\x84\xAA*", "A#", "C#" },
                "R" + nbsp + "root   b3" + nbsp + "tone   b5" + nbsp + "tone", "" },
            { "alternates", inputOf({ 43, 59, 65, 68, 75 }), "G7(b9,b13)",
                "Dominant 7 Altered  Root position", { "G*", "B", "F", "Ab", "Eb" },
                "R" + nbsp + "root   3" + nbsp + "tone   b7" + nbsp + "tone   b9" + nbsp + "tone   b13" + nbsp
                    + "tone",
                "Alternate: G7(b9,#5)  \xC2\xB7  Abm6/G" },
            { "silence", inputOf({}), "", "", {}, "", "" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const ChordPresentation p = makeChordPresentation(c.input);
            EXPECT_EQ(p.sounding, !c.input.notes.empty());
            EXPECT_EQ(p.symbol, c.symbol);
            EXPECT_EQ(p.nameLine, c.nameLine);
            EXPECT_EQ(chipTexts(p), c.chips);
            EXPECT_EQ(p.intervalLine, c.intervalLine);
            EXPECT_EQ(p.alternateLine, c.alternateLine);
        }
    }

    PresentationInput namedInput(
        std::set<int> notes, const char* key, NamingPreferences naming, Language language = Language::English)
    {
        PresentationInput input
            = inputOf(std::move(notes), key[0] ? std::optional<std::string>(key) : std::nullopt, language);
        input.naming = naming;
        return input;
    }

    TEST(ChordPresentation, NoteNamesReachSymbolChipsAndAlternates)
    {
        struct Case {
            NoteNames names;
            std::set<int> notes;
            const char* key;
            std::string symbol;
            std::vector<std::string> chips;
            std::string alternateLine;
        };
        const Case cases[] = {
            { NoteNames::German, { 58, 62, 65, 68 }, "Bb", "B7", { "B*", "D", "F", "Ab" }, "" },
            { NoteNames::German, { 59, 62, 66, 69 }, "", "Hm7", { "H*", "D", "F#", "A" }, "" },
            { NoteNames::Solfege, { 58, 61, 65 }, "Bbm", "Sibm", { "Sib*", "Reb", "Fa" }, "" },
            { NoteNames::German, { 43, 59, 65, 68, 75 }, "", "G7(b9,b13)", { "G*", "H", "F", "Ab", "Eb" },
                "Alternate: G7(b9,#5)  \xC2\xB7  Abm6/G" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.symbol);
            NamingPreferences naming;
            naming.noteNames = c.names;
            const ChordPresentation p = makeChordPresentation(namedInput(c.notes, c.key, naming));
            EXPECT_EQ(p.symbol, c.symbol);
            EXPECT_EQ(chipTexts(p), c.chips);
            EXPECT_EQ(p.alternateLine, c.alternateLine);
        }
    }

    TEST(ChordPresentation, StyleNumeralsAndIntervalNamesReachTheLines)
    {
        struct Case {
            const char* what;
            std::set<int> notes;
            const char* key;
            NamingPreferences naming;
            Language language;
            std::string symbol;
            std::string nameLine;
            std::string numeral;
        };
        NamingPreferences jazz;
        jazz.symbolStyle = SymbolStyle::Jazz;
        NamingPreferences numerals;
        numerals.showNumerals = true;
        NamingPreferences intervals;
        intervals.intervalNames = true;
        const Case cases[] = {
            { "jazz", { 52, 60, 67, 71 }, "", jazz, Language::English, "CΔ7/E", "Major 7th  1st inversion",
                "" },
            { "numeral in C", { 55, 59, 62, 65 }, "C", numerals, Language::English, "G7",
                "Dominant 7th  Root position", "V7" },
            { "raised degree in A minor", { 56, 59, 62, 65 }, "Am", numerals, Language::English, "G#dim7",
                "Diminished 7th  Root position", "♯vii°7" },
            { "no numeral in Auto", { 55, 59, 62, 65 }, "", numerals, Language::English, "G7",
                "Dominant 7th  Root position", "" },
            { "interval", { 60, 64 }, "", intervals, Language::English, "C E", "Major 3rd", "" },
            { "interval in Chinese", { 60, 63 }, "", intervals, Language::Chinese, "C D#", "小三度", "" },
            { "Chinese chord name", { 55, 59, 62, 65 }, "", {}, Language::Chinese, "G7", "属七和弦  原位",
                "" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const ChordPresentation p
                = makeChordPresentation(namedInput(c.notes, c.key, c.naming, c.language));
            EXPECT_EQ(p.symbol, c.symbol);
            EXPECT_EQ(p.nameLine, c.nameLine);
            EXPECT_EQ(p.numeral, c.numeral);
        }
    }

    TEST(ChordPresentation, SplitNamesTheNotesBelowAndMarksTheMelody)
    {
        struct Case {
            const char* what;
            std::set<int> notes;
            int split;
            std::string symbol;
            std::vector<int> named;
            std::vector<int> melody;
        };
        const Case cases[] = {
            { "melody above", { 48, 52, 55, 74, 77 }, 60, "Cmaj", { 48, 52, 55 }, { 74, 77 } },
            { "nothing above", { 48, 52, 55 }, 60, "Cmaj", { 48, 52, 55 }, {} },
            { "nothing below", { 64, 67, 72 }, 60, "Cmaj/E", { 64, 67, 72 }, { 64, 67, 72 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            NamingPreferences naming;
            naming.splitNote = c.split;
            const ChordPresentation p = makeChordPresentation(namedInput(c.notes, "", naming));
            EXPECT_EQ(p.symbol, c.symbol);
            EXPECT_EQ(p.namedNotes, c.named);
            EXPECT_EQ(p.melody, c.melody);
            EXPECT_EQ(p.splitNote, c.split);
            ASSERT_EQ(p.chips.size(), c.notes.size());
            for (const NoteChip& chip : p.chips) {
                const bool melody = std::find(c.melody.begin(), c.melody.end(), chip.midi) != c.melody.end();
                EXPECT_EQ(chip.melody, melody) << chip.midi;
                EXPECT_EQ(p.keyState(chip.midi) == PianoKeyState::Melody, melody) << chip.midi;
            }
        }
        const ChordPresentation plain = makeChordPresentation(inputOf({ 48, 52, 55, 74 }));
        EXPECT_TRUE(plain.melody.empty());
        EXPECT_EQ(plain.symbol, "Cadd9"); // without the split the D is named
    }

    TEST(ChordPresentation, KeysPedalAndLabelFollowTheInput)
    {
        const ChordPresentation p
            = makeChordPresentation(inputOf({ 21, 52, 60, 67, 108 }, "C", Language::Chinese, true));
        EXPECT_TRUE(p.sustain);
        EXPECT_EQ(p.sustainLabel, "延音");
        EXPECT_EQ(p.keyName, "C");
        for (int midi = -1; midi <= 128; ++midi) {
            SCOPED_TRACE(midi);
            const bool down = midi == 21 || midi == 52 || midi == 60 || midi == 67 || midi == 108;
            const PianoKeyState expected = !down        ? PianoKeyState::Up
                : p.chord && midi % 12 == p.chord->root ? PianoKeyState::Root
                                                        : PianoKeyState::Down;
            EXPECT_EQ(p.keyState(midi), expected);
            EXPECT_EQ(p.sounds(midi), down);
        }
    }

    TEST(ChordPresentation, StaffCarriesLedgersAndAccidentalColumns)
    {
        // Four sharps within reach of each other in Auto take three columns,
        // placed outermost first so no two signs touch; C6 needs two ledger
        // lines above the treble staff
        // and C2 two below the bass staff (treble notes are listed first).
        struct Case {
            std::set<int> notes;
            std::vector<int> ledgers; // in drawing order
            std::vector<int> columns; // -1: no sign
        };
        const Case cases[] = {
            { { 61, 63, 66, 68 }, { 0, 0, 0, 0 }, { 0, 2, 1, 0 } },
            { { 36, 84 }, { 2, 2 }, { -1, -1 } },
            { { 60, 62, 64 }, { 1, 0, 0 }, { -1, -1, -1 } },
        };
        for (const Case& c : cases) {
            const ChordPresentation p = makeChordPresentation(inputOf(c.notes));
            std::vector<int> ledgers;
            std::vector<int> columns;
            for (const WrittenNote& note : p.staff.notes) {
                ledgers.push_back(note.ledgerLines);
                columns.push_back(note.accidental ? note.accidentalColumn : -1);
            }
            EXPECT_EQ(ledgers, c.ledgers);
            EXPECT_EQ(columns, c.columns);
        }
    }

    TEST(ChordPresenter, ComputesOnlyWhenTheInputChanges)
    {
        ChordPresenter presenter;
        EXPECT_EQ(presenter.computations(), 1u);
        struct Step {
            PresentationInput input;
            bool computed;
        };
        const Step steps[] = {
            { inputOf({}), false },
            { inputOf({ 60, 64, 67 }), true },
            { inputOf({ 60, 64, 67 }), false },
            { inputOf({ 60, 64, 67 }, "C"), true },
            { inputOf({ 60, 64, 67 }, "C", Language::Chinese), true },
            { inputOf({ 60, 64, 67 }, "C", Language::Chinese, true), true },
            { inputOf({ 60, 64, 67 }, "C", Language::Chinese, true), false },
        };
        std::size_t expected = 1;
        for (const Step& step : steps) {
            EXPECT_EQ(presenter.update(step.input), step.computed);
            expected += step.computed ? 1 : 0;
            EXPECT_EQ(presenter.computations(), expected);
            EXPECT_EQ(presenter.presentation().input, step.input);
        }
    }

} // namespace
} // namespace orvane

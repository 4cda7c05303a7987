#include "presentation/displayed_chord.h"
#include "presentation/history_model.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

    OVMIDIFileState state(uint64_t milliseconds, uint64_t bar, uint64_t beatThousandths,
        std::initializer_list<int> notes, bool sustain = false)
    {
        return { milliseconds * 2, milliseconds, bar, beatThousandths, OVNoteSet(notes), sustain };
    }

    TEST(DisplayedChord, SymbolAndNotesAsTheDisplayWritesThem)
    {
        struct Case {
            std::set<int> notes;
            const char* key;
            const char* symbol;
            const char* withNotes;
        };
        const Case cases[] = {
            { { 60, 64, 67, 71 }, "", "Cmaj7", "Cmaj7 — C E G B" },
            { { 63, 67, 70 }, "Eb", "Ebmaj", "Ebmaj — Eb G Bb" },
            { { 67, 70, 73 }, "G#m", "F𝄪dim", "F𝄪dim — F𝄪 A# C#" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.symbol);
            const auto chord = displayedChord(c.notes, c.key);
            ASSERT_TRUE(chord);
            EXPECT_EQ(ChordCopyText(*chord, ChordCopyDetail::Symbol), c.symbol);
            EXPECT_EQ(ChordCopyText(*chord, ChordCopyDetail::SymbolAndNotes), c.withNotes);
            EXPECT_EQ(chord->keyName, c.key);
        }
        EXPECT_FALSE(displayedChord({}, ""));
    }

    TEST(DisplayedChord, FollowsTheNamingPreferences)
    {
        struct Case {
            const char* what;
            std::set<int> notes;
            const char* key;
            NamingPreferences naming;
            const char* withNotes;
        };
        NamingPreferences german;
        german.noteNames = NoteNames::German;
        NamingPreferences jazz;
        jazz.symbolStyle = SymbolStyle::Jazz;
        NamingPreferences split;
        split.splitNote = 60;
        NamingPreferences theory;
        theory.harmony = Harmony::Theory;
        NamingPreferences theorySplit = theory;
        theorySplit.splitNote = 72;
        const Case cases[] = {
            { "theory", { 61, 65, 68 }, "C", theory, "Dbmaj \u2014 Db F Ab" },
            { "theory shell", { 60, 63, 70 }, "C", theory, "Cm7 \u2014 C Eb Bb" },
            { "theory split", { 53, 56, 61, 78 }, "C", theorySplit, "Dbmaj/F \u2014 F Ab Db F#" },
            { "german", { 58, 62, 65, 68 }, "Bb", german, "B7 — B D F Ab" },
            { "jazz", { 60, 64, 67, 71 }, "", jazz, "CΔ7 — C E G B" },
            { "split", { 48, 52, 55, 74 }, "", split, "Cmaj — C E G D" },
            { "defaults", { 58, 62, 65, 68 }, "Bb", {}, "Bb7 — Bb D F Ab" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto chord = displayedChord(c.notes, c.key, c.naming);
            ASSERT_TRUE(chord);
            EXPECT_EQ(ChordCopyText(*chord, ChordCopyDetail::SymbolAndNotes), c.withNotes);
        }
    }

    TEST(HistoryModel, LiveChordsNewestFirstOnceTheyStood)
    {
        HistoryModel model(1000);
        model.showLive(1000, { 60, 64, 67 }, "");
        model.showLive(1300, { 60, 64 }, ""); // landed for 50 ms only
        model.showLive(1350, { 57, 60, 64 }, "");
        model.showLive(1700, {}, "");
        model.showLive(2000, { 62, 65, 69 }, "");
        EXPECT_EQ(model.rows().size(), 2u);
        model.advance(2200);
        ASSERT_EQ(model.rows().size(), 3u);
        EXPECT_EQ(HistoryRowsText(model.rows()),
            "00:01.000\tDm\tD F A\n"
            "00:00.350\tAm\tA C E\n"
            "00:00.000\tCmaj\tC E G\n");
        model.clear(3000);
        EXPECT_TRUE(model.rows().empty());
    }

    TEST(HistoryModel, LastShownIsTheLastChordThatStood)
    {
        HistoryModel model;
        EXPECT_FALSE(model.lastShown(0));
        model.noteShown(0, displayedChord({ 60, 64 }, ""));
        EXPECT_EQ(model.lastShown(10)->symbol, "C E");
        model.noteShown(50, displayedChord({ 60, 64, 67 }, ""));
        model.noteShown(600, displayedChord({ 64, 67 }, "")); // lifting one finger after another
        model.noteShown(620, displayedChord({ 67 }, ""));
        model.noteShown(640, std::nullopt);
        EXPECT_EQ(model.lastShown(5000)->symbol, "Cmaj");
    }

    TEST(HistoryModel, FileListsEachChangeOfTheNotesAtItsBarAndBeat)
    {
        HistoryModel model;
        model.openFile("song.mid",
            {
                state(0, 1, 1000, { 60, 64, 67 }),
                state(500, 1, 2000, { 60, 64, 67 }, true), // the pedal alone: not listed
                state(1250, 1, 3500, { 62, 65, 69 }),
                state(2000, 2, 1000, {}),
                state(2500, 2, 2000, { 62, 65, 69 }),
            },
            "");
        ASSERT_TRUE(model.file());
        EXPECT_EQ(HistoryRowsText(model.rows()),
            "1:1\tCmaj\tC E G\n"
            "1:3.5\tDm\tD F A\n"
            "2:2\tDm\tD F A\n");
        EXPECT_EQ(model.stateOfRow(1), 2u);
        EXPECT_EQ(model.rowOfState(1), 0u);
        EXPECT_EQ(model.rowOfState(3), 1u);
        EXPECT_FALSE(model.stateOfRow(3));

        model.showFileState(2);
        ASSERT_TRUE(model.shownState());
        EXPECT_EQ(model.shownState()->notes, OVNoteSet({ 62, 65, 69 }));
        model.showFileState(9); // past the end: live notes again
        EXPECT_FALSE(model.shownState());

        model.respell("Bb");
        EXPECT_EQ(model.rows()[0].chord.keyName, "Bb");
        model.clear(0);
        EXPECT_FALSE(model.file());
    }

    TEST(HistoryModel, NeighboursNamingOneChordAreOneRowInTheKeyOfTheirTick)
    {
        HistoryModel model;
        // Ticks are twice the milliseconds; B major from tick 2000.
        model.setFileKeys({ { 2000, "B" } });
        model.openFile("song.mid",
            {
                state(0, 1, 1000, { 60, 63, 67 }),
                state(250, 1, 1500, { 48, 63, 67, 72 }), // C minor again, voiced otherwise
                state(500, 1, 2000, { 63, 66, 70 }),
                state(1000, 1, 3000, { 63, 66, 70 }, true), // the key changes under it
                state(1500, 1, 4000, {}),
            },
            "");
        EXPECT_EQ(HistoryRowsText(model.rows()),
            "1:1\tCm\tC Eb G\n"
            "1:2\tEbm\tEb Gb Bb\n"
            "1:3\tD#m\tD# F# A#\n");
        EXPECT_EQ(model.rowOfState(1), 0u);
        model.respell("G");
        EXPECT_EQ(model.rows()[1].chord.keyName, "G");
        EXPECT_EQ(model.rows()[2].chord.keyName, "B");
    }

    TEST(HistoryModel, PositionIsBarAndBeatOrTimeWithoutBars)
    {
        OVMIDIFileState smpte;
        smpte.timeMilliseconds = 83004;
        EXPECT_EQ(HistoryFilePosition(smpte), "01:23.004");
        EXPECT_EQ(HistoryFilePosition(state(0, 12, 4125, {})), "12:4.125");
        EXPECT_EQ(HistoryFilePosition(state(0, 3, 2050, {})), "3:2.05");
    }

} // namespace
} // namespace orvane

#include "spelling/staff_layout.h"

#include "engine/chord_analysis.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace orvane {
namespace {

    // The picture at its design size: view coordinates equal design units.
    const StaffLayout design = staffMetricsForRect(0, 0, 248, 200);

    TEST(StaffLayout, PictureIsFittedAndCentred)
    {
        EXPECT_DOUBLE_EQ(design.unitScale, 1);
        EXPECT_DOUBLE_EQ(design.gap, 11.5);
        EXPECT_DOUBLE_EQ(design.trebleTop, 25.5);
        EXPECT_DOUBLE_EQ(design.bassTop, 143.5);
        EXPECT_DOUBLE_EQ(design.noteX, 184);
        EXPECT_DOUBLE_EQ(design.secondX, 169.54);

        // Twice as wide as high: scaled by the height, centred across.
        const StaffLayout wide = staffMetricsForRect(10, 20, 200, 100);
        EXPECT_DOUBLE_EQ(wide.unitScale, 0.5);
        EXPECT_DOUBLE_EQ(wide.gap, 5.75);
        EXPECT_DOUBLE_EQ(wide.x0, 10 + (200 - 124) / 2.0);
        EXPECT_DOUBLE_EQ(wide.y0, 20);
        EXPECT_DOUBLE_EQ(wide.width, 124);
        EXPECT_DOUBLE_EQ(wide.height, 100);
        EXPECT_DOUBLE_EQ(wide.trebleTop, 20 + 12.75);
        EXPECT_DOUBLE_EQ(wide.bassTop, 20 + 71.75);
        EXPECT_DOUBLE_EQ(wide.noteX, wide.x0 + 92);
        EXPECT_DOUBLE_EQ(wide.secondX, wide.x0 + 84.77);

        // Tall: scaled by the width, centred down.
        const StaffLayout tall = staffMetricsForRect(0, 0, 124, 400);
        EXPECT_DOUBLE_EQ(tall.unitScale, 0.5);
        EXPECT_DOUBLE_EQ(tall.x0, 0);
        EXPECT_DOUBLE_EQ(tall.y0, 150);
    }

    TEST(StaffLayout, CleanPositionsByPlainLetter)
    {
        struct Row {
            int midi;
            bool treble;
            bool flats;
            double y;
        };
        const Row rows[] = {
            { 64, true, false, 71.5 }, // E4, bottom line
            { 77, true, false, 25.5 }, // F5, top line
            { 72, true, false, 42.75 }, // C5, third space
            { 70, true, false, 54.25 }, // A#4 on A's space
            { 70, true, true, 48.5 }, // Bb4 on B's line
            { 43, false, false, 189.5 }, // G2, bottom line
            { 57, false, false, 143.5 }, // A3, top line
            { 53, false, false, 155 }, // F3
            { -1, true, false, 71.5 + 5.75 * 38 }, // B below the lowest octave still has a place
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.midi);
            EXPECT_DOUBLE_EQ(
                staffYForMidiClean(row.midi, row.treble, row.treble ? 25.5 : 143.5, 11.5, row.flats), row.y);
        }
    }

    TEST(StaffLayout, DiatonicIndexFollowsTheWrittenLetter)
    {
        struct Row {
            int midi;
            const char* spelling;
            int index;
        };
        const Row rows[] = {
            { 64, "E", 30 },
            { 65, "E#", 30 },
            { 72, "C", 35 },
            { 71, "Cb", 35 }, // the written octave is above the sounding one
            { 60, "B#", 27 }, // and below it
            { 61, "C#", 28 },
            { 48, "C", 21 },
            { 60, "C", 28 },
            { 59, "B", 27 },
            { 43, "G", 18 },
            { 62, "C##", 28 },
            { 60, "Dbb", 29 },
            { 61, "", 28 }, // no spelling: the sharp letter
            { 61, "E", 28 }, // a spelling that does not sound as the note: plain letter
            { 61, "Eb", 29 }, // ... the flat letter when it holds a flat
            { 11, "B", -1 },
            { -1, "B", -8 },
            // Below note 0 the octave comes from truncating division, so the
            // plain-letter fallback and the written letter disagree by an octave.
            { -1, "", -1 },
            { -13, "B", -15 },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(row.midi) + " " + row.spelling);
            EXPECT_EQ(DiatonicIndexForSpelling(row.midi, row.spelling), row.index);
        }
        // Extreme notes have an answer too (and no overflow under the sanitizers).
        EXPECT_EQ(DiatonicIndexForSpelling(INT_MAX, "G"), 7 * (INT_MAX / 12 - 1) + 4);
        (void)DiatonicIndexForSpelling(INT_MIN, "Cb");
        (void)DiatonicIndexForSpelling(INT_MIN, "");
    }

    TEST(StaffLayout, LedgerLineCounts)
    {
        struct Row {
            int index;
            bool treble;
            std::optional<int> lines;
        };
        const Row rows[] = {
            { 29, true, std::nullopt },
            { 39, true, std::nullopt },
            { 28, true, 1 },
            { 27, true, 1 },
            { 26, true, 2 },
            { 40, true, 1 },
            { 42, true, 2 },
            { 17, false, std::nullopt },
            { 27, false, std::nullopt },
            { 16, false, 1 },
            { 14, false, 2 },
            { 28, false, 1 },
            { INT_MIN, true, static_cast<int>((30LL - INT_MIN) / 2) },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(row.index) + (row.treble ? " treble" : " bass"));
            EXPECT_EQ(LedgerLineCount(row.index, row.treble), row.lines);
        }
    }

    std::vector<double> xs(const StaffPlacement& placement)
    {
        std::vector<double> result;
        for (const PlacedNote& note : placement.notes)
            result.push_back(note.x);
        return result;
    }

    TEST(StaffLayout, SecondsAlternateColumns)
    {
        const auto chord = AnalyzeChord({ 60, 62, 64 });
        const StaffPlacement placed = layoutStaff(design, std::vector<int> { 64, 60, 62 }, "C", &*chord);
        ASSERT_EQ(placed.notes.size(), 3U);
        EXPECT_EQ(placed.notes[0].midi, 60);
        EXPECT_EQ(placed.notes[0].step, -2);
        EXPECT_DOUBLE_EQ(placed.notes[0].y, 71.5 + 11.5);
        EXPECT_EQ(xs(placed), (std::vector<double> { 184, 169.54, 184 }));
        EXPECT_TRUE(placed.accidentals.empty());
        EXPECT_TRUE(placed.keySignature.empty());
        ASSERT_EQ(placed.ledgerLines.size(), 1U); // C4's, in the note column
        EXPECT_DOUBLE_EQ(placed.ledgerLines[0].y, 83);
        EXPECT_DOUBLE_EQ(placed.ledgerLines[0].x, 184);

        // C C# D E F with sharps: C and C# share a line, so that staff's
        // heads take columns a head's width apart, each clear of any head a
        // step or less away.
        const StaffPlacement unison
            = layoutStaff(design, std::vector<int> { 60, 61, 62, 64, 65 }, "", nullptr);
        const double column = 1.05 * 1.42 * 1.14 * 11.5;
        EXPECT_EQ(
            xs(unison), (std::vector<double> { 184, 184 - column, 184 - 2 * column, 184, 184 - column }));
        // Both notes on one line show their own signs, natural included.
        ASSERT_EQ(unison.accidentals.size(), 2U);
        EXPECT_EQ(unison.accidentals[0].type, AccidentalType::Natural);
        EXPECT_EQ(unison.accidentals[1].type, AccidentalType::Sharp);
        // The bass staff of the same chord keeps the usual columns.
        const StaffPlacement both = layoutStaff(design, std::vector<int> { 48, 50, 60, 61 }, "", nullptr);
        EXPECT_EQ(xs(both), (std::vector<double> { 184, 184 - column, 184, 169.54 }));

        // A ledger line sits under the note it belongs to, in either column.
        const StaffPlacement high = layoutStaff(design, std::vector<int> { 81, 83 }, "C", nullptr);
        ASSERT_EQ(high.ledgerLines.size(), 2U);
        EXPECT_DOUBLE_EQ(high.ledgerLines[0].x, 184);
        EXPECT_DOUBLE_EQ(high.ledgerLines[1].x, 169.54);
        EXPECT_DOUBLE_EQ(high.ledgerLines[1].y, high.ledgerLines[0].y);
    }

    TEST(StaffLayout, StavesAndOrder)
    {
        // Treble records first, then bass, each by step; B3 and below on the bass staff.
        const StaffPlacement placed
            = layoutStaff(design, std::vector<int> { 36, 59, 60, 84, -3, 128 }, "C", nullptr);
        ASSERT_EQ(placed.notes.size(), 4U); // numbers outside 0-127 are no notes
        EXPECT_EQ(placed.notes[0].midi, 60);
        EXPECT_EQ(placed.notes[1].midi, 84);
        EXPECT_EQ(placed.notes[2].midi, 36);
        EXPECT_EQ(placed.notes[3].midi, 59);
        EXPECT_TRUE(placed.notes[1].treble);
        EXPECT_FALSE(placed.notes[3].treble);
        EXPECT_EQ(placed.notes[3].step, 9);
        // C4 one below, C6 two above, C2 two below, B3 none.
        EXPECT_EQ(placed.ledgerLines.size(), 5U);

        // B#3 written on the treble staff under C4; Cb4 on the bass staff over B3.
        const auto c = AnalyzeChord({ 60 });
        const StaffPlacement bSharp = layoutStaff(design, std::vector<int> { 60 }, "C#", &*c);
        ASSERT_EQ(bSharp.notes.size(), 1U);
        EXPECT_EQ(bSharp.notes[0].spelling, "B#");
        EXPECT_TRUE(bSharp.notes[0].treble);
        EXPECT_EQ(bSharp.notes[0].step, -3);
        EXPECT_EQ(bSharp.ledgerLines.size(), 1U);
        EXPECT_TRUE(bSharp.accidentals.empty());

        const auto b = AnalyzeChord({ 59 });
        const StaffPlacement cFlat = layoutStaff(design, std::vector<int> { 59 }, "Gb", &*b);
        EXPECT_EQ(cFlat.notes[0].spelling, "Cb");
        EXPECT_FALSE(cFlat.notes[0].treble);
        EXPECT_EQ(cFlat.notes[0].step, 10);
        ASSERT_EQ(cFlat.ledgerLines.size(), 1U);
        EXPECT_DOUBLE_EQ(cFlat.ledgerLines[0].y, 143.5 - 11.5);
    }

    TEST(StaffLayout, KeySignatureAndAccidentals)
    {
        const auto cSharp = AnalyzeChord({ 73 });
        const auto cNatural = AnalyzeChord({ 72 });
        const StaffPlacement inD = layoutStaff(design, std::vector<int> { 73 }, "D", &*cSharp);
        ASSERT_EQ(inD.keySignature.size(), 2U);
        EXPECT_EQ(inD.keySignature[0].type, AccidentalType::Sharp);
        EXPECT_EQ(inD.keySignature[0].treble, (StaffPoint { 48, 25.5 }));
        EXPECT_EQ(inD.keySignature[0].bass, (StaffPoint { 48, 155 }));
        EXPECT_DOUBLE_EQ(inD.keySignature[1].treble.x, 48 + 0.78 * 11.5);
        EXPECT_DOUBLE_EQ(inD.keySignature[1].treble.y, 42.75);
        EXPECT_TRUE(inD.accidentals.empty());

        const StaffPlacement naturalInD = layoutStaff(design, std::vector<int> { 72 }, "D", &*cNatural);
        ASSERT_EQ(naturalInD.accidentals.size(), 1U);
        EXPECT_EQ(naturalInD.accidentals[0].type, AccidentalType::Natural);
        EXPECT_EQ(
            naturalInD.accidentals[0].centre, (StaffPoint { 169.54 - 2.35 * 11.5, naturalInD.notes[0].y }));

        EXPECT_EQ(layoutStaff(design, std::vector<int> { 73 }, "", &*cSharp).accidentals.at(0).type,
            AccidentalType::Sharp);
        EXPECT_TRUE(layoutStaff(design, std::vector<int> { 72 }, "", &*cNatural).accidentals.empty());

        // Flat keys place their marks by flat letters: Bb's first flat on the middle line.
        const StaffPlacement inBb = layoutStaff(design, {}, "Bb", nullptr);
        ASSERT_EQ(inBb.keySignature.size(), 2U);
        EXPECT_EQ(inBb.keySignature[0].type, AccidentalType::Flat);
        EXPECT_DOUBLE_EQ(inBb.keySignature[0].treble.y, 48.5);
        EXPECT_TRUE(inBb.notes.empty());
        EXPECT_TRUE(layoutStaff(design, {}, "Nope", nullptr).keySignature.empty());
    }

    std::vector<int> columnsOf(const StaffPlacement& placement)
    {
        std::vector<int> columns;
        for (const PlacedAccidental& accidental : placement.accidentals)
            columns.push_back(accidental.column);
        return columns;
    }

    TEST(StaffLayout, AccidentalsStackInColumns)
    {
        // D# F# A# (no chord): each sign within 1.1 gaps of the one before
        // steps one column left, first come first placed.
        const StaffPlacement stacked = layoutStaff(design, std::vector<int> { 63, 66, 70 }, "", nullptr);
        EXPECT_EQ(columnsOf(stacked), (std::vector<int> { 0, 1, 2 }));
        EXPECT_DOUBLE_EQ(stacked.accidentals[1].centre.x, 169.54 - 2.35 * 11.5 - 1.05 * 11.5);

        // C# D# F# G#: first come, the last two sharps would share column 2;
        // placed outermost first, alternating top and bottom, none touches.
        const StaffPlacement placed
            = layoutStaff(design, std::vector<int> { 61, 63, 66, 68, 48 }, "", nullptr);
        ASSERT_EQ(placed.accidentals.size(), 4U);
        EXPECT_EQ(columnsOf(placed), (std::vector<int> { 0, 2, 1, 0 }));
        // Placed again, columns close up to the signs' own widths.
        const double sharpColumn = 2 * accidentalGlyph(AccidentalType::Sharp).halfWidth + 0.22;
        EXPECT_NEAR(placed.accidentals[1].centre.x, 169.54 - 2.35 * 11.5 - 2 * sharpColumn * 11.5, 1e-9);

        // Flats a fourth apart would merge into one stem in one column.
        const StaffPlacement flats = layoutStaff(design, std::vector<int> { 63, 68 }, "F", nullptr);
        ASSERT_EQ(flats.accidentals.size(), 2U);
        EXPECT_EQ(flats.accidentals[0].type, AccidentalType::Flat);
        EXPECT_EQ(columnsOf(flats), (std::vector<int> { 1, 0 }));
        // A fifth apart they stand clear of each other, as always.
        EXPECT_EQ(columnsOf(layoutStaff(design, std::vector<int> { 63, 70 }, "C", nullptr)),
            (std::vector<int> { 0, 0 }));

        // Signs on different staves never push each other aside.
        const StaffPlacement apart = layoutStaff(design, std::vector<int> { 59 + 2, 58 }, "", nullptr);
        ASSERT_EQ(apart.accidentals.size(), 2U);
        EXPECT_EQ(apart.accidentals[0].column, 0);
        EXPECT_EQ(apart.accidentals[1].column, 0);
    }

    // Dense, chromatic and extreme chords: every note keeps a head of its
    // own, every sign its own column, no staff more than four ledger lines
    // deep or outside its bounds, and the signs clear of the key signature.
    TEST(StaffLayout, EveryHeadAndSignStandsAlone)
    {
        struct Row {
            const char* what;
            std::vector<int> notes;
            const char* key;
            int trebleOctaves; // ottava of each staff, 0 for none
            int bassOctaves;
        };
        const Row rows[] = {
            { "C7(#9,b9,b13)", { 48, 52, 55, 58, 61, 63, 68 }, "C", 0, 0 },
            { "Db D D#", { 61, 62, 63 }, "", 0, 0 },
            { "Db D D# in C", { 61, 62, 63 }, "C", 0, 0 },
            { "chromatic fifth", { 60, 61, 62, 63, 64, 65, 66 }, "C", 0, 0 },
            { "ten in C#", { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69 }, "C#", 0, 0 },
            { "nine in Cb", { 60, 61, 62, 63, 64, 65, 66, 67, 68 }, "Cb", 0, 0 },
            { "twelve in Gb", { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 }, "Gb", 0, 0 },
            { "bass cluster in F#", { 36, 37, 38, 39, 40, 41, 42, 43 }, "F#", 0, 0 },
            { "A0 and C8", { 21, 108 }, "", 2, 1 },
            { "A0 with its octave", { 21, 33 }, "C", 0, 1 },
            { "four ledger lines each way", { 91, 93, 29, 31 }, "C", 0, 0 },
            { "fifth ledger line", { 95, 26 }, "C", 1, 1 },
            { "top cluster", { 104, 105, 106, 107, 108 }, "", 2, 0 },
        };
        const double gap = design.gap;
        const double headHeight = 1.14 * gap;
        const double headWidth = 1.42 * headHeight;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            const StaffPlacement placed = layoutStaff(design, row.notes, row.key, nullptr);
            ASSERT_EQ(placed.notes.size(), row.notes.size());
            int trebleOctaves = 0;
            int bassOctaves = 0;
            for (const OttavaLine& line : placed.ottavas)
                (line.treble ? trebleOctaves : bassOctaves) = line.octaves;
            EXPECT_EQ(trebleOctaves, row.trebleOctaves);
            EXPECT_EQ(bassOctaves, row.bassOctaves);

            for (std::size_t i = 0; i < placed.notes.size(); ++i) {
                const PlacedNote& a = placed.notes[i];
                const auto ledgers = LedgerLineCount(a.step + (a.treble ? 30 : 18), a.treble);
                EXPECT_LE(ledgers.value_or(0), 4) << a.midi;
                for (std::size_t j = i + 1; j < placed.notes.size(); ++j) {
                    const PlacedNote& b = placed.notes[j];
                    if (a.treble != b.treble || std::abs(a.step - b.step) > 1)
                        continue;
                    // Seconds sit a column apart; heads on one line or space a
                    // whole head apart.
                    const double apart = a.step == b.step ? headWidth : 184 - 169.54;
                    EXPECT_GE(std::abs(a.x - b.x), apart - 1e-9) << a.midi << " " << b.midi;
                }
            }

            double keyRight = -1e9;
            for (const PlacedKeyMark& mark : placed.keySignature)
                keyRight = std::max(keyRight, mark.treble.x + accidentalGlyph(mark.type).halfWidth * gap);
            for (std::size_t i = 0; i < placed.accidentals.size(); ++i) {
                const PlacedAccidental& a = placed.accidentals[i];
                const AccidentalGlyph ga = accidentalGlyph(a.type);
                EXPECT_GT(a.centre.x - ga.halfWidth * gap, keyRight);
                EXPECT_GT(a.centre.x - ga.halfWidth * gap, 44);
                for (std::size_t j = i + 1; j < placed.accidentals.size(); ++j) {
                    const PlacedAccidental& b = placed.accidentals[j];
                    const AccidentalGlyph gb = accidentalGlyph(b.type);
                    const bool overlapX
                        = std::abs(a.centre.x - b.centre.x) < (ga.halfWidth + gb.halfWidth) * gap;
                    const bool overlapY = a.centre.y + ga.inkTop * gap < b.centre.y + gb.inkBottom * gap
                        && b.centre.y + gb.inkTop * gap < a.centre.y + ga.inkBottom * gap;
                    EXPECT_FALSE(overlapX && overlapY) << i << " " << j;
                }
            }
        }
    }

    TEST(StaffLayout, BoundsBringTheOttavaSooner)
    {
        // G6 has four ledger lines: drawn where it sounds without bounds,
        // an octave lower when the band ends just above the staff.
        const std::vector<int> g6 { 91 };
        const StaffPlacement free = layoutStaff(design, g6, "C", nullptr);
        EXPECT_TRUE(free.ottavas.empty());
        EXPECT_EQ(free.notes[0].step, 16);
        const StaffPlacement bounded = layoutStaff(design, g6, "C", nullptr, { 25.5 - 3 * 11.5, 1e9 });
        ASSERT_EQ(bounded.ottavas.size(), 1U);
        EXPECT_EQ(bounded.ottavas[0].label(), "8va");
        EXPECT_EQ(bounded.notes[0].step, 9);
        EXPECT_GE(bounded.notes[0].y - 1.14 * 11.5 / 2, 25.5 - 3 * 11.5);
        EXPECT_GE(bounded.ottavas[0].y, 25.5 - 3 * 11.5);
        EXPECT_LT(bounded.ottavas[0].y, bounded.notes[0].y);

        // Below the bass staff the limit is four ledger lines, then 8vb and 15mb.
        const StaffPlacement low = layoutStaff(design, std::vector<int> { 21 }, "", nullptr);
        ASSERT_EQ(low.ottavas.size(), 1U);
        EXPECT_FALSE(low.ottavas[0].treble);
        EXPECT_EQ(low.ottavas[0].label(), "8vb");
        EXPECT_GT(low.ottavas[0].y, low.notes[0].y);
        EXPECT_EQ((OttavaLine { false, 2 }).label(), "15mb");
        EXPECT_EQ((OttavaLine { true, 2 }).label(), "15ma");
    }

} // namespace
} // namespace orvane

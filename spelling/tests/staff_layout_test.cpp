#include "spelling/staff_layout.h"

#include "engine/chord_analysis.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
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

    // Gaps of a whole-note head.
    constexpr double headWidthGaps = 1.42 * 1.14;

    TEST(StaffLayout, SecondsPutTheUpperNoteRight)
    {
        // C D E: a run of three alternates down from its top note, which
        // stands in the note column; C4's ledger line lies under it.
        const auto chord = AnalyzeChord({ 60, 62, 64 });
        const StaffPlacement placed = layoutStaff(design, std::vector<int> { 64, 60, 62 }, "C", &*chord);
        ASSERT_EQ(placed.notes.size(), 3U);
        EXPECT_EQ(placed.notes[0].midi, 60);
        EXPECT_EQ(placed.notes[0].step, -2);
        EXPECT_DOUBLE_EQ(placed.notes[0].y, 71.5 + 11.5);
        EXPECT_EQ(xs(placed), (std::vector<double> { 184, 169.54, 184 }));
        EXPECT_TRUE(placed.accidentals.empty());
        ASSERT_EQ(placed.ledgerLines.size(), 1U);
        EXPECT_DOUBLE_EQ(placed.ledgerLines[0].y, 83);
        EXPECT_DOUBLE_EQ(placed.ledgerLines[0].x, 184);

        // A second alone, or on top of a wider interval: upper note right.
        struct Row {
            std::vector<int> notes;
            std::vector<double> xs; // treble first, each staff upwards
        };
        const Row rows[] = {
            { { 62, 64 }, { 169.54, 184 } },
            { { 60, 64, 65 }, { 184, 169.54, 184 } },
            { { 64, 65, 69 }, { 169.54, 184, 184 } },
            { { 60, 62, 64, 65 }, { 169.54, 184, 169.54, 184 } },
            { { 48, 50, 52, 60 }, { 184, 184, 169.54, 184 } },
        };
        for (const Row& row : rows)
            EXPECT_EQ(xs(layoutStaff(design, row.notes, "C", nullptr)), row.xs) << row.notes.size();

        // A ledger line sits under the note it belongs to, in either column.
        const StaffPlacement high = layoutStaff(design, std::vector<int> { 81, 83 }, "C", nullptr);
        ASSERT_EQ(high.ledgerLines.size(), 2U);
        EXPECT_DOUBLE_EQ(high.ledgerLines[0].x, 169.54);
        EXPECT_DOUBLE_EQ(high.ledgerLines[1].x, 184);
        EXPECT_DOUBLE_EQ(high.ledgerLines[1].y, high.ledgerLines[0].y);
    }

    TEST(StaffLayout, HeadsOnOneLineTakeTheirOwnColumns)
    {
        // C C# D E F with sharps: from the top, each head takes the nearest
        // column clear of every head a step or less away. C# and C share a
        // line and show their own signs, natural included; the column left
        // of C# stands wide enough for C#'s sharp between the heads.
        const StaffPlacement unison
            = layoutStaff(design, std::vector<int> { 60, 61, 62, 64, 65 }, "", nullptr);
        const double column = 1.05 * headWidthGaps * 11.5;
        const double sharp = 2 * accidentalGlyph(AccidentalType::Sharp).halfWidth;
        const double wide = (headWidthGaps + 0.5 + sharp) * 11.5;
        EXPECT_EQ(
            xs(unison), (std::vector<double> { 184 - column - wide, 184 - column, 184, 184 - column, 184 }));
        ASSERT_EQ(unison.accidentals.size(), 2U);
        EXPECT_EQ(unison.accidentals[0].type, AccidentalType::Natural);
        EXPECT_EQ(unison.accidentals[1].type, AccidentalType::Sharp);
        // Each sign a quarter gap left of its own head.
        for (std::size_t i = 0; i < 2; ++i) {
            const PlacedAccidental& sign = unison.accidentals[i];
            const double right = sign.centre.x + accidentalGlyph(sign.type).halfWidth * 11.5;
            EXPECT_NEAR(unison.notes[i].x - headWidthGaps * 11.5 / 2 - right, 0.25 * 11.5, 1e-9);
        }
        // The bass staff of the same chord keeps the usual columns.
        const StaffPlacement both = layoutStaff(design, std::vector<int> { 48, 50, 60, 61 }, "", nullptr);
        EXPECT_EQ(xs(both), (std::vector<double> { 184 - wide, 184, 169.54, 184 }));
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
        // A quarter gap of paper between the sign and its head.
        const double natural = accidentalGlyph(AccidentalType::Natural).halfWidth;
        EXPECT_EQ(naturalInD.accidentals[0].centre,
            (StaffPoint { 184 - (headWidthGaps / 2 + 0.25 + natural) * 11.5, naturalInD.notes[0].y }));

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
        const double gap = 11.5;
        const double sharp = accidentalGlyph(AccidentalType::Sharp).halfWidth;
        const double firstColumn = 184 - (headWidthGaps / 2 + 0.25 + sharp) * gap;
        // D# F# A# (no chord): the outer signs first, beside their heads;
        // the middle one, which would touch both, one column left.
        const StaffPlacement stacked = layoutStaff(design, std::vector<int> { 63, 66, 70 }, "", nullptr);
        EXPECT_EQ(columnsOf(stacked), (std::vector<int> { 0, 1, 0 }));
        EXPECT_DOUBLE_EQ(stacked.accidentals[0].centre.x, firstColumn);
        EXPECT_NEAR(stacked.accidentals[1].centre.x, firstColumn - (2 * sharp + 0.22) * gap, 1e-9);

        // C# D# F# G#: outermost first, alternating top and bottom; the
        // seconds' heads push the signs beside them left of both columns.
        const StaffPlacement placed
            = layoutStaff(design, std::vector<int> { 61, 63, 66, 68, 48 }, "", nullptr);
        ASSERT_EQ(placed.accidentals.size(), 4U);
        EXPECT_EQ(columnsOf(placed), (std::vector<int> { 0, 2, 1, 0 }));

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

    // Reads a placed staff back as a pianist would: each head's line or
    // space through its staff's clef and ottava gives the pitch written; no
    // head or ledger line runs among the other staff's lines; every mark
    // stays inside the band; no sign touches a head, another sign or the
    // key signature; the upper note of a run of seconds stands right.
    void readsAsItSounds(const StaffLayout& metrics, const StaffPlacement& placed, const StaffBounds& band)
    {
        const double gap = metrics.gap;
        const double headHalfWidth = headWidthGaps * gap / 2;
        const double headHalfHeight = 1.14 * gap / 2;
        // Staves from the top: the ottava staff above, treble, bass, the one below.
        const auto rank
            = [](bool treble, int extra) { return extra == 0 ? (treble ? 1 : 2) : (extra > 0 ? 0 : 3); };
        std::array<double, 4> tops { 0, metrics.trebleTop, metrics.bassTop, 0 };
        std::array<bool, 4> drawn { false, true, true, false };
        for (const ExtraStaff& extra : placed.extraStaves) {
            tops[extra.treble ? 0 : 3] = extra.top;
            drawn[extra.treble ? 0 : 3] = true;
        }
        std::array<int, 4> octaves {};
        for (const OttavaLine& line : placed.ottavas)
            octaves[static_cast<std::size_t>(rank(line.treble, line.extra))] = line.octaves;
        std::array<double, 4> lowest { -1e300, -1e300, -1e300, -1e300 };
        std::array<double, 4> highest { 1e300, 1e300, 1e300, 1e300 };
        for (const PlacedNote& note : placed.notes) {
            const auto r = static_cast<std::size_t>(rank(note.treble, note.extra));
            ASSERT_TRUE(drawn[r]) << note.midi;
            const double bottom = tops[r] + 4 * gap;
            const int step = static_cast<int>(std::lround((bottom - note.y) / (gap / 2)));
            EXPECT_NEAR(bottom - step * gap / 2, note.y, 1e-6) << note.midi;
            const int written = step + (note.treble ? 30 : 18);
            const int sounding = written + (note.treble ? 7 : -7) * octaves[r];
            EXPECT_EQ(sounding, DiatonicIndexForSpelling(note.midi, note.spelling)) << note.midi;
            EXPECT_LE(LedgerLineCount(written, note.treble).value_or(0), 4) << note.midi;
            lowest[r] = std::max(lowest[r], note.y + headHalfHeight);
            highest[r] = std::min(highest[r], note.y - headHalfHeight);
            EXPECT_GE(note.y - headHalfHeight, band.top) << note.midi;
            EXPECT_LE(note.y + headHalfHeight, band.bottom) << note.midi;
        }
        for (std::size_t r = 0; r + 1 < 4; ++r)
            EXPECT_GE(highest[r + 1] - lowest[r], gap / 2) << r;
        for (const LedgerLine& line : placed.ledgerLines) {
            for (std::size_t r = 0; r < 4; ++r) {
                if (drawn[r]) {
                    EXPECT_FALSE(line.y > tops[r] - gap / 4 && line.y < tops[r] + 4 * gap + gap / 4)
                        << line.y;
                }
            }
            EXPECT_GE(line.y, band.top);
            EXPECT_LE(line.y, band.bottom);
        }
        for (const OttavaLine& line : placed.ottavas) {
            EXPECT_GE(line.y - 0.75 * gap, band.top) << line.label();
            EXPECT_LE(line.y + 0.75 * gap, band.bottom) << line.label();
            for (const PlacedNote& note : placed.notes)
                EXPECT_GE(std::abs(note.y - line.y), headHalfHeight + 0.45 * gap - 1e-9) << line.label();
        }
        EXPECT_GE(metrics.y0, band.top);
        EXPECT_LE(metrics.y0 + metrics.height, band.bottom);

        double keyRight = metrics.x0 + 44 * metrics.unitScale;
        for (const PlacedKeyMark& mark : placed.keySignature)
            keyRight = std::max(keyRight, mark.treble.x + accidentalGlyph(mark.type).halfWidth * gap);
        for (std::size_t i = 0; i < placed.accidentals.size(); ++i) {
            const PlacedAccidental& a = placed.accidentals[i];
            const AccidentalGlyph ga = accidentalGlyph(a.type);
            const double left = a.centre.x - ga.halfWidth * gap;
            const double right = a.centre.x + ga.halfWidth * gap;
            const double top = a.centre.y + ga.inkTop * gap;
            const double bottom = a.centre.y + ga.inkBottom * gap;
            EXPECT_GT(left, keyRight) << i;
            EXPECT_GE(top, band.top);
            EXPECT_LE(bottom, band.bottom);
            for (const PlacedNote& note : placed.notes) {
                const bool rows = top < note.y + headHalfHeight && note.y - headHalfHeight < bottom;
                const bool across = left < note.x + headHalfWidth && note.x - headHalfWidth < right;
                EXPECT_FALSE(rows && across) << "sign " << i << " on head " << note.midi;
            }
            for (std::size_t j = i + 1; j < placed.accidentals.size(); ++j) {
                const PlacedAccidental& b = placed.accidentals[j];
                const AccidentalGlyph gb = accidentalGlyph(b.type);
                const bool across = std::abs(a.centre.x - b.centre.x) < (ga.halfWidth + gb.halfWidth) * gap;
                const bool rows
                    = top < b.centre.y + gb.inkBottom * gap && b.centre.y + gb.inkTop * gap < bottom;
                EXPECT_FALSE(across && rows) << i << " " << j;
            }
        }
        // Notes are listed by staff, each upwards: a note a step below the
        // top of its run stands left of it.
        for (std::size_t i = 0; i + 1 < placed.notes.size(); ++i) {
            const PlacedNote& lower = placed.notes[i];
            const PlacedNote& upper = placed.notes[i + 1];
            const bool top = i + 2 >= placed.notes.size() || placed.notes[i + 2].treble != upper.treble
                || placed.notes[i + 2].step > upper.step + 1;
            if (upper.treble == lower.treble && upper.step == lower.step + 1 && top) {
                EXPECT_GT(upper.x, lower.x) << lower.midi << " " << upper.midi;
            }
        }
    }

    TEST(StaffLayout, HardChordsReadAsTheySoundInsideTheCard)
    {
        struct Row {
            std::vector<int> notes;
            const char* key;
        };
        const Row rows[] = {
            { { 21, 60, 64, 67, 108 }, "C" },
            { { 65, 69, 72, 101, 103 }, "" },
            { { 55, 62, 67, 71, 74, 98, 100 }, "G" },
            { { 22, 34, 46, 58, 62, 65 }, "F" },
            { { 21, 23 }, "" },
            { { 21, 22, 23, 24, 25, 26, 27, 28 }, "" },
            { { 28, 96 }, "" },
            { { 96, 113 }, "" },
            { { 24, 28, 31 }, "" },
            { { 36, 40, 43, 48, 52, 55, 60, 64, 67, 72 }, "C" },
            { { 21, 33, 45, 57, 60, 72, 84, 96, 108 }, "" },
            { { 21, 23, 24, 60, 62, 64, 105, 107, 108 }, "" },
            { { 60, 61, 62, 63, 64 }, "" },
            { { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 }, "" },
            { { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 }, "Gb" },
            { { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69 }, "C#" },
            { { 59, 62, 65, 68 }, "Cb" },
            { { 58, 61, 65, 67, 69 }, "A#m" },
            { { 36, 37, 38, 39, 40, 41, 42, 43 }, "F#" },
            { { 48, 52, 55, 58, 61, 63, 68 }, "C" },
            { { 40, 47, 52, 55, 59, 64, 71, 76, 79, 83, 88, 91 }, "Em" },
            { { 57, 59, 60, 62, 64, 65, 67, 69 }, "" },
            { { 84, 86, 88, 89, 91, 93, 95, 96 }, "" },
        };
        // The standard card (staff rectangle and band below the chips, the
        // top held everywhere) and a strip's panel.
        struct Place {
            double x, y, w, h;
            StaffBounds bounds;
        };
        const Place places[] = {
            { 120, 98, 268, 166, { 84, 273 } },
            { 8, 4, 134, 92, { 0, 100 } },
        };
        for (const Place& place : places) {
            for (const Row& row : rows) {
                SCOPED_TRACE(::testing::PrintToString(row.notes) + " in " + row.key);
                const WrittenStaff written = writeStaff(row.notes, row.key, nullptr);
                const StaffLayout metrics
                    = fitStaff(place.x, place.y, place.w, place.h, written, place.bounds);
                const StaffPlacement placed = placeStaff(metrics, written, place.bounds);
                ASSERT_EQ(placed.notes.size(), row.notes.size());
                readsAsItSounds(metrics, placed, place.bounds);
            }
        }
    }

    TEST(StaffLayout, RegisterDecidesTheStaff)
    {
        struct Row {
            std::vector<int> notes;
            std::vector<int> treble; // the notes written on the treble staff
            int trebleOctaves;
            int bassOctaves;
        };
        const Row rows[] = {
            // Both staves within four ledger lines: middle C and up in the treble.
            { { 48, 55, 60, 64, 84 }, { 60, 64, 84 }, 0, 0 },
            { { 57, 59, 62, 65 }, { 62, 65 }, 0, 0 },
            // An ottava that would take C4 E4 G4 into the bass staff's lines
            // gives way to a split where each staff's notes stay on it, with
            // the fewest ledger lines.
            { { 60, 64, 67, 96 }, { 67, 96 }, 1, 0 },
            { { 60, 64, 67, 108 }, { 108 }, 2, 0 },
            { { 57, 62, 67, 98, 100 }, { 67, 98, 100 }, 1, 0 },
            { { 21, 60, 64, 67 }, { 60, 64, 67 }, 0, 1 },
            { { 21, 33 }, {}, 0, 1 },
            { { 21, 108 }, { 108 }, 2, 1 },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::PrintToString(row.notes));
            const WrittenStaff written = writeStaff(row.notes, "C", nullptr);
            std::vector<int> treble;
            for (const WrittenNote& note : written.notes) {
                if (note.treble)
                    treble.push_back(note.midi);
            }
            EXPECT_EQ(treble, row.treble);
            EXPECT_EQ(written.trebleOctaves, row.trebleOctaves);
            EXPECT_EQ(written.bassOctaves, row.bassOctaves);
        }

        // A0 with C8 and notes between: two staves cannot hold them, so an
        // ottava staff above the treble (15ma) takes C8, and the bass staff
        // is written an octave higher.
        const WrittenStaff wide = writeStaff(std::vector<int> { 21, 60, 64, 67, 108 }, "C", nullptr);
        std::vector<int> extras;
        for (const WrittenNote& note : wide.notes)
            extras.push_back(note.extra);
        EXPECT_EQ(extras, (std::vector<int> { 1, 0, 0, 0, 0 }));
        const StaffPlacement placed = placeStaff(design, wide);
        ASSERT_EQ(placed.extraStaves.size(), 1U);
        EXPECT_TRUE(placed.extraStaves[0].treble);
        EXPECT_DOUBLE_EQ(placed.extraStaves[0].top, 25.5 - 118);
        std::vector<std::string> labels;
        for (const OttavaLine& line : placed.ottavas)
            labels.push_back(line.label());
        EXPECT_EQ(labels, (std::vector<std::string> { "15ma", "8vb" }));
    }

} // namespace
} // namespace orvane

/*
 * Pins down how chord symbols, note spellings and key names become displayed text and staff signs.
 * Most tests walk a table of inputs and expected results, using non-fatal expectations so that one
 * bad row does not hide the rest. The symbol test alone starts from MIDI numbers: it runs the
 * chord analysis first and passes that result on with a key name, so a change in the analysis can
 * fail it too. The tests share only two constant glyph strings and can run in any order.
 */
#include "spelling/chord_display.h"

#include "engine/chord_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

    // Kept as separate strings joined with +, because a hex escape takes in every hex digit after
    // it: written in one literal, the d of "dim" would become part of the last escape.
    const std::string doubleSharp = "\xF0\x9D\x84\xAA";
    const std::string doubleFlat = "\xF0\x9D\x84\xAB";

    TEST(ChordDisplay, SuffixSkipsRootAndSlashBass)
    {
        struct Row {
            const char* symbol;
            const char* suffix;
        };
        // The root's own accidental goes with the root, so "C#7sus2(#11)" loses "C#" but keeps the
        // later "#11". In "C6/9/E" only the last slash has an upper-case letter after it, so "/E"
        // goes and "6/9" stays.
        const Row rows[] = {
            { "Cmaj7/E", "maj7" }, { "C6/9", "6/9" }, // "/9" is no bass
            { "C6/9/E", "6/9" }, { "Gbdim/A", "dim" }, { "C9/A#", "9" }, { "Bbm7", "m7" },
            { "C#7sus2(#11)", "7sus2(#11)" }, { "C#", "" }, { "C", "" }, { "", "" },
            { "C E", " E" }, // not a chord symbol, cut all the same
            { "C/e", "/e" }, // only an upper-case letter starts a bass
            { "C/", "/" }, { "/A", "" }, // a slash ahead of the root leaves nothing
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.symbol);
            EXPECT_EQ(suffixForChordSymbol(row.symbol), row.suffix);
        }
    }

    TEST(ChordDisplay, DoubleAccidentalGlyphs)
    {
        struct Row {
            const char* spelling;
            std::string shown;
        };
        // A glyph replaces only a closing pair of equal signs; single or mixed signs stay as
        // typed. The first character is kept whatever it is, which is why "##" keeps one "#" in
        // front of the glyph.
        const Row rows[] = {
            { "F##", "F" + doubleSharp }, { "Bbb", "B" + doubleFlat }, { "F#", "F#" }, { "Bb", "Bb" },
            { "C#b", "C#b" }, { "", "" }, { "##", "#" + doubleSharp },
            { "\xC3\xA9##", "\xC3\xA9" + doubleSharp }, // a whole character before the glyph
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.spelling);
            EXPECT_EQ(DisplayNoteSpelling(row.spelling), row.shown);
        }
    }

    TEST(ChordDisplay, SymbolsSpelledForTheKey)
    {
        struct Row {
            std::vector<int> notes;
            const char* key;
            std::string shown;
        };
        // The same notes change name with the key: 58, 61, 64 is A#dim in B but Bbdim in Cb. In
        // Gbdim the third is a B double flat, which sounds as A, hence the bass shown for note 57
        // without a key. An unknown key name is not the same as an empty one: 61, 62 gives "C# D"
        // for "Zz" but "Db D" for "".
        const Row rows[] = {
            { { 57, 60, 66 }, "C", "F#dim/A" },
            { { 57, 60, 66 }, "Bb", "F#dim/A" },
            { { 57, 60, 66 }, "Gm", "F#dim/A" },
            // Auto keeps the analysis's root and writes the bass on the third's letter.
            { { 57, 60, 66 }, "", "Gbdim/B" + doubleFlat },
            { { 56, 60, 63 }, "C", "Abmaj" },
            { { 58, 61, 64 }, "B", "A#dim" },
            { { 58, 61, 64 }, "Cb", "Bbdim" },
            { { 67, 70, 73 }, "G#m", "F" + doubleSharp + "dim" },
            { { 48, 52, 55, 57, 62 }, "C", "C6/9" },
            { { 58, 60, 64, 67, 74 }, "", "C9/Bb" }, // the bass on the seventh's letter
            { { 61, 65, 66, 71 }, "D", "F#maj7sus4/C#" },
            { { 57, 61, 64 }, "Db", "B" + doubleFlat + "maj" }, // borrowed from Db minor
            { { 52, 57, 61 }, "Db", "B" + doubleFlat + "maj/Fb" },
            // Lone notes and unclassified sets list their spelled names, without glyphs.
            { { 70 }, "", "A#" },
            { { 70 }, "F", "Bb" },
            { { 60, 64 }, "", "C E" },
            { { 61, 62 }, "", "Db D" },
            { { 61, 62 }, "Zz", "C# D" },
        };
        for (const Row& row : rows) {
            // The result is dereferenced in the trace before anything is expected of it, so a new
            // row needs notes for which the analysis returns a chord.
            const auto chord = AnalyzeChord(std::span<const int>(row.notes));
            // Shows the analysis's own symbol, which helps tell a changed analysis from a changed
            // spelling.
            SCOPED_TRACE(std::string(chord->symbol) + " in '" + row.key + "'");
            EXPECT_EQ(displaySymbolForChord(&*chord, row.key), row.shown);
        }

        // No chord gives empty text, while a result with only its name and symbol filled in gives
        // that symbol back unchanged.
        EXPECT_EQ(displaySymbolForChord(nullptr, "C"), "");
        ChordResult bare;
        bare.name = "Single note";
        bare.symbol = "Q";
        EXPECT_EQ(displaySymbolForChord(&bare, ""), "Q"); // no intervals to spell
    }

    TEST(ChordDisplay, AccidentalsAgainstTheSignature)
    {
        struct Row {
            const char* spelling;
            const char* key; // "" for no key
            std::optional<AccidentalType> expected;
        };
        // The sign depends on what the signature already does to the letter. Ab major flattens B,
        // E, A and D, so a plain B or D there needs a natural, while F## in G# minor, where F is
        // already sharp, still needs its full double sharp.
        const Row rows[] = {
            { "F##", "G#m", AccidentalType::DoubleSharp },
            { "Bbb", "Ab", AccidentalType::DoubleFlat },
            { "B", "Ab", AccidentalType::Natural },
            { "D", "Ab", AccidentalType::Natural },
            { "A#", "Bb", AccidentalType::Sharp },
            { "C", "D", AccidentalType::Natural }, // the letter below the tonic wraps to the 7th degree
            { "C#", "D", std::nullopt },
            { "Fb", "Cb", std::nullopt },
            { "F", "Cb", AccidentalType::Natural },
            { "E", "", std::nullopt },
            { "E#", "", AccidentalType::Sharp },
            { "Ebb", "", AccidentalType::DoubleFlat },
            { "F###", "", std::nullopt }, // beyond a double accidental: no sign
            { "C#b", "", std::nullopt }, // the accidentals cancel out
            { "", "C", std::nullopt },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.spelling) + " in '" + row.key + "'");
            EXPECT_EQ(accidentalTypeForSpelling(row.spelling, OVKey::keyNamed(row.key)), row.expected);
        }
        // Every scale note of every key is given by its signature.
        for (const OVKey& key : OVKey::allKeys()) {
            // In Ab, for instance, the fourth degree Db must need no sign, whereas the plain D in
            // the table needs a natural. The degree and key are streamed into the message because
            // no trace names them here.
            for (const std::string& degree : key.scale())
                EXPECT_EQ(accidentalTypeForSpelling(degree, &key), std::nullopt)
                    << degree << " in " << key.name();
        }
    }

    TEST(ChordDisplay, KeySignatureMarks)
    {
        // Each mark holds its type, then a treble and a bass note number two octaves apart. The
        // numbers are those of the plain letter, so the F sharp of D major is 77 (F), not 78.
        EXPECT_EQ(keySignatureMarksForKey("D"),
            (std::vector<KeySignatureMark> {
                { AccidentalType::Sharp, 77, 53 }, { AccidentalType::Sharp, 72, 48 } }));
        // Vectors compare element by element, so the order F C G D A E B is checked as well as the
        // positions.
        const std::vector<KeySignatureMark> sevenSharps {
            { AccidentalType::Sharp, 77, 53 },
            { AccidentalType::Sharp, 72, 48 },
            { AccidentalType::Sharp, 79, 55 },
            { AccidentalType::Sharp, 74, 50 },
            { AccidentalType::Sharp, 69, 45 },
            { AccidentalType::Sharp, 76, 52 },
            { AccidentalType::Sharp, 71, 47 },
        };
        EXPECT_EQ(keySignatureMarksForKey("C#"), sevenSharps);
        EXPECT_EQ(keySignatureMarksForKey("A#m"), sevenSharps);
        // Flats run in the reverse letter order, B E A D G C F, and have positions of their own: B
        // sits at 71 in both lists, but F is at 65 here and 77 among the sharps.
        const std::vector<KeySignatureMark> sevenFlats {
            { AccidentalType::Flat, 71, 47 },
            { AccidentalType::Flat, 76, 52 },
            { AccidentalType::Flat, 69, 45 },
            { AccidentalType::Flat, 74, 50 },
            { AccidentalType::Flat, 67, 43 },
            { AccidentalType::Flat, 72, 48 },
            { AccidentalType::Flat, 65, 41 },
        };
        EXPECT_EQ(keySignatureMarksForKey("Cb"), sevenFlats);
        // A smaller signature is a prefix of the full one: F minor takes the first four flats, B E
        // A D.
        EXPECT_EQ(keySignatureMarksForKey("Fm"),
            std::vector<KeySignatureMark>(sevenFlats.begin(), sevenFlats.begin() + 4));
        // An unknown key name gives no marks, just like no key and the keys without sharps or
        // flats.
        for (const char* none : { "", "C", "Am", "Zz" })
            EXPECT_TRUE(keySignatureMarksForKey(none).empty()) << none;
    }

    TEST(ChordDisplay, AccidentalNames)
    {
        // The exact text matters: lower case, with a hyphen in the double forms.
        EXPECT_EQ(AccidentalTypeName(AccidentalType::DoubleFlat), "double-flat");
        EXPECT_EQ(AccidentalTypeName(AccidentalType::Flat), "flat");
        EXPECT_EQ(AccidentalTypeName(AccidentalType::Natural), "natural");
        EXPECT_EQ(AccidentalTypeName(AccidentalType::Sharp), "sharp");
        EXPECT_EQ(AccidentalTypeName(AccidentalType::DoubleSharp), "double-sharp");
    }

} // namespace
} // namespace orvane

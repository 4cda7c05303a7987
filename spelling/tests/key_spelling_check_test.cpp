// Every key's scale, diatonic and borrowed triads, and the leading-tone
// diminished triads below each degree, spelled as the key writes them. These
// are the same checks the program's built-in self-test makes.

#include "engine/chord_analysis.h"
#include "engine/pitch.h"
#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/keys.h"
#include "spelling/spelling.h"
#include "spelling/spelling_checks.h"
#include "spelling/staff_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvane {
namespace {

    std::string signatureLetters(int signature)
    {
        const std::string order = signature >= 0 ? "FCGDAEB" : "BEADGCF";
        return order.substr(0, static_cast<std::size_t>(std::abs(signature)));
    }

    TEST(KeySpelling, EveryKeySpellsItsScaleAndTriads)
    {
        for (const OVKey& key : OVKey::allKeys()) {
            SCOPED_TRACE(key.name());
            const std::vector<KeySignatureMark> marks = keySignatureMarksForKey(key.name());
            ASSERT_EQ(marks.size(), static_cast<std::size_t>(std::abs(key.signature())));
            const std::string letters = signatureLetters(key.signature());
            const Scale& scale = key.scale();
            for (int degree = 0; degree < 7; ++degree) {
                const std::string& s = scale[static_cast<std::size_t>(degree)];
                SCOPED_TRACE("degree " + std::to_string(degree) + " " + s);
                const bool inSignature = letters.find(s[0]) != std::string::npos;
                EXPECT_EQ(AccidentalCount(s), inSignature ? (key.signature() > 0 ? 1 : -1) : 0);
                EXPECT_FALSE(accidentalTypeForSpelling(s, &key).has_value());

                const auto triad = OVAnalyzeScaleTriad(scale, static_cast<unsigned>(degree));
                ASSERT_TRUE(triad.has_value());
                EXPECT_EQ(rootNameForChord(&*triad, key.name()), s);
                for (const int tone : { degree, (degree + 2) % 7, (degree + 4) % 7 }) {
                    const std::string& u = scale[static_cast<std::size_t>(tone)];
                    const int pc = PitchClassForName(u);
                    EXPECT_EQ(spellPitchClass(pc, pc + 60, key.name(), &*triad), u);
                }

                if (triad->name != "Diminished") {
                    const int below = PitchClassOf(PitchClassForName(s) - 1);
                    const auto diminished = AnalyzeChord({ below + 48, below + 51, below + 54 });
                    const auto name = rootNameForChord(&*diminished, key.name());
                    ASSERT_TRUE(name.has_value());
                    EXPECT_EQ(LetterIndexForName(*name), (LetterIndexForName(s) + 6) % 7);
                    EXPECT_EQ(PitchClassForName(*name), below);
                }
            }
            if (!key.minor()) {
                ASSERT_TRUE(key.borrowedScale().has_value());
                const Scale& borrowed = *key.borrowedScale();
                for (const unsigned degree : { 2U, 5U, 6U }) {
                    const auto triad = OVAnalyzeScaleTriad(borrowed, degree);
                    EXPECT_EQ(rootNameForChord(&*triad, key.name()), borrowed[degree])
                        << "borrowed degree " << degree;
                }
            }
        }
    }

    TEST(KeySpelling, DisplaySymbolsAndAccidentalsInKeys)
    {
        for (const KnownKeySymbol& row : KnownKeySymbols()) {
            SCOPED_TRACE(std::string(row.key) + " " + std::string(row.shown));
            const auto chord = AnalyzeChord(std::span<const int>(row.notes));
            EXPECT_EQ(displaySymbolForChord(&*chord, row.key), row.shown);
        }
        for (const KnownAccidental& row : KnownAccidentals()) {
            SCOPED_TRACE(std::string(row.spelling) + " in " + std::string(row.key));
            EXPECT_EQ(accidentalTypeForSpelling(row.spelling, OVKey::keyNamed(row.key)), row.expected);
        }
    }

    TEST(KeySpelling, AlteredDominantAlternates)
    {
        const auto chord = AnalyzeChord({ 55, 59, 63, 65, 68 });
        ASSERT_EQ(chord->symbol, "G7(b9,b13)");
        EXPECT_EQ(
            alternateSymbolsForChord(&*chord, ""), (std::vector<std::string> { "G7(b9,#5)", "Abm6/G" }));
    }

    TEST(KeySpelling, ChordTonesAndStaffPositions)
    {
        const auto minorSeventh = AnalyzeChord({ 60, 63, 67, 70 });
        for (const char* key : { "", "C" }) {
            SCOPED_TRACE(key);
            EXPECT_EQ(spellPitchClass(3, 63, key, &*minorSeventh), "Eb");
            EXPECT_EQ(spellPitchClass(10, 70, key, &*minorSeventh), "Bb");
        }

        const auto inD = AnalyzeChord({ 61, 65, 66, 71 });
        EXPECT_EQ(spellPitchClass(1, 61, "D", &*inD), "C#");
        EXPECT_EQ(spellPitchClass(5, 65, "D", &*inD), "E#");
        EXPECT_EQ(spellPitchClass(6, 66, "D", &*inD), "F#");
        EXPECT_EQ(spellPitchClass(11, 71, "D", &*inD), "B");
        EXPECT_TRUE(displaySymbolForChord(&*inD, "D").starts_with("F#"));

        EXPECT_EQ(DiatonicIndexForSpelling(65, "E#"), DiatonicIndexForSpelling(64, "E"));
        EXPECT_EQ(DiatonicIndexForSpelling(71, "Cb"), DiatonicIndexForSpelling(72, "C"));

        const auto single = AnalyzeChord({ 61 });
        EXPECT_EQ(spellPitchClass(1, 61, "", &*single), "C#");

        EXPECT_EQ(DiatonicIndexForSpelling(61, "C#"), 28);
        EXPECT_EQ(DiatonicIndexForSpelling(48, "C"), 21);
        EXPECT_EQ(NoteName(60, Octave::With), "C3");
        EXPECT_EQ(DiatonicIndexForSpelling(60, "C"), 28);
        EXPECT_EQ(DiatonicIndexForSpelling(59, "B"), 27);
        const int middleC = DiatonicIndexForSpelling(60, "C");
        EXPECT_TRUE(middleC < 29 || middleC > 39);
        const int b3 = DiatonicIndexForSpelling(59, "B");
        EXPECT_TRUE(b3 >= 17 && b3 <= 27);
        EXPECT_FALSE(LedgerLineCount(b3, false).has_value());

        struct LedgerRow {
            int midi;
            const char* spelling;
            bool treble;
            int lines;
        };
        const LedgerRow ledgers[] = {
            { 60, "C", true, 1 },
            { 81, "A", true, 1 },
            { 84, "C", true, 2 },
            { 40, "E", false, 1 },
            { 36, "C", false, 2 },
        };
        for (const LedgerRow& row : ledgers) {
            SCOPED_TRACE(std::to_string(row.midi) + row.spelling);
            EXPECT_EQ(
                LedgerLineCount(DiatonicIndexForSpelling(row.midi, row.spelling), row.treble), row.lines);
        }
        EXPECT_EQ(DiatonicIndexForSpelling(43, "G"), 18);
    }

} // namespace
} // namespace orvane

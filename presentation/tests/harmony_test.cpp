#include "presentation/harmony.h"

#include "engine/pitch.h"
#include "presentation/chord_presentation.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane {
namespace {

    struct Read {
        TheoryChord chord;
        std::string notes; // the sounding notes' spellings, lowest first
    };

    Read read(const char* key, std::vector<int> notes)
    {
        const std::optional<ChordResult> analysed = AnalyzeChord(std::set<int>(notes.begin(), notes.end()));
        EXPECT_TRUE(analysed);
        Read result { ReadTheoryChord(*analysed, notes, key), {} };
        for (const int midi : notes) {
            if (!result.notes.empty())
                result.notes += ' ';
            result.notes += result.chord.spelled[static_cast<std::size_t>(PitchClassOf(midi))];
        }
        return result;
    }

    ChordPresentation theory(const char* key, std::vector<int> notes, Language language = Language::English,
        bool intervals = false)
    {
        PresentationInput input;
        input.notes = std::set<int>(notes.begin(), notes.end());
        if (*key != '\0')
            input.keyName = key;
        input.language = language;
        input.naming.harmony = Harmony::Theory;
        input.naming.showNumerals = true;
        input.naming.intervalNames = intervals;
        return makeChordPresentation(input);
    }

    struct Case {
        const char* key;
        std::vector<int> notes;
        const char* symbol;
        const char* spelled;
        const char* inversion; // "" when the bass is named by "over"
        const char* over;
        const char* numeral;
    };

    void check(const Case& c)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.symbol);
        const Read r = read(c.key, c.notes);
        EXPECT_EQ(r.chord.symbol, c.symbol);
        EXPECT_EQ(r.notes, c.spelled);
        EXPECT_EQ(r.chord.inversion, c.inversion);
        EXPECT_EQ(r.chord.over, c.over);
        EXPECT_EQ(r.chord.numeral, c.numeral);
    }

    TEST(TheoryReading, InversionsCountChordTonesOnly)
    {
        const Case cases[] = {
            { "", { 52, 55, 58, 60, 62 }, "C9/E", "E G Bb C D", "1st inversion", "", "" },
            { "", { 55, 60, 64, 71, 74 }, "Cmaj9/G", "G C E B D", "2nd inversion", "", "" },
            { "", { 48, 50, 53, 57, 60, 64 }, "Dm9/C", "C D F A C E", "3rd inversion", "", "" },
            { "", { 52, 58, 60, 63, 67 }, "C7(#9)/E", "E Bb C D# G", "1st inversion", "", "" },
            { "", { 48, 58, 62, 65, 69, 76 }, "Bbmaj9#11/C", "C Bb D F A E", "", "C", "" },
            { "C", { 52, 60, 67 }, "Cmaj/E", "E C G", "1st inversion", "", "I6" },
            { "C", { 55, 60, 64 }, "Cmaj/G", "G C E", "2nd inversion", "", "I64" },
            { "C", { 55, 59, 62, 65 }, "G7", "G B D F", "Root position", "", "V7" },
            { "C", { 59, 62, 65, 67 }, "G7/B", "B D F G", "1st inversion", "", "V65" },
            { "C", { 50, 55, 59, 65 }, "G7/D", "D G B F", "2nd inversion", "", "V43" },
            { "C", { 53, 55, 59, 62 }, "G7/F", "F G B D", "3rd inversion", "", "V42" },
            { "C", { 53, 59, 62, 69 }, "Bm7b5/F", "F B D A", "2nd inversion", "", "vii\u00F843" },
            // A sixth chord off the tonic is the seventh chord on its sixth.
            { "C", { 53, 57, 60, 62 }, "Dm7/F", "F A C D", "1st inversion", "", "ii65" },
            { "Cm", { 53, 56, 60, 62 }, "Dm7b5/F", "F Ab C D", "1st inversion", "", "ii\u00F865" },
            { "C", { 60, 64, 67, 69 }, "C6", "C E G A", "Root position", "", "I" },
            { "", { 53, 57, 60, 62 }, "F6", "F A C D", "Root position", "", "" },
            { "C", { 59, 62, 65 }, "Bdim", "B D F", "Root position", "", "vii\u00B0" },
            { "C", { 53, 57, 60, 64 }, "Fmaj7", "F A C E", "Root position", "", "IVmaj7" },
            { "C", { 55, 59, 62, 65, 69 }, "G9", "G B D F A", "Root position", "", "V9" },
            { "C", { 62, 65, 69, 72, 76 }, "Dm9", "D F A C E", "Root position", "", "ii9" },
            { "C", { 48, 52, 55, 59, 62 }, "Cmaj9", "C E G B D", "Root position", "", "Imaj9" },
            { "C", { 50, 53, 57, 60, 64, 67 }, "Dm11", "D F A C E G", "Root position", "", "ii11" },
            { "C", { 55, 59, 62, 65, 69, 76 }, "G13", "G B D F A E", "Root position", "", "V13" },
            // Suspensions after the figure; a thirdless diatonic root takes the key's case.
            { "C", { 55, 60, 62 }, "Gsus4", "G C D", "Root position", "", "Vsus4" },
            { "C", { 55, 60, 62, 65 }, "G7sus4", "G C D F", "Root position", "", "V7sus4" },
            { "C", { 50, 55, 57 }, "Dsus4", "D G A", "Root position", "", "iisus4" },
            { "Am", { 52, 57, 59 }, "Esus4", "E A B", "Root position", "", "Vsus4" },
            { "C", { 55, 60, 65, 67 }, "Csus4/G", "G C F G", "2nd inversion", "", "I64" },
            // Over another bass than the tonic, the tonic's sixth chord is vi7.
            { "C", { 52, 55, 57, 60 }, "Am7/E", "E G A C", "2nd inversion", "", "vi43" },
            { "C", { 55, 57, 60, 64 }, "Am7/G", "G A C E", "3rd inversion", "", "vi42" },
        };
        for (const Case& c : cases)
            check(c);
    }

    TEST(TheoryReading, ShellsNameTheirSeventhChords)
    {
        const Case cases[] = {
            { "C", { 60, 64, 70 }, "C7", "C E Bb", "Root position", "", "V7/IV" },
            { "C", { 60, 63, 70 }, "Cm7", "C Eb Bb", "Root position", "", "i7" },
            { "C", { 60, 64, 71 }, "Cmaj7", "C E B", "Root position", "", "Imaj7" },
            { "C", { 60, 63, 71 }, "Cm(maj7)", "C Eb B", "Root position", "", "imaj7" },
            { "Bb", { 53, 57, 63 }, "F7", "F A Eb", "Root position", "", "V7" },
            { "", { 52, 60, 70 }, "C7/E", "E C Bb", "1st inversion", "", "" },
            { "C", { 50, 53, 60 }, "Dm7", "D F C", "Root position", "", "ii7" },
        };
        for (const Case& c : cases)
            check(c);
        // A seventh, ninth and eleventh over the bass without a third: the
        // eleventh chord on the bass, not a chord above it.
        check({ "C", { 43, 48, 50, 53, 57 }, "G11", "G C D F A", "Root position", "", "V11" });
        check({ "C", { 43, 53, 57, 60 }, "G11", "G F A C", "Root position", "", "V11" });
        // Root, fifth and seventh stay the analysis's chord without its third.
        check({ "C", { 55, 62, 65 }, "G7(no3)", "G D F", "Root position", "", "V7" });
    }

    TEST(TheoryReading, ChromaticChordsSpelledByFunction)
    {
        const Case cases[] = {
            // The Neapolitan, borrowed chords and their signs.
            { "C", { 61, 65, 68 }, "Dbmaj", "Db F Ab", "Root position", "", "\u266DII" },
            { "C", { 53, 56, 61 }, "Dbmaj/F", "F Ab Db", "1st inversion", "", "\u266DII6" },
            { "Am", { 50, 58, 62, 65 }, "Bbmaj/D", "D Bb D F", "1st inversion", "", "\u266DII6" },
            { "C", { 56, 60, 63, 66 }, "Ab7", "Ab C Eb Gb", "Root position", "", "\u266DVI7" },
            { "C", { 56, 60, 63 }, "Abmaj", "Ab C Eb", "Root position", "", "\u266DVI" },
            { "C", { 58, 62, 65 }, "Bbmaj", "Bb D F", "Root position", "", "\u266DVII" },
            { "C", { 51, 55, 58 }, "Ebmaj", "Eb G Bb", "Root position", "", "\u266DIII" },
            { "C", { 53, 56, 60 }, "Fm", "F Ab C", "Root position", "", "iv" },
            // Borrowed on a root of the key's own scale: the minor's letters.
            { "Db", { 54, 57, 61 }, "Gbm", "Gb Bbb Db", "Root position", "", "iv" },
            { "Db", { 51, 54, 57, 61 }, "Ebm7b5", "Eb Gb Bbb Db", "Root position", "", "ii\u00F87" },
            { "Gb", { 57, 61, 66 }, "Gbm/B\U0001D12B", "Bbb Db Gb", "1st inversion", "", "i6" },
            // Secondary dominants and leading-tone chords.
            { "C", { 50, 54, 57, 60 }, "D7", "D F# A C", "Root position", "", "V7/V" },
            { "C", { 54, 57, 60, 62 }, "D7/F#", "F# A C D", "1st inversion", "", "V65/V" },
            { "C", { 52, 56, 59, 62 }, "E7", "E G# B D", "Root position", "", "V7/vi" },
            { "C", { 57, 61, 64, 67 }, "A7", "A C# E G", "Root position", "", "V7/ii" },
            { "C", { 50, 54, 57 }, "Dmaj", "D F# A", "Root position", "", "V/V" },
            { "C", { 54, 57, 60, 63 }, "F#dim7", "F# A C Eb", "Root position", "", "vii\u00B07/V" },
            { "C", { 54, 57, 60, 64 }, "F#m7b5", "F# A C E", "Root position", "", "vii\u00F87/V" },
            { "C", { 61, 64, 67, 70 }, "C#dim7", "C# E G Bb", "Root position", "", "vii\u00B07/ii" },
            { "C", { 59, 62, 65, 68 }, "Bdim7", "B D F Ab", "Root position", "", "vii\u00B07" },
            { "Am", { 56, 59, 62, 65 }, "G#dim7", "G# B D F", "Root position", "", "vii\u00B07" },
            { "Am", { 51, 54, 57, 60 }, "D#dim7", "D# F# A C", "Root position", "", "vii\u00B07/V" },
            // A diminished seventh in any inversion keeps its leading tone.
            { "Am", { 59, 62, 65, 68 }, "G#dim7/B", "B D F G#", "1st inversion", "", "vii\u00B065" },
            { "Am", { 53, 56, 59, 62 }, "G#dim7/F", "F G# B D", "3rd inversion", "", "vii\u00B042" },
            { "Em", { 57, 60, 63, 66 }, "D#dim7/A", "A C D# F#", "2nd inversion", "", "vii\u00B043" },
            { "Cm", { 50, 53, 56, 59 }, "Bdim7/D", "D F Ab B", "1st inversion", "", "vii\u00B065" },
            { "Am", { 52, 56, 59, 62 }, "E7", "E G# B D", "Root position", "", "V7" },
            { "Am", { 55, 59, 62, 65 }, "G7", "G B D F", "Root position", "", "V7/III" },
            { "Am", { 57, 61, 64 }, "Amaj", "A C# E", "Root position", "", "I" },
            { "Am", { 57, 61, 64, 67 }, "A7", "A C# E G", "Root position", "", "V7/iv" },
            { "Am", { 48, 52, 55, 58 }, "C7", "C E G Bb", "Root position", "", "V7/VI" },
            { "Am", { 60, 64, 68 }, "Caug", "C E G#", "Root position", "", "III+" },
            { "Dm", { 61, 65, 69 }, "Faug/C#", "C# F A", "2nd inversion", "", "III+64" },
            { "Am", { 50, 53, 59 }, "Bdim/D", "D F B", "1st inversion", "", "ii\u00B06" },
            { "Am", { 52, 57, 60 }, "Am/E", "E A C", "2nd inversion", "", "i64" },
            // Augmented sixths.
            { "C", { 56, 60, 66 }, "Ab7(no5)", "Ab C F#", "Root position", "", "It+6" },
            { "C", { 56, 60, 62, 66 }, "Ab7(b5)", "Ab C D F#", "Root position", "", "Fr+6" },
            { "Am", { 53, 57, 63 }, "F7(no5)", "F A D#", "Root position", "", "It+6" },
            { "Am", { 53, 57, 59, 63 }, "F7(b5)", "F A B D#", "Root position", "", "Fr+6" },
            { "Am", { 53, 57, 60, 63 }, "F7", "F A C D#", "Root position", "", "Ger+6" },
            // Sharp and flat keys keep their own letters.
            { "Eb", { 53, 57, 60, 63 }, "F7", "F A C Eb", "Root position", "", "V7/V" },
            { "E", { 54, 58, 61, 64 }, "F#7", "F# A# C# E", "Root position", "", "V7/V" },
            { "F#", { 56, 60, 63, 66 }, "G#7", "G# B# D# F#", "Root position", "", "V7/V" },
            { "Db", { 62, 66, 69 }, "E\U0001D12Bmaj", "Ebb Gb Bbb", "Root position", "", "\u266DII" },
        };
        for (const Case& c : cases)
            check(c);
    }

    TEST(TheoryReading, NoDoubleAccidentalWithoutAFunctionThatNeedsIt)
    {
        // A cluster on C#: G is G, never F double-sharp.
        const Read cluster = read("C", { 61, 62, 63, 66, 67, 68 });
        EXPECT_EQ(cluster.notes.find("##"), std::string::npos) << cluster.notes;
        EXPECT_EQ(cluster.chord.spelled[7], "G");
        // The dominant of the dominant in C# major needs one: D# F## A# C#.
        EXPECT_EQ(read("C#", { 63, 67, 70, 73 }).notes, "D# F## A# C#");
        EXPECT_EQ(read("C#", { 63, 67, 70, 73 }).chord.numeral, "V7/V");
    }

    TEST(TheoryReading, UnclassifiedSetsFromTheBassUp)
    {
        const Read set = read("", { 52, 60, 61, 62 });
        EXPECT_FALSE(set.chord.classified);
        EXPECT_EQ(set.chord.symbol, "E C C# D");
        EXPECT_EQ(set.chord.inversion, "No reliable chord match");
        EXPECT_EQ(set.chord.numeral, "");
    }

    TEST(TheoryReading, IntervalsNamedFromSpelledNotes)
    {
        struct Row {
            const char* key;
            std::vector<int> notes;
            const char* english;
            const char* chinese;
        };
        const Row rows[] = {
            { "", { 60, 63 }, "Minor 3rd", "\u5C0F\u4E09\u5EA6" },
            { "C", { 53, 59 }, "Augmented 4th", "\u589E\u56DB\u5EA6" },
            { "C", { 59, 65 }, "Diminished 5th", "\u51CF\u4E94\u5EA6" },
            { "", { 60, 72 }, "Octave", "\u7EAF\u516B\u5EA6" },
            { "", { 48, 64 }, "Major 10th", "\u5927\u5341\u5EA6" },
            { "", { 48, 67 }, "Perfect 12th", "\u7EAF\u5341\u4E8C\u5EA6" },
            { "", { 60, 67 }, "Perfect 5th", "\u7EAF\u4E94\u5EA6" },
            { "", { 60, 65 }, "Perfect 4th", "\u7EAF\u56DB\u5EA6" },
            { "", { 60, 70 }, "Minor 7th", "\u5C0F\u4E03\u5EA6" },
            { "", { 60, 61 }, "Minor 2nd", "\u5C0F\u4E8C\u5EA6" },
            { "C", { 60, 66 }, "Augmented 4th", "\u589E\u56DB\u5EA6" },
            { "", { 48, 60, 63 }, "Minor 3rd", "\u5C0F\u4E09\u5EA6" },
            { "", { 48, 60, 72 }, "Perfect 15th", "\u7EAF\u5341\u4E94\u5EA6" },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.english);
            EXPECT_EQ(theory(row.key, row.notes, Language::English, true).nameLine, row.english);
            EXPECT_EQ(theory(row.key, row.notes, Language::Chinese, true).nameLine, row.chinese);
        }
        // Spelled for the name: C-Eb, not C-D#, and labelled as spelled.
        EXPECT_EQ(theory("", { 60, 63 }, Language::English, true).symbol, "C Eb");
        const struct {
            const char* key;
            std::vector<int> notes;
            const char* upper;
        } items[] = { { "", { 48, 56 }, "b6" }, { "C", { 53, 71 }, "#4" }, { "C", { 59, 65 }, "b5" },
            { "", { 60, 63 }, "b3" } };
        for (const auto& item : items) {
            const ChordPresentation p = theory(item.key, item.notes, Language::English, true);
            ASSERT_EQ(p.intervalItems.size(), 2u);
            EXPECT_EQ(p.intervalItems[1], std::string(item.upper) + "\u00A0tone") << item.upper;
        }
        EXPECT_EQ(SpelledIntervalName(60, "C", 63, "D#", Language::English), "Augmented 2nd");
        EXPECT_EQ(SpelledIntervalName(60, "C", 86, "D", Language::English), "Major 16th");
        EXPECT_EQ(SpelledIntervalName(60, "C", 64, "Fb", Language::English), "Diminished 4th");
        EXPECT_EQ(SpelledIntervalName(60, "C", 61, "C#", Language::English), "Augmented unison");
        EXPECT_EQ(SpelledIntervalName(60, "C", 66, "E##", Language::English), std::nullopt);
    }

    TEST(TheoryPresentation, LinesSpokenTextAndChipsFollowTheReading)
    {
        const ChordPresentation ninth = theory("", { 48, 58, 62, 65, 69, 76 });
        EXPECT_EQ(ninth.nameLine, ninth.name + "  over C");
        EXPECT_EQ(ninth.spoken, ninth.symbol + ", " + ninth.name + ", over C");
        const ChordPresentation zh = theory("", { 48, 58, 62, 65, 69, 76 }, Language::Chinese);
        EXPECT_EQ(zh.inversion, "\u4F4E\u97F3\u4E3A C");
        EXPECT_EQ(
            theory("", { 52, 55, 58, 60, 62 }, Language::Chinese).inversion, "\u7B2C\u4E00\u8F6C\u4F4D");

        const ChordPresentation neapolitan = theory("C", { 53, 56, 61 });
        EXPECT_EQ(neapolitan.symbol, "Dbmaj/F");
        EXPECT_EQ(neapolitan.numeral, "\u266DII6");
        std::vector<std::string> chips;
        for (const NoteChip& chip : neapolitan.chips)
            chips.push_back(chip.spelling);
        EXPECT_EQ(chips, (std::vector<std::string> { "F", "Ab", "Db" }));
        std::vector<std::string> staff;
        for (const WrittenNote& note : neapolitan.staff.notes)
            staff.push_back(note.spelling);
        EXPECT_EQ(staff, (std::vector<std::string> { "Db", "F", "Ab" })); // treble first

        // A shell's root is its root on the piano and the chips.
        const ChordPresentation shell = theory("C", { 60, 63, 70 });
        EXPECT_EQ(shell.symbol, "Cm7");
        EXPECT_EQ(shell.keyState(60), PianoKeyState::Root);
        EXPECT_EQ(shell.keyState(63), PianoKeyState::Down);
        EXPECT_EQ(shell.intervalItems.size(), 3u);
        EXPECT_EQ(shell.nameLine, "Minor 7th  Root position");
        EXPECT_EQ(theory("C", { 56, 60, 66 }, Language::Chinese).name,
            "\u610F\u5927\u5229\u589E\u516D\u548C\u5F26");
    }

    TEST(TheoryPresentation, StandardStaysTheAnalysis)
    {
        PresentationInput input;
        input.notes = { 52, 55, 58, 60, 62 };
        const ChordPresentation standard = makeChordPresentation(input);
        EXPECT_EQ(standard.inversion, "2nd inversion");
        input.naming.harmony = Harmony::Theory;
        const ChordPresentation taught = makeChordPresentation(input);
        EXPECT_EQ(taught.inversion, "1st inversion");
        // The analysis is the same record either way.
        EXPECT_EQ(standard.chord, taught.chord);
    }

} // namespace
} // namespace orvane

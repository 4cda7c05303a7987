#include "tools/chord_json.h"
#include "tools/chord_json_naming.h"
#include "tools/naming_options.h"

#include "spelling/keys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orvane {
namespace {

    using nlohmann::json;

    // Answers one batch line with the choices, then puts the plain ones back.
    json answerWith(const ChordNamingChoices& choices, std::string_view line)
    {
        SetChordNaming(choices);
        std::string out;
        const bool good = AnswerChordLine(line, out);
        SetChordNaming({});
        EXPECT_TRUE(good) << out;
        return json::parse(out);
    }

    ChordNamingChoices with(NamingPreferences preferences, Language language = Language::English)
    {
        return { preferences, language };
    }

    TEST(NamedChordJson, PlainChoicesWriteThePlainObject)
    {
        // The named path with the plain choices is the fast path, byte for byte.
        const std::vector<std::vector<int>> chords { { 60 }, { 60, 64 }, { 52, 60, 67 },
            { 55, 59, 63, 65, 68 }, { 48, 52, 55, 59, 62, 66 }, { 60, 61, 62 }, { 43, 59, 65, 68, 75 },
            { 48, 51, 54, 57 } };
        std::vector<std::string> keys { "" };
        for (const OVKey& key : OVKey::allKeys())
            keys.push_back(key.name());
        for (const std::string& key : keys) {
            for (const std::vector<int>& notes : chords) {
                SCOPED_TRACE(key + " " + std::to_string(notes.front()) + "+" + std::to_string(notes.size()));
                std::string plain;
                std::string named;
                AppendPlainChordJson(plain, notes, key);
                AppendNamedChordJson(named, notes, key, {});
                EXPECT_EQ(named, plain);
            }
        }
    }

    TEST(NamedChordJson, NoteNamesFollowTheChoice)
    {
        struct Row {
            NoteNames names;
            const char* line;
            const char* display;
            std::vector<std::string> spelled;
        };
        const Row rows[] = {
            { NoteNames::German, "Bb 58 62 65 68", "B7", { "B", "D", "F", "Ab" } },
            { NoteNames::German, "C 59 62 66 69", "Hm7", { "H", "D", "F#", "A" } },
            { NoteNames::German, "Bb 57 58 61 65", "Bm(maj7)/A", { "A", "B", "Db", "F" } },
            { NoteNames::German, "C# 60 64 67", "H#maj", { "H#", "D##", "F##" } },
            { NoteNames::Solfege, "- 61 65 68", "Rebmaj", { "Reb", "Fa", "Lab" } },
            { NoteNames::Solfege, "Bbm 58 61 65", "Sibm", { "Sib", "Reb", "Fa" } },
            { NoteNames::English, "Bb 58 62 65 68", "Bb7", { "Bb", "D", "F", "Ab" } },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.line);
            NamingPreferences preferences;
            preferences.noteNames = row.names;
            const json chord = answerWith(with(preferences), row.line);
            EXPECT_EQ(chord["display"], row.display);
            EXPECT_EQ(chord["spelled"], json(row.spelled));
        }
        // The analysis keys stay the engine's.
        NamingPreferences german;
        german.noteNames = NoteNames::German;
        EXPECT_EQ(answerWith(with(german), "Bb 58 62 65 68")["symbol"], "Bb7");
    }

    TEST(NamedChordJson, MiddleCMovesTheOctaveOfNoteNames)
    {
        struct Row {
            MiddleC middleC;
            const char* line;
            std::vector<int> notes; // as read: the spelled notes' count and the split
        };
        const Row rows[] = {
            { MiddleC::C3, "- C3 E3 G3", { 60, 64, 67 } },
            { MiddleC::C4, "- C4 E4 G4", { 60, 64, 67 } },
            { MiddleC::C5, "- C5 E5 G5", { 60, 64, 67 } },
            { MiddleC::C5, "- C0 60", { 0, 60 } }, // C0 is MIDI 0 with C5
            { MiddleC::C4, "- C-1 60", { 0, 60 } },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.line);
            NamingPreferences preferences;
            preferences.middleC = row.middleC;
            preferences.splitNote = 0; // every note is melody, so the object lists them
            const json chord = answerWith(with(preferences), row.line);
            EXPECT_EQ(chord["melody"], json(row.notes));
        }
    }

    TEST(NamedChordJson, SymbolStyleChangesOnlyTheShownSuffix)
    {
        struct Row {
            SymbolStyle style;
            const char* line;
            const char* display;
        };
        const Row rows[] = {
            { SymbolStyle::Short, "- 60 64 67", "C" },
            { SymbolStyle::Short, "- 52 60 67", "C/E" },
            { SymbolStyle::Short, "- 60 64 67 71", "Cmaj7" },
            { SymbolStyle::Jazz, "- 60 64 67 71", "CΔ7" },
            { SymbolStyle::Jazz, "- 60 63 67 71", "Cm(Δ7)" },
            { SymbolStyle::Jazz, "- 59 62 65 69", "Bø7" },
            { SymbolStyle::Jazz, "- 59 62 65 68", "B°7" },
            { SymbolStyle::Jazz, "- 59 62 65", "B°" },
            { SymbolStyle::Jazz, "- 60 64 68", "C+" },
            { SymbolStyle::Standard, "- 60 64 67 71", "Cmaj7" },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.line);
            NamingPreferences preferences;
            preferences.symbolStyle = row.style;
            const json chord = answerWith(with(preferences), row.line);
            EXPECT_EQ(chord["display"], row.display);
            EXPECT_EQ(chord["symbol"], answerWith({}, row.line)["symbol"]);
        }
    }

    TEST(NamedChordJson, NumeralsNeedAKey)
    {
        struct Row {
            const char* line;
            json numeral;
        };
        const Row rows[] = {
            { "C 55 59 62 65", "V7" }, { "C 50 53 57 60", "ii7" }, { "C 59 62 65 69", "viiø7" },
            { "C 52 59 64 67 71 72", "Imaj7" }, { "C 58 62 65", "♭VII" }, { "C 54 57 60", "♯iv°" },
            { "Am 52 56 59", "V" }, { "Am 56 59 62 65", "♯vii°7" }, { "Am 48 52 55", "III" },
            { "- 55 59 62 65", nullptr }, // Auto
            { "C 60", nullptr }, // a single note
            { "C 60 61", nullptr }, // an unclassified set
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.line);
            NamingPreferences preferences;
            preferences.showNumerals = true;
            EXPECT_EQ(answerWith(with(preferences), row.line)["numeral"], row.numeral);
            EXPECT_EQ(answerWith({}, row.line)["numeral"], nullptr);
        }
    }

    TEST(NamedChordJson, IntervalNamesNameTwoPitchClasses)
    {
        struct Row {
            const char* line;
            Language language;
            const char* nameLine;
        };
        const Row rows[] = {
            { "- 60 64", Language::English, "Major 3rd" },
            { "- 60 61", Language::English, "Minor 2nd" },
            { "- 60 66", Language::English, "Tritone" },
            { "- 64 72", Language::English, "Minor 6th" },
            { "- 60 71 83", Language::English, "Major 7th" },
            { "- 60 64", Language::Chinese, "大三度" },
            { "- 60 67", Language::English, "Power Chord  Root position" }, // a fifth is named already
            { "- 60 64 67", Language::English, "Major  Root position" },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.line);
            NamingPreferences preferences;
            preferences.intervalNames = true;
            const json chord = answerWith(with(preferences, row.language), row.line);
            EXPECT_EQ(chord["nameLine"], row.nameLine);
        }
        EXPECT_EQ(answerWith({}, "- 60 64")["nameLine"], "Unclassified pitch set  No reliable chord match");
    }

    TEST(NamedChordJson, SplitNamesTheNotesBelowIt)
    {
        struct Row {
            const char* line;
            int split;
            const char* symbol;
            std::vector<int> melody;
            std::vector<std::string> spelled;
        };
        const Row rows[] = {
            { "C 48 52 55 72", 60, "Cmaj", { 72 }, { "C", "E", "G", "C" } },
            { "C 48 52 55 71 74", 60, "Cmaj", { 71, 74 }, { "C", "E", "G", "B", "D" } },
            { "C 48 52 55", 60, "Cmaj", {}, { "C", "E", "G" } },
            { "C 64 67 72", 60, "Cmaj/E", { 64, 67, 72 }, { "E", "G", "C" } }, // nothing below: all named
            { "C 48 60", 60, "C", { 60 }, { "C", "C" } }, // the split note itself is melody
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.line);
            NamingPreferences preferences;
            preferences.splitNote = row.split;
            const json chord = answerWith(with(preferences), row.line);
            EXPECT_EQ(chord["symbol"], row.symbol);
            EXPECT_EQ(chord["melody"], json(row.melody));
            EXPECT_EQ(chord["spelled"], json(row.spelled));
        }
        EXPECT_FALSE(answerWith({}, "C 48 52 55 72").contains("melody"));
    }

    TEST(NamedChordJson, ChineseNameLine)
    {
        const json major = answerWith(with({}, Language::Chinese), "- 52 60 67");
        EXPECT_EQ(major["nameLine"], "大三和弦  第一转位");
        EXPECT_EQ(major["name"], "Major");
        EXPECT_EQ(answerWith(with({}, Language::Chinese), "- 60")["nameLine"], "单音  原位");
    }

    TEST(NamedChordJson, TheoryChangesTheShownKeysOnly)
    {
        NamingPreferences preferences;
        preferences.harmony = Harmony::Theory;
        preferences.showNumerals = true;
        struct Row {
            const char* line;
            const char* display;
            std::vector<std::string> spelled;
            const char* nameLine;
            const char* numeral; // "" for null
        };
        const Row rows[] = {
            { "- 52 55 58 60 62", "C9/E", { "E", "G", "Bb", "C", "D" }, "Dominant 9th  1st inversion", "" },
            { "C 60 64 70", "C7", { "C", "E", "Bb" }, "Dominant 7th  Root position", "V7/IV" },
            { "C 53 56 61", "Dbmaj/F", { "F", "Ab", "Db" }, "Major  1st inversion", "\u266DII6" },
            { "C 56 60 63 66", "Ab7", { "Ab", "C", "Eb", "Gb" }, "Dominant 7th  Root position", "\u266DVI7" },
            { "Am 53 57 59 63", "F7(b5)", { "F", "A", "B", "D#" }, "French augmented 6th  Root position",
                "Fr+6" },
            { "C 53 55 59 62", "G7/F", { "F", "G", "B", "D" }, "Dominant 7th  3rd inversion", "V42" },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.line);
            const json plain = answerWith({}, row.line);
            const json theory = answerWith(with(preferences), row.line);
            EXPECT_EQ(theory["display"], row.display);
            EXPECT_EQ(theory["spelled"], json(row.spelled));
            EXPECT_EQ(theory["nameLine"], row.nameLine);
            if (*row.numeral == '\0') {
                EXPECT_TRUE(theory["numeral"].is_null());
            } else {
                EXPECT_EQ(theory["numeral"], row.numeral);
            }
            // The engine's own keys stay as the analysis wrote them.
            for (const char* key :
                { "symbol", "name", "root", "bass", "inversion", "intervals", "alternates" }) {
                if (plain.contains(key)) {
                    EXPECT_EQ(theory[key], plain[key]) << key;
                }
            }
        }
        // With a split: the melody as always, and the chord of the notes below.
        preferences.splitNote = 72;
        const json split = answerWith(with(preferences), "C 53 56 61 77");
        EXPECT_EQ(split["display"], "Dbmaj/F");
        EXPECT_EQ(split["melody"], json(std::vector<int> { 77 }));
    }

    TEST(NamingOptions, TakesTheChoicesOutOfTheCommandLine)
    {
        std::vector<std::string> words { "orvane-chord", "--jsonl", "--names", "german", "--split", "C4",
            "--middle-c", "C4", "--style", "jazz", "--numerals", "--interval-names", "--lang", "zh",
            "--harmony", "theory" };
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        ChordNamingChoices choices;
        std::string error;
        const auto rest = TakeNamingOptions(static_cast<int>(argv.size()), argv.data(), &choices, &error);
        ASSERT_TRUE(rest) << error;
        ASSERT_EQ(rest->size(), 3U);
        EXPECT_STREQ((*rest)[1], "--jsonl");
        EXPECT_EQ((*rest)[2], nullptr);
        EXPECT_EQ(choices.preferences.noteNames, NoteNames::German);
        EXPECT_EQ(choices.preferences.middleC, MiddleC::C4);
        EXPECT_EQ(choices.preferences.splitNote, 60); // read in the numbering given after it
        EXPECT_EQ(choices.preferences.symbolStyle, SymbolStyle::Jazz);
        EXPECT_TRUE(choices.preferences.showNumerals);
        EXPECT_TRUE(choices.preferences.intervalNames);
        EXPECT_EQ(choices.language, Language::Chinese);
        EXPECT_EQ(choices.preferences.harmony, Harmony::Theory);

        const struct {
            std::vector<std::string> words;
            const char* error;
        } bad[] = {
            { { "x", "--names", "dutch" }, "--names takes english, german or solfege, not \"dutch\"" },
            { { "x", "--middle-c", "c4" }, "--middle-c takes C3, C4 or C5, not \"c4\"" },
            { { "x", "--style" }, "--style needs a value" },
            { { "x", "--split", "H3" }, "--split takes a note 0-127 or a name with octave, not \"H3\"" },
            { { "x", "--lang", "fr" }, "--lang takes en or zh, not \"fr\"" },
            { { "x", "--harmony", "jazz" }, "--harmony takes standard or theory, not \"jazz\"" },
        };
        for (auto row : bad) {
            SCOPED_TRACE(row.error);
            std::vector<char*> args;
            for (std::string& word : row.words)
                args.push_back(word.data());
            ChordNamingChoices ignored;
            std::string message;
            EXPECT_FALSE(TakeNamingOptions(static_cast<int>(args.size()), args.data(), &ignored, &message));
            EXPECT_EQ(message, row.error);
        }
    }

} // namespace
} // namespace orvane

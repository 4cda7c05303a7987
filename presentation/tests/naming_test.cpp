#include "presentation/naming.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane {
namespace {

    NamingPreferences numbering(MiddleC middleC, NoteNames names = NoteNames::English)
    {
        NamingPreferences preferences;
        preferences.noteNames = names;
        preferences.middleC = middleC;
        return preferences;
    }

    TEST(NamingPreferences, DefaultsAndCodes)
    {
        const NamingPreferences defaults;
        EXPECT_EQ(defaults.noteNames, NoteNames::English);
        EXPECT_EQ(defaults.middleC, MiddleC::C3);
        EXPECT_EQ(defaults.symbolStyle, SymbolStyle::Standard);
        EXPECT_FALSE(defaults.showNumerals);
        EXPECT_FALSE(defaults.intervalNames);
        EXPECT_FALSE(defaults.splitNote);

        for (NoteNames names : { NoteNames::English, NoteNames::German, NoteNames::Solfege })
            EXPECT_EQ(NoteNamesFromCode(NoteNamesCode(names)), names);
        for (MiddleC middleC : { MiddleC::C3, MiddleC::C4, MiddleC::C5 })
            EXPECT_EQ(MiddleCFromCode(MiddleCCode(middleC)), middleC);
        for (SymbolStyle style : { SymbolStyle::Standard, SymbolStyle::Short, SymbolStyle::Jazz })
            EXPECT_EQ(SymbolStyleFromCode(SymbolStyleCode(style)), style);
        EXPECT_EQ(NoteNamesCode(NoteNames::German), "german");
        EXPECT_EQ(MiddleCCode(MiddleC::C5), "C5");
        EXPECT_EQ(SymbolStyleCode(SymbolStyle::Jazz), "jazz");
        for (const char* garbled : { "", "German", "c4", "C6", "JAZZ", "english " }) {
            SCOPED_TRACE(garbled);
            EXPECT_FALSE(NoteNamesFromCode(garbled));
            EXPECT_FALSE(MiddleCFromCode(garbled));
            EXPECT_FALSE(SymbolStyleFromCode(garbled));
        }
    }

    TEST(NoteNamesPreference, NotesSymbolsListsAndKeys)
    {
        struct Case {
            const char* text;
            NoteNames names;
            const char* expected;
        };
        // Single note names (chips, spelled notes).
        const Case notes[] = {
            { "Bb", NoteNames::English, "Bb" },
            { "F𝄪", NoteNames::English, "F𝄪" },
            { "Bb", NoteNames::German, "B" },
            { "B♭", NoteNames::German, "B" },
            { "B", NoteNames::German, "H" },
            { "B#", NoteNames::German, "H#" },
            { "Bbb", NoteNames::German, "Hbb" },
            { "B𝄫", NoteNames::German, "H𝄫" },
            { "B𝄪", NoteNames::German, "H𝄪" },
            { "B##", NoteNames::German, "H##" },
            { "Bx", NoteNames::German, "Hx" },
            { "Bb4", NoteNames::German, "B4" },
            { "B3", NoteNames::German, "H3" },
            { "Eb", NoteNames::German, "Eb" },
            { "A#", NoteNames::German, "A#" },
            { "C#", NoteNames::Solfege, "Do#" },
            { "Bb", NoteNames::Solfege, "Sib" },
            { "G", NoteNames::Solfege, "Sol" },
            { "E♭", NoteNames::Solfege, "Mi♭" },
            { "F𝄪", NoteNames::Solfege, "Fa𝄪" },
            { "A3", NoteNames::Solfege, "La3" },
            { "", NoteNames::German, "" },
            { "—", NoteNames::Solfege, "—" },
            { "b", NoteNames::German, "b" },
        };
        for (const Case& c : notes) {
            SCOPED_TRACE(std::string(c.text) + " " + std::string(NoteNamesCode(c.names)));
            EXPECT_EQ(LocalNoteName(c.text, c.names), c.expected);
        }
        // And back, in English letters and ASCII signs.
        const Case english[] = {
            { "B", NoteNames::German, "Bb" },
            { "H", NoteNames::German, "B" },
            { "H𝄫", NoteNames::German, "Bbb" },
            { "Sol♯", NoteNames::Solfege, "G#" },
            { "Si♭", NoteNames::Solfege, "Bb" },
            { "Do", NoteNames::Solfege, "C" },
            { "F𝄪", NoteNames::English, "F##" },
            { "E♭", NoteNames::English, "Eb" },
        };
        for (const Case& c : english) {
            SCOPED_TRACE(std::string(c.text) + " " + std::string(NoteNamesCode(c.names)));
            EXPECT_EQ(EnglishNoteName(c.text, c.names), c.expected);
        }
        // Chord symbols, alternates and the note lists of single notes and
        // unclassified sets: root and slash bass only.
        const Case symbols[] = {
            { "Bbm6/A", NoteNames::English, "Bbm6/A" },
            { "Bb7", NoteNames::German, "B7" },
            { "Bbm6/A", NoteNames::German, "Bm6/A" },
            { "Bm7", NoteNames::German, "Hm7" },
            { "Gm/Bb", NoteNames::German, "Gm/B" },
            { "Cmaj7/B", NoteNames::German, "Cmaj7/H" },
            { "B𝄫maj", NoteNames::German, "H𝄫maj" },
            { "Bb E", NoteNames::German, "B E" },
            { "A# B", NoteNames::German, "A# H" },
            { "C7(b9,b13)", NoteNames::German, "C7(b9,b13)" },
            { "Bbm", NoteNames::Solfege, "Sibm" },
            { "Abm6/G", NoteNames::Solfege, "Labm6/Sol" },
            { "C6/9", NoteNames::Solfege, "Do6/9" },
            { "F𝄪dim", NoteNames::Solfege, "Fa𝄪dim" },
            { "C E", NoteNames::Solfege, "Do Mi" },
            { "C C# D", NoteNames::Solfege, "Do Do# Re" },
            { "", NoteNames::Solfege, "" },
        };
        for (const Case& c : symbols) {
            SCOPED_TRACE(std::string(c.text) + " " + std::string(NoteNamesCode(c.names)));
            EXPECT_EQ(PresentedChordSymbol(c.text, c.names, SymbolStyle::Standard), c.expected);
        }

        struct KeyCase {
            const char* key;
            NoteNames names;
            Language language;
            const char* expected;
        };
        const KeyCase keys[] = {
            { "Bb", NoteNames::English, Language::English, "B♭ major" },
            { "Bb", NoteNames::German, Language::English, "B major" },
            { "B", NoteNames::German, Language::English, "H major" },
            { "Bbm", NoteNames::German, Language::English, "B minor" },
            { "Bm", NoteNames::German, Language::Chinese, "H 小调" },
            { "Cb", NoteNames::German, Language::English, "C♭ major" },
            { "C#", NoteNames::Solfege, Language::English, "Do♯ major" },
            { "Eb", NoteNames::English, Language::Chinese, "E♭ 大调" },
        };
        for (const KeyCase& c : keys) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(KeyTitle(*OVKey::keyNamed(c.key), c.names, c.language), c.expected);
        }
    }

    TEST(MiddleCPreference, NumbersShownAndParsed)
    {
        struct Shown {
            int midi;
            NamingPreferences preferences;
            const char* expected;
        };
        const Shown shown[] = {
            { 60, {}, "C3" },
            { 60, numbering(MiddleC::C4), "C4" },
            { 60, numbering(MiddleC::C5), "C5" },
            { 69, numbering(MiddleC::C4), "A4" },
            { 127, numbering(MiddleC::C5), "G10" },
            // The clamp of 0-35 to the lowest number stays where it is.
            { 0, {}, "C0" },
            { 35, {}, "B0" },
            { 0, numbering(MiddleC::C4), "C1" },
            { 24, numbering(MiddleC::C5), "C2" },
            { 35, numbering(MiddleC::C5), "B2" },
            { 36, numbering(MiddleC::C5), "C3" },
            { 71, numbering(MiddleC::C4, NoteNames::German), "H4" },
            { 60, numbering(MiddleC::C4, NoteNames::Solfege), "Do4" },
            { 70, numbering(MiddleC::C3, NoteNames::German), "A#3" },
        };
        for (const Shown& c : shown) {
            SCOPED_TRACE(c.expected);
            EXPECT_EQ(NoteNameWithOctave(c.midi, c.preferences), c.expected);
        }
        EXPECT_EQ(OctaveNumber(-5, MiddleC::C5), 2);

        struct Parsed {
            const char* name;
            MiddleC middleC;
            std::optional<int> expected;
        };
        const Parsed parsed[] = {
            { "C3", MiddleC::C3, 60 },
            { "C4", MiddleC::C4, 60 },
            { "C5", MiddleC::C5, 60 },
            { "C4", MiddleC::C3, 72 },
            { "Bb4", MiddleC::C4, 70 },
            { "F#2", MiddleC::C3, 54 },
            { "C-2", MiddleC::C3, 0 },
            { "C-1", MiddleC::C4, 0 },
            { "C0", MiddleC::C5, 0 },
            { "G8", MiddleC::C3, 127 },
            { "G10", MiddleC::C5, 127 },
            { "G9", MiddleC::C3, std::nullopt },
            { "C-2", MiddleC::C4, std::nullopt },
            { "H3", MiddleC::C3, std::nullopt },
            { "C", MiddleC::C3, std::nullopt },
            { "C3x", MiddleC::C3, std::nullopt },
            { "C###3", MiddleC::C3, std::nullopt },
            { "", MiddleC::C3, std::nullopt },
        };
        for (const Parsed& c : parsed) {
            SCOPED_TRACE(std::string(c.name) + " " + std::string(MiddleCCode(c.middleC)));
            EXPECT_EQ(MidiNoteForName(c.name, c.middleC), c.expected);
        }
        // Above the clamp every shown name reads back as its own note.
        for (MiddleC middleC : { MiddleC::C3, MiddleC::C4, MiddleC::C5 }) {
            for (int midi = 36; midi <= 127; ++midi) {
                EXPECT_EQ(MidiNoteForName(NoteNameWithOctave(midi, numbering(middleC)), middleC), midi);
            }
        }
    }

    TEST(SymbolStylePreference, SuffixRulesInOrder)
    {
        struct Case {
            const char* symbol;
            SymbolStyle style;
            const char* expected;
        };
        const Case cases[] = {
            { "Cmaj", SymbolStyle::Standard, "Cmaj" },
            { "Cmaj7", SymbolStyle::Standard, "Cmaj7" },
            { "Cmaj", SymbolStyle::Short, "C" },
            { "Cmaj/E", SymbolStyle::Short, "C/E" },
            { "F#maj/A#", SymbolStyle::Short, "F#/A#" },
            { "Cmaj7", SymbolStyle::Short, "Cmaj7" },
            { "Cmaj(b9)", SymbolStyle::Short, "Cmaj(b9)" }, // "maj" inside a partial name
            { "Cdim", SymbolStyle::Short, "Cdim" },
            { "Cmaj", SymbolStyle::Jazz, "C" },
            { "Cmaj/E", SymbolStyle::Jazz, "C/E" },
            { "Cmaj7", SymbolStyle::Jazz, "CΔ7" },
            { "Cmaj9#11", SymbolStyle::Jazz, "CΔ9#11" },
            { "Cmaj7(#11)", SymbolStyle::Jazz, "CΔ7(#11)" },
            { "Cmaj7sus2", SymbolStyle::Jazz, "CΔ7sus2" },
            { "Cmaj6(#9)", SymbolStyle::Jazz, "CΔ6(#9)" },
            { "Cmaj(b9)", SymbolStyle::Jazz, "Cmaj(b9)" },
            { "Cm(maj7)", SymbolStyle::Jazz, "Cm(Δ7)" },
            { "Cm(maj7,11)", SymbolStyle::Jazz, "Cm(Δ7,11)" },
            { "Bm7b5", SymbolStyle::Jazz, "Bø7" },
            { "Bm7b5/F", SymbolStyle::Jazz, "Bø7/F" },
            { "Cm7b5(11)", SymbolStyle::Jazz, "Cø7(11)" },
            { "Cdim7", SymbolStyle::Jazz, "C°7" },
            { "Cdim", SymbolStyle::Jazz, "C°" },
            { "F𝄪dim", SymbolStyle::Jazz, "F𝄪°" },
            { "Gbdim/A", SymbolStyle::Jazz, "Gb°/A" },
            { "Cdim(maj7)", SymbolStyle::Jazz, "Cdim(maj7)" },
            { "Caug", SymbolStyle::Jazz, "C+" },
            { "Caug/E", SymbolStyle::Jazz, "C+/E" },
            { "Cm7", SymbolStyle::Jazz, "Cm7" },
            { "C6/9", SymbolStyle::Jazz, "C6/9" },
            { "C7(b9,b13)", SymbolStyle::Jazz, "C7(b9,b13)" },
            { "C E", SymbolStyle::Jazz, "C E" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.symbol) + " " + std::string(SymbolStyleCode(c.style)));
            EXPECT_EQ(PresentedChordSymbol(c.symbol, NoteNames::English, c.style), c.expected);
        }
        // Note names and style together.
        EXPECT_EQ(PresentedChordSymbol("Bbmaj7/D", NoteNames::German, SymbolStyle::Jazz), "BΔ7/D");
        EXPECT_EQ(PresentedChordSymbol("Bm7b5", NoteNames::German, SymbolStyle::Jazz), "Hø7");
        EXPECT_EQ(PresentedChordSymbol("Gmaj/B", NoteNames::Solfege, SymbolStyle::Short), "Sol/Si");
    }

    TEST(NumeralsPreference, DegreeInTheSelectedKey)
    {
        struct Case {
            const char* key;
            std::vector<int> notes;
            std::optional<std::string> expected;
        };
        const Case cases[] = {
            { "C", { 55, 59, 62, 65 }, "V7" },
            { "C", { 50, 53, 57, 60 }, "ii7" },
            { "C", { 59, 62, 65, 69 }, "viiø7" },
            { "C", { 52, 55, 59, 60 }, "Imaj7" },
            { "C", { 58, 62, 65 }, "♭VII" },
            { "C", { 54, 57, 60 }, "♯iv°" },
            { "C", { 60, 63, 64, 67, 70 }, "I7" },
            { "C", { 60, 64, 68 }, "I+" },
            { "C", { 67, 72, 74 }, "V" }, // sus4: neither third
            { "Am", { 52, 56, 59 }, "V" },
            { "Am", { 56, 59, 62, 65 }, "♯vii°7" },
            { "Am", { 48, 52, 55 }, "III" },
            { "Am", { 57, 60, 64 }, "i" },
            { "Am", { 54, 57, 60 }, "♯vi°" },
            { "Am", { 50, 54, 57 }, "IV" },
            { "Fm", { 48, 52, 55, 58 }, "V7" },
            { "Fm", { 52, 55, 58, 61 }, "♯vii°7" },
            { "G#m", { 55, 58, 61 }, "♯vii°" }, // root written F##
            { "Eb", { 58, 62, 65, 68 }, "V7" },
            { "Eb", { 60, 63, 67 }, "vi" },
            { "Eb", { 61, 65, 68 }, "♭VII" },
            { "Db", { 64, 68, 71 }, "♭III" }, // borrowed Fb
            { "", { 55, 59, 62, 65 }, std::nullopt },
            { "H", { 55, 59, 62, 65 }, std::nullopt },
            { "C", { 61 }, std::nullopt },
            { "C", { 60, 64 }, std::nullopt },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.notes.front()));
            const auto chord = AnalyzeChord(std::span<const int>(c.notes));
            EXPECT_EQ(DegreeNumeral(c.key, &*chord), c.expected);
        }
        EXPECT_EQ(DegreeNumeral("C", nullptr), std::nullopt);

        // Every key's own triads read as its diatonic numerals.
        const std::array<const char*, 7> major { "I", "ii", "iii", "IV", "V", "vi", "vii°" };
        const std::array<const char*, 7> minor { "i", "ii°", "III", "iv", "v", "VI", "VII" };
        for (const OVKey& key : OVKey::allKeys()) {
            for (unsigned degree = 0; degree < 7; ++degree) {
                SCOPED_TRACE(key.name() + " " + std::to_string(degree));
                const auto triad = OVAnalyzeScaleTriad(key.scale(), degree);
                EXPECT_EQ(DegreeNumeral(key.name(), &*triad), (key.minor() ? minor : major)[degree]);
            }
        }

        // Roots two semitones off their degree.
        const int ebMinor[] = { 3, 6, 10 };
        EXPECT_EQ(DegreeNumeral(*OVKey::keyNamed("C#"), "Eb", ebMinor), "♭♭iii");
        const int cSharpMajor[] = { 1, 5, 8 };
        EXPECT_EQ(DegreeNumeral(*OVKey::keyNamed("Gb"), "C#", cSharpMajor), "♯♯IV");
    }

    TEST(IntervalNamesPreference, TwoPitchClassesNamedByTheirInterval)
    {
        struct Case {
            std::vector<int> notes;
            bool intervalNames;
            Language language;
            const char* expected;
        };
        const Case cases[] = {
            { { 60, 61 }, true, Language::English, "Minor 2nd" },
            { { 60, 62 }, true, Language::English, "Major 2nd" },
            { { 60, 63 }, true, Language::English, "Minor 3rd" },
            { { 60, 64 }, true, Language::English, "Major 3rd" },
            { { 60, 66 }, true, Language::English, "Tritone" },
            { { 60, 68 }, true, Language::English, "Minor 6th" },
            { { 60, 69 }, true, Language::English, "Major 6th" },
            { { 60, 70 }, true, Language::English, "Minor 7th" },
            { { 60, 71 }, true, Language::English, "Major 7th" },
            { { 64, 72 }, true, Language::English, "Minor 6th" }, // from the bass up
            { { 48, 60, 76 }, true, Language::English, "Major 3rd" }, // doublings count once
            { { 60, 61 }, true, Language::Chinese, "小二度" },
            { { 60, 62 }, true, Language::Chinese, "大二度" },
            { { 60, 63 }, true, Language::Chinese, "小三度" },
            { { 60, 64 }, true, Language::Chinese, "大三度" },
            { { 60, 66 }, true, Language::Chinese, "三全音" },
            { { 60, 68 }, true, Language::Chinese, "小六度" },
            { { 60, 69 }, true, Language::Chinese, "大六度" },
            { { 60, 70 }, true, Language::Chinese, "小七度" },
            { { 60, 71 }, true, Language::Chinese, "大七度" },
            { { 60, 64 }, false, Language::English, "Unclassified pitch set  No reliable chord match" },
            { { 60, 67 }, true, Language::English, "Power Chord  Root position" },
            { { 60, 61, 62 }, true, Language::English, "Unclassified pitch set  No reliable chord match" },
            { { 60 }, true, Language::English, "Single note  Root position" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.notes.front()) + " " + std::to_string(c.notes.back()));
            const auto chord = AnalyzeChord(std::span<const int>(c.notes));
            NamingPreferences preferences;
            preferences.intervalNames = c.intervalNames;
            EXPECT_EQ(NameLine(&*chord, c.language, preferences), c.expected);
        }
        EXPECT_EQ(IntervalName(nullptr, Language::English), std::nullopt);
    }

    TEST(MelodySplitPreference, NotesBelowTheSplitAreNamed)
    {
        struct Case {
            std::set<int> notes;
            std::optional<int> split;
            std::set<int> named;
            std::set<int> melody;
        };
        const Case cases[] = {
            { { 48, 52, 55, 72 }, 60, { 48, 52, 55 }, { 72 } },
            { { 59, 60 }, 60, { 59 }, { 60 } },
            { { 48, 52 }, 60, { 48, 52 }, {} },
            { { 60, 64, 67 }, 60, { 60, 64, 67 }, { 60, 64, 67 } }, // nothing below: all named
            { { 72, 76 }, 60, { 72, 76 }, { 72, 76 } },
            { { 48, 72 }, std::nullopt, { 48, 72 }, {} },
            { {}, 60, {}, {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.split ? std::to_string(*c.split) : "off");
            const MelodySplit split = SplitMelody(c.notes, c.split);
            EXPECT_EQ(split.named, c.named);
            EXPECT_EQ(split.melody, c.melody);
        }
    }

    TEST(NameLine, AsTheDisplayComposesItPerLanguage)
    {
        struct Case {
            std::vector<int> notes;
            Language language;
            const char* expected;
        };
        const Case cases[] = {
            { { 64, 67, 72 }, Language::English, "Major  1st inversion" },
            { { 64, 67, 72 }, Language::Chinese, "大三和弦  第一转位" },
            { { 60, 63, 67 }, Language::Chinese, "小三和弦  原位" },
            { { 58, 60, 64, 67, 74 }, Language::English, "Dominant 9th  4th inversion" },
            { { 58, 60, 64, 67, 74 }, Language::Chinese, "属九和弦  第四转位" },
            { { 48, 55, 58 }, Language::Chinese, "属七和弦（省略三音）  原位" },
            { { 60, 64 }, Language::Chinese, "未分类音组  无可靠和弦匹配" },
            { { 61 }, Language::English, "Single note  Root position" },
            { { 61 }, Language::Chinese, "单音  原位" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.expected);
            const auto chord = AnalyzeChord(std::span<const int>(c.notes));
            EXPECT_EQ(NameLine(&*chord, c.language, {}), c.expected);
        }
        EXPECT_EQ(NameLine(nullptr, Language::English, {}), "");
    }

} // namespace
} // namespace orvane

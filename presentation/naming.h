#pragma once

#include "engine/chord_analysis.h"
#include "presentation/language.h"
#include "spelling/keys.h"

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

// How the musician wants chords and notes named: note-name system, octave
// numbering, symbol style, degree numerals, interval names and a melody
// split. Every rule here works on what the display already shows; the
// analysis itself is never changed. The defaults are the program's plain
// English naming, so with default preferences every function gives back
// exactly what it was handed.

namespace orvane {

// The letters notes are written with.
enum class NoteNames {
    English, // C D E F G A B
    German, // B for B-flat, H for every other B
    Solfege, // fixed Do: Do Re Mi Fa Sol La Si
};

// Which octave number middle C (MIDI 60) carries.
enum class MiddleC { C3, C4, C5 };

// How a chord symbol's suffix is written.
enum class SymbolStyle {
    Standard, // as analysis writes it: Cmaj, Cmaj7, Cm7b5
    Short, // a plain major triad without "maj": C
    Jazz, // as short, with the signs: CΔ7, Cø7, C°7, C°, C+
};

// How chords are read: as the analysis names them, or as harmony is taught
// (inversions by chord tone, shells, spelling by function, figured numerals).
enum class Harmony { Standard, Theory };

struct NamingPreferences {
    NoteNames noteNames = NoteNames::English;
    MiddleC middleC = MiddleC::C3;
    SymbolStyle symbolStyle = SymbolStyle::Standard;
    bool showNumerals = false; // the chord's degree in the selected key
    bool intervalNames = false; // a two-note unclassified set named by its interval
    std::optional<int> splitNote; // MIDI note; notes at or above it are melody. None: off.
    Harmony harmony = Harmony::Standard;

    bool operator==(const NamingPreferences&) const = default;
};

// The words the settings file and the command line use for each choice, and
// back. An unknown word gives nothing; callers reading settings take the
// default for it.
// NoteNamesFromCode("german") == NoteNames::German; MiddleCFromCode("C4") == MiddleC::C4.
[[nodiscard]] std::optional<NoteNames> NoteNamesFromCode(std::string_view code);
[[nodiscard]] std::string_view NoteNamesCode(NoteNames names); // "english", "german", "solfege"
[[nodiscard]] std::optional<MiddleC> MiddleCFromCode(std::string_view code);
[[nodiscard]] std::string_view MiddleCCode(MiddleC middleC); // "C3", "C4", "C5"
[[nodiscard]] std::optional<SymbolStyle> SymbolStyleFromCode(std::string_view code);
[[nodiscard]] std::string_view SymbolStyleCode(SymbolStyle style); // "standard", "short", "jazz"
[[nodiscard]] std::optional<Harmony> HarmonyFromCode(std::string_view code);
[[nodiscard]] std::string_view HarmonyCode(Harmony harmony); // "standard", "theory"

// --- Note names ---

// One note name (a letter A-G and its accidentals, ASCII "#", "b", "x" or the
// glyphs ♯ ♭ 𝄪 𝄫, optionally followed by an octave number) in the chosen
// system. German: B with exactly one flat is "B", any other B takes the
// letter H; solfege: the letter becomes its syllable, accidentals unchanged.
// A text that does not start with A-G comes back unchanged.
// LocalNoteName("Bb", German) == "B", LocalNoteName("B𝄫", German) == "H𝄫",
// LocalNoteName("C#", Solfege) == "Do#".
[[nodiscard]] std::string LocalNoteName(std::string_view name, NoteNames names);
// The inverse: a name as LocalNoteName writes it ("H", "Sol♯", "F𝄪") in
// English letters and ASCII signs ("B", "G#", "F##").
[[nodiscard]] std::string EnglishNoteName(std::string_view shown, NoteNames names);

// A suffix in the chosen style. Short: exactly "maj" becomes "". Jazz: as
// short, then the first of "maj"+digit -> "Δ"+rest, "m(maj7" -> "m(Δ7",
// "m7b5" -> "ø7"+rest, "dim7" -> "°7"+rest, exactly "dim" -> "°", exactly
// "aug" -> "+". StyledSuffix("maj9#11", Jazz) == "Δ9#11".
[[nodiscard]] std::string StyledSuffix(std::string_view suffix, SymbolStyle style);

// A chord symbol as the display shows it (root, suffix, slash bass), or a
// list of note names joined by spaces (a single note or an unclassified
// set), with the root and slash bass in the chosen note names and the suffix
// in the chosen style. Everything else is kept as it is.
// PresentedChordSymbol("Bbm6/A", German, Standard) == "Bm6/A",
// PresentedChordSymbol("Cmaj7/E", English, Jazz) == "CΔ7/E",
// PresentedChordSymbol("C E", Solfege, Jazz) == "Do Mi".
[[nodiscard]] std::string PresentedChordSymbol(std::string_view symbol, NoteNames names, SymbolStyle style);

// A key as the key menu and the header name it: the tonic with ♯ and ♭
// glyphs in the chosen note names, then "major" or "minor" (大调 / 小调 in
// Chinese). "Bb" -> "B♭ major", in German "B major"; "Bm" in German -> "H minor".
[[nodiscard]] std::string KeyTitle(const OVKey& key, NoteNames names, Language language);

// --- Middle C ---

// 0, 1 or 2: what the chosen numbering adds to the octave number of C3 = 60.
[[nodiscard]] int OctaveOffset(MiddleC middleC);

// The octave number shown for a MIDI note: MIDI 60 is octave 3, 4 or 5; the
// notes 0-35 all carry the lowest number (0, 1 or 2), never a negative one.
// OctaveNumber(60, MiddleC::C4) == 4, OctaveNumber(0, MiddleC::C5) == 2.
[[nodiscard]] int OctaveNumber(int midiNote, MiddleC middleC);

// The plain sharp name of a MIDI note in the chosen note names with its
// octave number, as the piano labels and the typing panel show it.
// NoteNameWithOctave(60, {}) == "C3"; with solfege and C4: "Do4".
[[nodiscard]] std::string NoteNameWithOctave(int midiNote, const NamingPreferences& preferences);

// The MIDI note of an English name with octave read in the chosen numbering
// ("F#2", "Bb4", "C-2"; up to two "#" or "b", a signed octave of at most
// four digits), or nothing for anything else or a note outside 0-127.
// MidiNoteForName("C4", MiddleC::C4) == 60, MidiNoteForName("C-2", MiddleC::C3) == 0.
[[nodiscard]] std::optional<int> MidiNoteForName(std::string_view name, MiddleC middleC);

// --- Degree numerals ---

// The Roman numeral of a chord in a key: I-VII from the letter distance of
// the tonic to the root as spelled, lower case for a minor third without a
// major one, ♭/♯ (or doubled) when the root lies off the key's scale degree
// (major scale, or natural minor for a minor key), then °7, ø7, °, +, maj7
// or 7 from the chord's intervals. `pitchClasses` are the sounding pitch
// classes; the root's own pitch class is taken from its spelling.
// In C major: root "G" over {7, 11, 2, 5} -> "V7", root "Bb" over {10, 2, 5} -> "♭VII".
[[nodiscard]] std::string DegreeNumeral(
    const OVKey& key, std::string_view rootSpelling, std::span<const int> pitchClasses);

// The numeral of an analysed chord in the named key, with the root spelled
// for that key. Nothing in Auto (empty or unknown key name), without chord,
// and for a single note or an unclassified set.
[[nodiscard]] std::optional<std::string> DegreeNumeral(std::string_view keyName, const ChordResult* chord);

// --- Interval names ---

// The name of the interval from the bass up to the other pitch class of an
// unclassified set of exactly two pitch classes ("Major 3rd"; "大三度" in
// Chinese). Nothing for every other chord, and without chord.
[[nodiscard]] std::optional<std::string> IntervalName(const ChordResult* chord, Language language);

// --- Melody split ---

// The sounding notes split into those the chord is named from and the melody.
struct MelodySplit {
    std::set<int> named;
    std::set<int> melody; // the notes at or above the split; empty when the split is off
};

// With a split note: the notes below it are named and the notes at or above
// it are the melody; when no note lies below, every note is named (and they
// are all still the melody). Without a split note all notes are named and
// there is no melody. SplitMelody({48, 52, 55, 72}, 60) -> {48, 52, 55}, {72}.
[[nodiscard]] MelodySplit SplitMelody(const std::set<int>& notes, std::optional<int> splitNote);

// --- Chinese chord names and the long-name line ---

// The Chinese name of a long chord name the analysis gives ("Major" ->
// "大三和弦", "Dominant 7th (no 3)" -> "属七和弦（省略三音）"), also of "Single
// note" and "Unclassified pitch set". An unknown text comes back unchanged.
[[nodiscard]] std::string ChineseChordName(std::string_view englishLongName);

// The Chinese form of an inversion text ("Root position" -> "原位", "2nd
// inversion" -> "第二转位", up to "11th inversion" -> "第十一转位", "No
// reliable chord match" -> "无可靠和弦匹配"). An unknown text comes back unchanged.
[[nodiscard]] std::string ChineseInversionName(std::string_view englishInversion);

// The long-name line under the chord symbol: "<long name>  <inversion>" (two
// spaces), in Chinese with the Chinese chord and inversion names; with
// interval names on, a two-note unclassified set shows its interval name
// alone. Empty without chord.
// NameLine(Cmaj/E, English, {}) == "Major  1st inversion".
[[nodiscard]] std::string NameLine(
    const ChordResult* chord, Language language, const NamingPreferences& preferences);

} // namespace orvane

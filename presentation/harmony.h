#pragma once

#include "engine/chord_analysis.h"
#include "presentation/language.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The "Theory" reading of an analysed chord, as a harmony teacher writes it:
// inversions counted by chord tone, shells named as their seventh chords,
// chromatic chords spelled by the function they usually have in the key,
// figured Roman numerals with secondary functions, borrowed chords,
// augmented sixths and the Neapolitan, and two-note sets named by the
// interval of their spelled notes. The analysis itself is left as it is;
// this only changes how it is shown.

namespace orvane {

// Which augmented-sixth chord a reading is, if any.
enum class AugmentedSixth { None, Italian, French, German };

struct TheoryChord {
    // False for a single note and an unclassified set, which are a list of
    // note names rather than a chord.
    bool classified = false;
    // The root and the chord tones as this reading counts them: pitch
    // classes with labels ("R", "b3", "5", "bb7", "#6"), root and bass
    // pitch classes and the English long name. Its texts view static text.
    ChordResult tones;
    std::string rootName; // spelled, "Db"; empty when not classified
    // The symbol before note-name and style choices: "Dbmaj/F", "C7",
    // "C E Bb" (a list from the bass up).
    std::string symbol;
    // The English inversion text ("1st inversion"); empty when a tone other
    // than the root, third, fifth or seventh is in the bass, which is then
    // named by `over` (its spelling).
    std::string_view inversion;
    std::string over;
    // The spelling of each sounding pitch class; empty for the others.
    std::array<std::string, 12> spelled;
    // The figured numeral in the key ("V65/V", "Ger+6"); empty in Auto and
    // for what is not classified.
    std::string numeral;
    AugmentedSixth augmentedSixth = AugmentedSixth::None;
};

// Reads the chord of the notes (ascending, distinct, the ones the chord is
// named from) in the key ("" for Auto).
// {61, 65, 68} in "C" -> "Dbmaj", numeral "♭II"; {64, 67, 72} -> "1st inversion", "I6".
[[nodiscard]] TheoryChord ReadTheoryChord(
    const ChordResult& chord, std::span<const int> ascendingNotes, std::string_view keyName);

// The chord's alternative names on this reading's spelling: a suffix
// alternate after the reading's root and slash bass, a symbol alternate as
// analysis wrote it; the key's plain alternates when the reading counts
// from another root than the analysis.
[[nodiscard]] std::vector<std::string> TheoryAlternates(
    const TheoryChord& reading, const ChordResult& chord, std::string_view keyName);

// The name of the interval two sounding notes make, from their spellings:
// "Minor 3rd", "Augmented 4th", "Octave", "Major 10th" ("小三度", "增四度",
// "纯八度", "大十度" in Chinese); nothing when the interval has no plain
// name (beyond augmented or diminished).
[[nodiscard]] std::optional<std::string> SpelledIntervalName(int lowMidi, std::string_view lowSpelling,
    int highMidi, std::string_view highSpelling, Language language);

// The interval a reading's notes make: exactly two notes, or two pitch
// classes (then from the bass to the other pitch class, within the octave).
// Nothing for other sets.
[[nodiscard]] std::optional<std::string> TheoryIntervalName(
    const TheoryChord& reading, std::span<const int> ascendingNotes, Language language);

} // namespace orvane

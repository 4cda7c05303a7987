#pragma once

#include "engine/chord_analysis.h"
#include "presentation/language.h"
#include "presentation/naming.h"
#include "spelling/staff_layout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What every view shows for one state of the notes, the pedal, the key and
// the preferences, named and spelled once when that state changes. Views
// draw from it and from pure geometry; none of them analyses or spells.

namespace orvane {

// Everything a presentation depends on. A new preference becomes a field
// here (compared by the defaulted ==) and is read in makeChordPresentation.
struct PresentationInput {
    std::set<int> notes;
    bool sustain = false;
    // Nothing for automatic spelling without key signature.
    std::optional<std::string> keyName;
    Language language = Language::English;
    // How notes and chords are named; the defaults name them as analysed.
    NamingPreferences naming;

    bool operator==(const PresentationInput&) const = default;
};

// How a piano key is drawn: silent, sounding, sounding the chord's root, or
// sounding as melody at or above the split note (it does not name the chord).
enum class PianoKeyState : std::uint8_t { Up, Down, Root, Melody };

// One sounding note in the chip row, lowest first.
struct NoteChip {
    int midi = 0;
    std::string spelling; // as spelled, "F##"; its length sizes the chip
    std::string text; // as shown, "F𝄪"
    bool root = false;
    bool melody = false; // at or above the split note; not named

    bool operator==(const NoteChip&) const = default;
};

struct ChordPresentation {
    PresentationInput input;

    // The sounding notes, ascending.
    std::vector<int> notes;
    // The notes the chord is named from (all of them without a split) and
    // the melody at or above the split note (none without a split).
    std::vector<int> namedNotes;
    std::vector<int> melody;
    std::optional<int> splitNote; // where the piano marks the split
    bool sustain = false;
    // The key the notes are spelled in; empty in Auto.
    std::string keyName;

    // The analysis of the sounding notes; nothing when none sound.
    std::optional<ChordResult> chord;
    // A chord is named: the symbol, the name line, chips and intervals show.
    bool sounding = false;

    std::string symbol; // displaySymbolForChord in the chosen names and style
    std::string name; // translated long name
    std::string inversion; // translated
    std::string nameLine; // name and inversion, two spaces apart, or the interval name
    // The chord's degree in the selected key ("V7"); empty when not shown.
    std::string numeral;
    std::vector<NoteChip> chips;
    WrittenStaff staff;
    // Items of the interval line, role word translated and tied to its
    // label with a no-break space, and the line they make.
    std::vector<std::string> intervalItems;
    std::string intervalLine;
    // "Alternate: ..." translated, empty without alternates.
    std::string alternateLine;
    std::string sustainLabel;
    // What assistive technology reads: "<symbol>, <long name>, <inversion>"
    // as shown ("Cmaj7, Major 7th, Root position"), or that nothing sounds.
    std::string spoken;
    // The line a silent live view shows while there is no MIDI input, and
    // its short form for where the whole does not fit on one line.
    std::string noMidiLine;
    std::string noMidiShortLine;
    std::array<PianoKeyState, 128> keys {};

    [[nodiscard]] bool sounds(int midi) const;
    [[nodiscard]] PianoKeyState keyState(int midi) const
    {
        return midi >= 0 && midi < 128 ? keys[static_cast<std::size_t>(midi)] : PianoKeyState::Up;
    }
    // The chord's pointer as the spelling operations take it.
    [[nodiscard]] const ChordResult* chordResult() const { return chord ? &*chord : nullptr; }
};

// Names, spells and lays out what the input shows.
[[nodiscard]] ChordPresentation makeChordPresentation(const PresentationInput& input);

// Keeps the presentation of the last input and computes a new one only when
// the input changed.
class ChordPresenter {
public:
    ChordPresenter();

    // True when the input differed and the presentation was computed again.
    bool update(const PresentationInput& input);
    [[nodiscard]] const ChordPresentation& presentation() const { return _presentation; }
    // How often a presentation was computed, the first one included.
    [[nodiscard]] std::size_t computations() const { return _computations; }

private:
    ChordPresentation _presentation;
    std::size_t _computations = 0;
};

} // namespace orvane

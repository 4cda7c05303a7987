#pragma once

#include "engine/chord_analysis.h"
#include "spelling/keys.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Spelling notes and chord roots in a key. Every operation takes the key by
// name: an empty name is Auto (no key), and a name no key carries behaves as
// a key without scale or signature. A chord is passed by pointer; nullptr is
// "no chord".

namespace orvane {

// True when the chord's root is a black key (1, 3, 6, 8, 10); false without chord.
[[nodiscard]] bool preferFlatsForChord(const ChordResult* chord);

// The first entry of the scale that sounds as pc, or nothing (also for an
// empty scale). The view points into `scale`.
[[nodiscard]] std::optional<std::string_view> ScaleNameForPitch(std::span<const std::string> scale, int pc);

// The key's own spelling of a pitch class: its scale degree when it has one,
// otherwise the flat name in a flat key and the sharp name elsewhere (no key
// included). The MIDI note is not used. spellPitchClass(6, 66, "Bb") == "Gb".
[[nodiscard]] std::string spellPitchClass(int pc, int midi, std::string_view keyName);

// The label shown for an interval: the chord's own label, except that a
// diminished chord writes its #11 as b5 and a diminished seventh its 13 as bb7.
// The view points into `interval` or into static text.
[[nodiscard]] std::string_view intervalLabel(const ChordInterval& interval, const ChordResult* chord);

// Letter steps 0-6 from the root to the interval's letter: R -> 0, b9 -> 1,
// b3 -> 2, #11 -> 3, 5 -> 4, 13 -> 5, bb7 -> 6.
[[nodiscard]] int degreeOffsetForInterval(const ChordInterval& interval, const ChordResult* chord);

// True when the scale is non-empty and spells every chord tone; a chord
// without intervals (or no chord) fits any non-empty scale.
[[nodiscard]] bool chordFitsScale(const ChordResult* chord, std::span<const std::string> scale);

// The root of a dominant chord a fifth above, or of a diminished chord a
// semitone below, a major or minor degree of the key, written on the letter
// that leads there; nothing otherwise. In C major D7 gives "D", C#dim gives "C#".
[[nodiscard]] std::optional<std::string> functionalRootForChord(const ChordResult* chord, const OVKey& key);

// The number of accidentals beyond one that writing every chord tone from
// rootName's letter needs; 0 without chord.
[[nodiscard]] int spellingCostForChord(const ChordResult* chord, std::string_view rootName);

// The spelling of the chord's root in the key (scale, secondary function,
// borrowed minor, then the cheaper of the sharp and flat names) or, in Auto,
// as the chord's symbol writes it. Nothing without chord.
[[nodiscard]] std::optional<std::string> rootNameForChord(const ChordResult* chord, std::string_view keyName);

// A chord tone spelled on the letter its interval degree takes above
// rootName; nothing without chord, with an empty root name, or when pc is
// not one of the chord's pitch classes.
[[nodiscard]] std::optional<std::string> spellPitchClassFromChord(
    int pc, const ChordResult* chord, std::string_view rootName);

// The spelling the display uses for a sounding note: from the chord's root and
// the note's interval, falling back to the key (or, in Auto, to plain sharp or
// flat names). The MIDI note is not used.
[[nodiscard]] std::string spellPitchClass(
    int pc, int midi, std::string_view keyName, const ChordResult* chord);

} // namespace orvane

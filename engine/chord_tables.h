/*
 * Represents sets of notes as bit masks and holds the constant tables that chord names are read
 * from. A set of pitch classes is turned by rotateToRoot into intervals above a candidate root,
 * and that result can be compared directly with the interval masks in the template table, which
 * maskOf builds the same way. The helpers are constexpr, so the table is filled at compile time.
 * PartialMatch and bestPartialMatch cover the looser reading, which scores roots instead of
 * looking for an equal mask.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::detail {

// A set of pitch classes or intervals as twelve bits, bit i for i semitones.
using PitchMask = std::uint16_t;

// Bits 0 to 11. Masking with it drops whatever a shift or a complement leaves above the twelve
// pitch classes.
inline constexpr PitchMask allPitches = 0x0FFF;

// Values must lie in 0 to 11: a negative one makes the shift undefined, and 12 or more falls
// outside the twelve bits. Repeated values set the same bit once. For { 0, 4, 7 } the result is 1
// + 16 + 128 = 0x091.
[[nodiscard]] constexpr PitchMask maskOf(std::initializer_list<int> values)
{
    PitchMask mask = 0;
    for (int value : values) {
        mask = static_cast<PitchMask>(mask | (1u << value));
    }
    return mask;
}

// The interval must not be negative. For a mask kept within twelve bits, 12 to 31 simply give
// false.
[[nodiscard]] constexpr bool has(PitchMask mask, int interval)
{
    return ((static_cast<unsigned>(mask) >> interval) & 1u) != 0;
}

// The same set seen from root r: bit i set when pitch class (r + i) mod 12 is.
[[nodiscard]] constexpr PitchMask rotateToRoot(PitchMask mask, int root)
{
    // A second copy in bits 12 to 23 lets pitch classes below the root wrap round to the top. For
    // 0x091 (C, E, G) and root 4, 0x91091 >> 4 is 0x9109, cut to 0x109: bits 0, 3 and 8, which are
    // E, G and C counted from E. The root must be 0 to 11 and the mask free of higher bits, or the
    // copies overlap.
    const unsigned wide = static_cast<unsigned>(mask) | (static_cast<unsigned>(mask) << 12);
    return static_cast<PitchMask>((wide >> root) & allPitches);
}

// Both views point at string literals, so rows can be copied freely without owning text.
struct ChordTemplate {
    std::string_view suffix;
    std::string_view name;
    PitchMask intervals;
};

// The exact-match chord vocabulary. The order is part of the data: for one
// root, the first row that matches names the chord.
inline constexpr std::array<ChordTemplate, 52> chordTemplates { {
    { "maj13", "Major 13th", maskOf({ 0, 2, 4, 7, 9, 11 }) },
    { "13", "Dominant 13th", maskOf({ 0, 2, 4, 7, 9, 10 }) },
    { "13(no9)", "Dominant 13th (no 9)", maskOf({ 0, 4, 7, 9, 10 }) },
    { "m13", "Minor 13th", maskOf({ 0, 2, 3, 7, 9, 10 }) },
    { "m13(no9)", "Minor 13th (no 9)", maskOf({ 0, 3, 7, 9, 10 }) },
    { "maj9#11", "Major 9 Sharp 11", maskOf({ 0, 2, 4, 6, 7, 11 }) },
    { "maj13(no3)", "Major 13th (no 3)", maskOf({ 0, 2, 7, 9, 11 }) },
    { "13(no3)", "Dominant 13th (no 3)", maskOf({ 0, 2, 7, 9, 10 }) },
    { "m11", "Minor 11th", maskOf({ 0, 2, 3, 5, 7, 10 }) },
    { "m11(no9)", "Minor 11th (no 9)", maskOf({ 0, 3, 5, 7, 10 }) },
    { "11", "Dominant 11th", maskOf({ 0, 2, 4, 5, 7, 10 }) },
    { "11(no9)", "Dominant 11th (no 9)", maskOf({ 0, 4, 5, 7, 10 }) },
    { "maj9", "Major 9th", maskOf({ 0, 2, 4, 7, 11 }) },
    { "m9", "Minor 9th", maskOf({ 0, 2, 3, 7, 10 }) },
    { "9", "Dominant 9th", maskOf({ 0, 2, 4, 7, 10 }) },
    { "6/9", "Six Nine", maskOf({ 0, 2, 4, 7, 9 }) },
    { "maj9(no3)", "Major 9th (no 3)", maskOf({ 0, 2, 7, 11 }) },
    { "9(no3)", "Dominant 9th (no 3)", maskOf({ 0, 2, 7, 10 }) },
    { "m6/9", "Minor Six Nine", maskOf({ 0, 2, 3, 7, 9 }) },
    { "7(b9,b13)", "Dominant 7 Altered", maskOf({ 0, 1, 4, 8, 10 }) },
    { "7(#9,b13)", "Dominant 7 Altered", maskOf({ 0, 3, 4, 8, 10 }) },
    { "7(b9,#11)", "Dominant 7 Altered", maskOf({ 0, 1, 4, 6, 10 }) },
    { "7(b9)", "Dominant 7 Flat 9", maskOf({ 0, 1, 4, 7, 10 }) },
    { "7(#9)", "Dominant 7 Sharp 9", maskOf({ 0, 3, 4, 7, 10 }) },
    { "m7(b9)", "Minor 7 Flat 9", maskOf({ 0, 1, 3, 7, 10 }) },
    { "7(b5)", "Dominant 7 Flat 5", maskOf({ 0, 4, 6, 10 }) },
    { "7(#5)", "Dominant 7 Sharp 5", maskOf({ 0, 4, 8, 10 }) },
    { "maj7(#11)", "Major 7 Sharp 11", maskOf({ 0, 4, 6, 7, 11 }) },
    { "maj7", "Major 7th", maskOf({ 0, 4, 7, 11 }) },
    { "maj7(no3)", "Major 7th (no 3)", maskOf({ 0, 7, 11 }) },
    { "7(no3)", "Dominant 7th (no 3)", maskOf({ 0, 7, 10 }) },
    { "m7", "Minor 7th", maskOf({ 0, 3, 7, 10 }) },
    { "7", "Dominant 7th", maskOf({ 0, 4, 7, 10 }) },
    { "m(maj7)", "Minor Major 7th", maskOf({ 0, 3, 7, 11 }) },
    { "m7b5", "Half-diminished 7th", maskOf({ 0, 3, 6, 10 }) },
    { "dim7", "Diminished 7th", maskOf({ 0, 3, 6, 9 }) },
    { "6(no3)", "Sixth (no 3)", maskOf({ 0, 7, 9 }) },
    { "6", "Major 6th", maskOf({ 0, 4, 7, 9 }) },
    { "m6", "Minor 6th", maskOf({ 0, 3, 7, 9 }) },
    { "add9", "Add 9", maskOf({ 0, 2, 4, 7 }) },
    { "m(add9)", "Minor Add 9", maskOf({ 0, 2, 3, 7 }) },
    { "add9(no3)", "Add 9 (no 3)", maskOf({ 0, 2, 7 }) },
    { "add11", "Add 11", maskOf({ 0, 4, 5, 7 }) },
    { "m(add11)", "Minor Add 11", maskOf({ 0, 3, 5, 7 }) },
    { "7sus4", "Dominant 7 Sus 4", maskOf({ 0, 5, 7, 10 }) },
    { "maj", "Major", maskOf({ 0, 4, 7 }) },
    { "m", "Minor", maskOf({ 0, 3, 7 }) },
    { "dim", "Diminished", maskOf({ 0, 3, 6 }) },
    { "aug", "Augmented", maskOf({ 0, 4, 8 }) },
    { "sus2", "Suspended 2nd", maskOf({ 0, 2, 7 }) },
    { "sus4", "Suspended 4th", maskOf({ 0, 5, 7 }) },
    { "5", "Power Chord", maskOf({ 0, 7 }) },
} };

// Plain interval names by semitones above the root.
inline constexpr std::array<std::string_view, 12> plainIntervalLabels { "R", "b2", "2", "b3", "3", "4", "b5",
    "5", "#5", "6", "b7", "7" };

// The winning partial-match reading of a pitch-class set, without the
// copies the public record makes.
struct PartialMatch {
    // Pitch class 0 to 11, not a note number; intervals below is counted from it, so its bit 0 is
    // set.
    int root = 0;
    std::string suffix;
    std::string_view name;
    PitchMask intervals = 0;
    int score = 0;
};

// Gives nullopt when no pitch class in the set carries a base triad or dominant shell. The bass
// may be any note number, and one outside the set just earns no root a bonus.
[[nodiscard]] std::optional<PartialMatch> bestPartialMatch(PitchMask present, int bass);

} // namespace orvane::detail

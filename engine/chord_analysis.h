#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One chord tone: its pitch class (not a MIDI note) and its interval name
// above the root ("R", "3", "b9", "#11", ...).
struct ChordInterval {
    int pc = 0;
    std::string label;

    bool operator==(const ChordInterval&) const = default;
};

enum class AlternateType { Suffix, Symbol };

// An alternative name: a replacement suffix written after the chord's own root
// (and followed by its slash part), or a complete symbol.
struct ChordAlternate {
    AlternateType type = AlternateType::Suffix;
    std::string suffix; // set when type is Suffix
    std::string symbol; // set when type is Symbol

    bool operator==(const ChordAlternate&) const = default;
};

// What AnalyzeChord says of a set of notes.
struct ChordResult {
    std::string symbol; // "Cmaj7/E", "C E" for an unclassified set, "C#" for a single note
    std::string name; // long name: "Major 7th", "Single note", "Unclassified pitch set"
    int root = 0; // pitch class of the root (the bass for single notes and unclassified sets)
    int bass = 0; // pitch class of the lowest note
    std::string inversion; // "Root position", "1st inversion", ..., "No reliable chord match"
    std::vector<ChordInterval> intervals; // one per distinct pitch class
    std::vector<ChordAlternate> alternates; // empty when there is none

    bool operator==(const ChordResult&) const = default;
};

// Names a set of MIDI notes; octave doublings count once per pitch class and
// the lowest note is the bass. No notes give no chord.
// AnalyzeChord({64, 67, 72})->symbol == "Cmaj/E".
[[nodiscard]] std::optional<ChordResult> AnalyzeChord(std::span<const int> notes);
[[nodiscard]] std::optional<ChordResult> AnalyzeChord(const std::set<int>& notes);
[[nodiscard]] std::optional<ChordResult> AnalyzeChord(std::initializer_list<int> notes);

// The integers sorted ascending and joined with ",": {7, 0, 4} -> "0,4,7".
[[nodiscard]] std::string IntervalKey(std::span<const int> intervals);

// A chord named from a base triad plus sevenths, sixths and extensions.
struct PartialChord {
    int root = 0;
    std::string suffix; // "7sus2(#11)"
    std::string name; // "Dominant 7 Sus 2"
    std::vector<int> intervals; // every interval above the root, ascending
    int score = 0;
};

// The best partial-match naming of two or more distinct ascending pitch
// classes over a bass, or nothing when no root holds a base triad.
[[nodiscard]] std::optional<PartialChord> BestPartialChord(std::span<const int> pitchClasses, int bass);

// The triad on one degree (0-6) of a spelled seven-note scale, named by
// AnalyzeChord in close position above a root in 48-59.
[[nodiscard]] std::optional<ChordResult> OVAnalyzeScaleTriad(
    std::span<const std::string> scale, unsigned degree);

// The alternative-name entries' "type" words.
[[nodiscard]] constexpr std::string_view AlternateTypeName(AlternateType type)
{
    return type == AlternateType::Suffix ? "suffix" : "symbol";
}

} // namespace orvane

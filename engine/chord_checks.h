#pragma once

// Chords whose analysis is fixed, and the sweep of one octave's subsets:
// what the self-test, the engine's tests and its benchmark check and time
// the analysis with, each written once.

#include "engine/chord_analysis.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvane {

struct KnownChord {
    std::vector<int> notes;
    std::string_view symbol;
    std::string_view name; // empty: not checked
    int root; // -1: root and bass not checked
    int bass;
    std::string_view inversion; // empty: not checked
    std::vector<std::string_view> labels; // the intervals' labels; empty: not checked
};

// Template matches, root rules, partial names, single notes and
// unclassified sets, with what the analysis must say of each.
[[nodiscard]] const std::vector<KnownChord>& KnownChords();

// Whether the analysis says of the known chord's notes what it must.
[[nodiscard]] bool IsKnownAnalysis(const KnownChord& known, const std::optional<ChordResult>& chord);

// Texts no symbol composed for three to six notes may contain.
inline constexpr std::array<std::string_view, 4> brokenSymbolParts { "sus27", "sus47", "aug7", ")(" };

// Calls visit(notes) with the notes 60 + i for each set bit i of every mask
// 0-4095 in increasing order, for the masks of fewest to most notes.
template <typename Visit> void ForEachOctaveSubset(std::size_t fewest, std::size_t most, Visit&& visit)
{
    for (unsigned mask = 0; mask < 4096; ++mask) {
        std::array<int, 12> notes {};
        std::size_t count = 0;
        for (int i = 0; i < 12; ++i) {
            if ((mask & (1u << i)) != 0) {
                notes[count++] = 60 + i;
            }
        }
        if (count >= fewest && count <= most) {
            visit(std::span<const int>(notes.data(), count));
        }
    }
}

} // namespace orvane

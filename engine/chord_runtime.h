#pragma once

// The chord analysis worked out from the chord vocabulary, as the build runs
// it to write the answer table AnalyzeChord reads; tests compare the two.

#include "engine/chord_analysis.h"
#include "engine/chord_tables.h"

#include <string>
#include <vector>

namespace orvane::detail {

// A ChordResult that owns its texts.
struct ComputedChord {
    struct Interval {
        int pc = 0;
        std::string label;
    };
    struct Alternate {
        AlternateType type = AlternateType::Suffix;
        std::string suffix;
        std::string symbol;
    };
    std::string symbol;
    std::string name;
    int root = 0;
    int bass = 0;
    std::string inversion;
    std::vector<Interval> intervals;
    std::vector<Alternate> alternates;
};

// The analysis of a non-empty pitch-class set (bit i for pitch class i) over
// a bass pitch class that is in the set.
[[nodiscard]] ComputedChord computeChord(PitchMask present, int bass);

// The same record as views into `chord`, which must outlive it.
[[nodiscard]] ChordResult viewOf(const ComputedChord& chord);

} // namespace orvane::detail

#pragma once

#include "engine/chord_analysis.h"
#include "engine/chord_tables.h"

namespace orvane::detail {

// AnalyzeChord's answer for a non-empty pitch-class set (bit i for pitch
// class i) over a bass pitch class, worked out once per pair and kept for the
// life of the process; the reference stays valid. Thread-safe.
[[nodiscard]] const ChordResult& analyzedChord(PitchMask present, int bass);

} // namespace orvane::detail

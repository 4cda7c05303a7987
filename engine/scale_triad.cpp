/*
 * Builds the triad on a scale degree by taking every other scale note and passes it to
 * AnalyzeChord with the root lowest.
 */
#include "engine/chord_analysis.h"
#include "engine/pitch.h"

#include <array>
#include <cstddef>

namespace orvane {

std::optional<ChordResult> OVAnalyzeScaleTriad(std::span<const std::string> scale, unsigned degree)
{
    if (scale.size() < 7 || degree > 6) {
        return std::nullopt;
    }
    const auto at
        = [&](unsigned index) { return PitchClassForName(scale[static_cast<std::size_t>(index % 7)]); };
    const int root = at(degree);
    const int third = at(degree + 2);
    const int fifth = at(degree + 4);
    // In C major, degree 6 gives B, D and F: 59, 59 + 3 and 59 + 6.
    const std::array<int, 3> notes { 48 + root, 48 + root + PitchClassOf(third - root + 12),
        48 + root + PitchClassOf(fifth - root + 12) };
    return AnalyzeChord(std::span<const int>(notes));
}

} // namespace orvane

/*
 * Reduces MIDI notes to a twelve-bit pitch-class set and the class of the lowest note, then reads
 * the finished answer for that pair from the constant table. The span overload does the work, and
 * the other two hand it contiguous memory. Nothing here names a chord itself.
 */
#include "engine/chord_analysis.h"
#include "engine/chord_table.h"
#include "engine/pitch.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>

namespace orvane {

std::optional<ChordResult> AnalyzeChord(std::span<const int> notes)
{
    // One record on the one return path, so that it is built in the caller's
    // place, written once and never cleared first.
    std::optional<ChordResult> result(std::in_place);
    if (notes.empty()) {
        result.reset();
        return result;
    }
    detail::PitchMask present = 0;
    int lowest = INT_MAX;
    for (int note : notes) {
        // Octave doublings set the same bit again. {64, 67, 72} sets bits 4, 7 and 0, giving 0x91,
        // with 64 as the lowest note.
        present = static_cast<detail::PitchMask>(present | (1u << PitchClassOf(note)));
        lowest = std::min(lowest, note);
    }
    detail::readTableChord(*result, present, PitchClassOf(lowest));
    return result;
}

std::optional<ChordResult> AnalyzeChord(const std::set<int>& notes)
{
    if (notes.empty()) {
        return std::nullopt;
    }
    // Up to 128 notes, as many as MIDI has, are copied to the stack; only a larger set allocates.
    std::array<int, 128> small {};
    if (notes.size() <= small.size()) {
        std::copy(notes.begin(), notes.end(), small.begin());
        return AnalyzeChord(std::span<const int>(small.data(), notes.size()));
    }
    const std::vector<int> all(notes.begin(), notes.end());
    return AnalyzeChord(std::span<const int>(all));
}

std::optional<ChordResult> AnalyzeChord(std::initializer_list<int> notes)
{
    return AnalyzeChord(std::span<const int>(notes.begin(), notes.size()));
}

std::string IntervalKey(std::span<const int> intervals)
{
    std::vector<int> sorted(intervals.begin(), intervals.end());
    std::sort(sorted.begin(), sorted.end());
    std::string key;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0) {
            key += ',';
        }
        key += std::to_string(sorted[i]);
    }
    return key;
}

} // namespace orvane

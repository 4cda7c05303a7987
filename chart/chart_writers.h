#pragma once

// A chord chart written out: as a ChordPro song that chordii renders, and
// as a MusicXML lead sheet that notation programs read with every chord as
// a chord symbol.

#include "chart/chord_chart.h"
#include "presentation/naming.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One bar of a chart: its number, where it starts and ends in units of
// 2^-31 tick, and its meter.
struct ChartBar {
    uint64_t number = 1;
    OVMIDIWide start = 0;
    OVMIDIWide end = 0;
    uint64_t numerator = 4;
    uint8_t denominatorPower = 2;
};

// The text of a chart, or why it cannot be written.
struct ChartText {
    std::string text;
    std::string error; // "" when written
};

// Where a chord starts and ends, in units of 2^-31 tick.
[[nodiscard]] OVMIDIWide ChartChordStart(const ChartChord& chord);
[[nodiscard]] OVMIDIWide ChartChordEnd(const ChartChord& chord);

// The bars from bar 1 to the one where the last chord ends (one bar for a
// chart without chords); an error past mostChartBars, or when the chart
// stopped at mostChartChords.
[[nodiscard]] std::vector<ChartBar> ChartBars(const ChordChart& chart, std::string* error);

// The longest chord name chordii takes is 25 bytes. A longer one keeps its
// base chord and slash bass with as many of its parenthesised extensions
// as fit: "E7(#9,9,b9,11,5,13,b13)/G#" -> "E7(#9,9,b9,11,5)/G#"; a note list
// keeps its first names. A name that fits comes back unchanged.
[[nodiscard]] std::string ChordProChordName(std::string_view symbol);

// Hands each chord of a chart over in time order.
using ChartChords = std::function<void(const std::function<void(const ChartChord&)>&)>;
// Takes the next piece of a chart's text.
using ChartOutput = std::function<void(std::string_view)>;

// Why the chart cannot be written ("" when it can), before anything is.
[[nodiscard]] std::string ChordProError(const ChordChart& chart);
[[nodiscard]] std::string MusicXMLError(const ChordChart& chart);

// The texts below written piece by piece as `chords` hands the chart's
// chords over (for a chart made without them, its own for one with them),
// keeping nothing of a chord once the next starts. Gives the error and
// writes nothing when the chart cannot be written.
[[nodiscard]] std::string WriteChordPro(
    const ChordChart& chart, const ChartChords& chords, const ChartOutput& out);
[[nodiscard]] std::string WriteMusicXML(const ChordChart& chart, const NamingPreferences& naming,
    const ChartChords& chords, const ChartOutput& out);

// The ChordPro song: {title}, {key} when known, {time}, {tempo}, then four
// bars a line, "|" after each bar, each beat "[chord]" where a chord starts
// (several where several do) or "." where the one before goes on; "[N.C.]"
// where nothing is named. A new time signature or key starts a line with
// its directive.
[[nodiscard]] ChartText ChordProText(const ChordChart& chart);

// The MusicXML 4.0 partwise lead sheet: one part whose measures hold the
// chart's time signatures and keys, a <harmony> where each chord starts
// (root, kind, degrees, bass; the kind's text is the symbol's suffix as
// the display writes it) and rests filling every measure.
[[nodiscard]] ChartText MusicXMLText(const ChordChart& chart, const NamingPreferences& naming);

} // namespace orvane

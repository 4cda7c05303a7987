// Reads arbitrary bytes as a MIDI file and, when they are one, names its
// chords per beat, half bar and bar, in its own keys and in the keys
// detected, and writes its charts. Chords come in
// time order without overlapping, each names at most seven pitch classes,
// and a chart is either written or refused with a reason.

#include "chart/chart_writers.h"
#include "chart/chord_chart.h"

#include <cstdlib>
#include <set>

using namespace orvane;

namespace {

void checkChords(const OVSMFFile& file, ChartRhythm rhythm, bool detect)
{
    ChartOptions options;
    options.rhythm = rhythm;
    options.key.fromFile = !detect;
    options.key.detect = detect;
    OVMIDIWide before = 0;
    OVForEachChartChord(file, options, [&](const ChartChord& chord) {
        const OVMIDIWide start = ChartChordStart(chord);
        std::set<int> classes;
        for (const int note : chord.notes)
            classes.insert(note % 12);
        if (start < before || ChartChordEnd(chord) <= start || classes.size() != chord.notes.size()
            || classes.size() > 7 || chord.endMilliseconds < chord.timeMilliseconds)
            std::abort();
        before = ChartChordEnd(chord);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const OVSMFReadResult read = OVReadSMF({ data, size });
    if (!read.file)
        return 0;
    for (const ChartRhythm rhythm : { ChartRhythm::Beat, ChartRhythm::HalfBar, ChartRhythm::Bar }) {
        if (ChartRhythmError(*read.file, rhythm).empty()) {
            checkChords(*read.file, rhythm, false);
            checkChords(*read.file, rhythm, true);
        }
    }
    if (!ChartRhythmError(*read.file, ChartRhythm::Beat).empty())
        return 0;
    for (const bool detect : { false, true }) {
        ChartOptions options;
        options.key.detect = detect;
        const ChordChart chart = OVMakeChordChart(*read.file, options, "fuzz.mid");
        const ChartText chordPro = ChordProText(chart);
        const ChartText musicXML = MusicXMLText(chart, {});
        for (const ChartText& text : { chordPro, musicXML }) {
            if (text.error.empty() == text.text.empty())
                std::abort();
        }
        // Written as the chords come, the texts are the same.
        const ChordChart head = OVMakeChordChartHead(*read.file, options, "fuzz.mid");
        const ChartChords chords = [&](const std::function<void(const ChartChord&)>& each) {
            OVForEachChordChartChord(*read.file, options, each);
        };
        std::string streamed;
        const ChartOutput out = [&](std::string_view piece) { streamed += piece; };
        if (WriteChordPro(head, chords, out) != chordPro.error || streamed != chordPro.text)
            std::abort();
        streamed.clear();
        if (WriteMusicXML(head, {}, chords, out) != musicXML.error || streamed != musicXML.text)
            std::abort();
    }
    return 0;
}

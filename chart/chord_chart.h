#pragma once

// A MIDI file read as a chord chart: one chord per window of its harmonic
// rhythm (a beat, half a bar or a bar of the time signature in force), or
// one per change of the sounding notes, named and spelled as the display
// names them, with what a chart needs around them (title, meters, keys,
// tempo).

#include "midi/midi_clock.h"
#include "midi/midi_timeline.h"
#include "midi/smf_reader.h"
#include "presentation/naming.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// How long each chord of a chart stands before the next is named.
enum class ChartRhythm {
    Change, // every change of the sounding notes or pedal
    Beat,
    HalfBar,
    Bar,
};

// "change", "beat", "half", "bar" and back; an unknown word gives nothing.
[[nodiscard]] std::optional<ChartRhythm> ChartRhythmFromCode(std::string_view code);
[[nodiscard]] std::string_view ChartRhythmCode(ChartRhythm rhythm);

// Which key spells the chords.
struct ChartKey {
    bool fromFile = false; // the file's key signatures at their ticks, Auto before the first
    std::string name; // otherwise this key; "" for Auto
    // The key estimated from everything played up to the end of each chord,
    // Auto while undecided; the chart's key is the one estimated at the end.
    bool detect = false;

    bool operator==(const ChartKey&) const = default;
};

struct ChartOptions {
    // Channels, tracks and pedal; the minimum duration applies to Change alone.
    OVMIDITimelineOptions timeline;
    ChartRhythm rhythm = ChartRhythm::Beat;
    // Consecutive windows with the same chord (and, detecting, the same
    // key) are one chord. A run of windows where nothing sounds at all is
    // always one.
    bool merge = true;
    ChartKey key;
    NamingPreferences naming;
    // The file's bytes when it was read without its channel events (but
    // with its tempos and time signatures): the events are read from them.
    std::span<const uint8_t> bytes;
};

// One chord of the chart and where it stands.
struct ChartChord {
    // Where the chord starts and ends: a tick and the fraction past it in
    // units of 2^-31 tick (half bars and beats of short notes may fall
    // between ticks).
    uint64_t tick = 0;
    uint32_t tickFraction = 0;
    uint64_t endTick = 0;
    uint32_t endTickFraction = 0;
    uint64_t timeMilliseconds = 0;
    uint64_t endMilliseconds = 0;
    // Bar from 1, beat from 1 in thousandths; absent in an SMPTE file.
    std::optional<uint64_t> bar;
    std::optional<uint64_t> beatThousandths;
    // The notes the chord is named from, ascending: in a window, the bass and
    // one note per kept pitch class; empty when nothing is kept.
    std::vector<int> notes;
    bool sustain = false; // Change only: the pedal is down
    std::string keyName; // the key that spells it; "" for Auto (or undecided, detecting)
    std::string symbol; // as the display writes it with the naming chosen; "" for no chord
};

// The key a key signature names ("Eb", "F#m"), or nothing for a count
// beyond seven or a mode other than 0 and 1.
[[nodiscard]] std::optional<std::string> ChartKeyForSignature(const OVSMFKeySignature& signature);

// The key that spells the chords at each tick, asked for at ticks that never
// decrease: the chosen key, or the file's key signatures when the key comes
// from the file.
class ChartKeyCursor {
public:
    ChartKeyCursor(const OVSMFFile& file, const ChartKey& key)
        : _file(file)
        , _key(key)
        , _current(key.fromFile ? std::string() : key.name) // Auto before the file's first
    {
    }

    [[nodiscard]] const std::string& at(uint64_t tick);

private:
    const OVSMFFile& _file;
    const ChartKey& _key;
    std::string _current;
    std::size_t _next = 0;
};

// Why the file cannot be read in that rhythm ("" when it can): an SMPTE
// file has no bars, and a window must last a tick or more in every time
// signature the file uses.
[[nodiscard]] std::string ChartRhythmError(const OVSMFFile& file, ChartRhythm rhythm);

// Why the windows, the charts and the file's keys cannot follow a file
// read with at most mostChartedMapEntries tempos, time signatures and key
// signatures ("" when nothing was left out).
[[nodiscard]] std::string ChartMapError(const OVSMFFile& file);

// The chords in time order, handed over one at a time; the rhythm must be
// one ChartRhythmError accepts. Windows run from the one where the first
// note sounds to the one where the last note ends; a time signature that
// starts a new bar cuts the window it falls in short. In a window, a pitch
// class weighs the time (along the tempo map) some note of it sounds there;
// the classes weighing an eighth of the window or more are kept, at most
// the seven heaviest (at equal weights the lower notes first), each by its
// lowest note.
void OVForEachChartChord(
    const OVSMFFile& file, const ChartOptions& options, const std::function<void(const ChartChord&)>& chord);

// The most bars and chords a chart is written with: a 4/4 song at 120 BPM
// of that many bars lasts 55 hours.
inline constexpr uint64_t mostChartBars = 100000;
inline constexpr std::size_t mostChartChords = 1000000;

// A whole chart, as the writers take it.
struct ChordChart {
    std::string title;
    uint16_t ticksPerQuarter = 480;
    // Every meter in force, by tick; the first at tick 0.
    std::vector<OVMIDIMeter> meters;
    // The keys of the chart by tick, when known: the key chosen, at tick 0,
    // or the key detected at the end of the file, at tick 0, or else the
    // file's key signatures (also when the chords are spelled in Auto).
    // Empty in Auto for a file without them.
    std::vector<std::pair<uint64_t, std::string>> keys;
    uint32_t microsecondsPerQuarter = 500000; // the tempo where the first chord starts
    std::vector<ChartChord> chords;
    uint64_t endTick = 0; // where the last chord ends
    // A chart made without its chords holds where the last one ends (in
    // units of 2^-31 tick) and the fewest trailing zero bits (at most 31)
    // of any one's start.
    OVMIDIWide chordsEnd = 0;
    int chordStartZeros = 31;
    // The file has more chords than mostChartChords, or more bars than
    // mostChartBars before its last chord: the chords stop there.
    bool tooLong = false;
};

// The chart of a file; the title is the file's first track name when it
// has one, else `fallbackTitle`. The rhythm must be one ChartRhythmError
// accepts. A file timed in SMPTE frames gives a chart without meters, which
// the writers refuse.
[[nodiscard]] ChordChart OVMakeChordChart(
    const OVSMFFile& file, const ChartOptions& options, std::string_view fallbackTitle);

// The same chart without its chords, which OVForEachChordChartChord hands
// over one at a time: a chart of any length costs no memory per chord.
[[nodiscard]] ChordChart OVMakeChordChartHead(
    const OVSMFFile& file, const ChartOptions& options, std::string_view fallbackTitle);

// The chords of the chart OVMakeChordChart makes, in time order.
void OVForEachChordChartChord(
    const OVSMFFile& file, const ChartOptions& options, const std::function<void(const ChartChord&)>& chord);

// The track list: the channels (1-16) a track's notes and controllers use
// and its note-on count.
struct ChartTrackInfo {
    std::size_t number = 0; // from 1
    std::optional<std::string> name;
    std::vector<int> channels;
    uint64_t notes = 0;
};
// `bytes` as in ChartOptions.
[[nodiscard]] std::vector<ChartTrackInfo> ChartTracks(
    const OVSMFFile& file, std::span<const uint8_t> bytes = {});

} // namespace orvane

#pragma once

// The sounding state of a MIDI file over time: every track and channel
// merged and played by the same rules as live input, one state per change.

#include "midi/midi_events.h"
#include "midi/smf_reader.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace orvane {

// One change of the sounding state.
struct OVMIDIFileState {
    uint64_t tick = 0;
    // From the tempo map, rounded to the nearest millisecond (halves up).
    uint64_t timeMilliseconds = 0;
    // Bar from 1, and beat from 1 in units of the time signature's
    // denominator in thousandths (1500 is beat 1.5); absent in an SMPTE file.
    std::optional<uint64_t> bar;
    std::optional<uint64_t> beatThousandths;
    OVNoteSet notes; // held and pedal-held together
    bool sustain = false; // the pedal is down on some channel that is read
};

// Channels 1-16 as bits 0-15.
using OVMIDIChannelSet = std::bitset<16>;

// Every channel but 10, the General MIDI drum channel.
[[nodiscard]] OVMIDIChannelSet OVDefaultMIDIFileChannels();

struct OVMIDITimelineOptions {
    // Events on the other channels are ignored completely, pedal included.
    OVMIDIChannelSet channels = OVDefaultMIDIFileChannels();
    // States that last less than this before the next change are left out,
    // and then a state equal to the one kept before it; the last state is
    // never left out for its length.
    uint64_t minimumDurationMilliseconds = 0;
    // The tracks read, by index from 0; empty reads them all. The other
    // tracks' events are ignored completely, pedal included.
    std::vector<bool> tracks;
    // Sustain pedal events are ignored: every note ends at its note off.
    bool ignorePedal = false;
};

// The states of a file in time order, from the first change from silence.
// Events at one tick are applied in file order before the state is compared,
// so a chord struck together is one state. The file ends at the latest End
// of Track of any track; when notes still sound there, a last silent state
// follows at that tick. A file where nothing sounds and no pedal goes down
// gives no states.
[[nodiscard]] std::vector<OVMIDIFileState> OVMIDIFileTimeline(
    const OVSMFFile& file, const OVMIDITimelineOptions& options = {});

// The same states handed over one at a time as they are found, so a long
// file's timeline is never held whole.
void OVForEachMIDIFileState(const OVSMFFile& file, const OVMIDITimelineOptions& options,
    const std::function<void(const OVMIDIFileState&)>& state);

// The same states of the file in `bytes`, read straight from them: no event
// is held, so the work needs little memory beyond the bytes whatever the
// file holds. The read is checked whole first; when it fails, no state is
// handed over and the result says why (as OVReadSMF). On success the result
// holds the file without its events (OVSMFReadOptions::keepEvents false).
// `state` returning false stops the walk there.
OVSMFReadResult OVForEachMIDIFileStateOfBytes(std::span<const uint8_t> bytes,
    const OVMIDITimelineOptions& options, const std::function<bool(const OVMIDIFileState&)>& state);

// The same walk over `file`, which OVReadSMF read from `bytes` (with or
// without its events): the events are read from the bytes.
void OVForEachMIDIFileStateOfRead(std::span<const uint8_t> bytes, const OVSMFFile& file,
    const OVMIDITimelineOptions& options, const std::function<bool(const OVMIDIFileState&)>& state);

} // namespace orvane

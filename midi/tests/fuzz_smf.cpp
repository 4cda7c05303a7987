// Reads arbitrary bytes as a MIDI file and, when they are one, builds its
// timeline with and without the drum channel and a minimum duration. A read
// either gives a file or an error with an offset inside the input; states
// come in time order, and their notes are what MIDI can sound.

#include "midi/midi_timeline.h"
#include "midi/smf_reader.h"

#include <cstdlib>

using namespace orvane;

namespace {

void check(const std::vector<OVMIDIFileState>& states)
{
    for (std::size_t i = 1; i < states.size(); ++i) {
        if (states[i].tick < states[i - 1].tick
            || states[i].timeMilliseconds < states[i - 1].timeMilliseconds)
            std::abort();
        if (states[i].notes == states[i - 1].notes && states[i].sustain == states[i - 1].sustain)
            std::abort();
    }
    for (const OVMIDIFileState& state : states) {
        if (state.bar && (*state.bar < 1 || *state.beatThousandths < 1000))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const OVSMFReadResult read = OVReadSMF({ data, size });
    if (!read.file) {
        if (read.error.empty() || read.errorOffset > size)
            std::abort();
        return 0;
    }
    check(OVMIDIFileTimeline(*read.file));
    OVMIDITimelineOptions options;
    options.channels.set();
    options.minimumDurationMilliseconds = 20;
    check(OVMIDIFileTimeline(*read.file, options));
    return 0;
}

// Reads arbitrary bytes as a MIDI file and, when they are one, builds its
// timeline with and without the drum channel and a minimum duration. A read
// either gives a file or an error with an offset inside the input; states
// come in time order, and their notes are what MIDI can sound. The bytes are
// first put in a real file and read back through the file-opening checks,
// under a limit the first byte picks: exactly the bytes come back, or, over
// the limit, none and the reason.

#include "midi/midi_file_bytes.h"
#include "midi/midi_timeline.h"
#include "midi/smf_reader.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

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

void checkFileRead(const uint8_t* data, std::size_t size)
{
    static const int file = ::memfd_create("fuzz_smf", 0);
    if (file < 0 || ::ftruncate(file, 0) != 0 || ::pwrite(file, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    const std::size_t limit = size == 0 ? 0 : size - 1 + data[0] % 3; // under, at or over the size
    const OVMIDIFileBytes read = OVReadMIDIFileBytes("/proc/self/fd/" + std::to_string(file), limit);
    if (size > limit) {
        if (read.bytes || read.error.find("larger than") != 0)
            std::abort();
        return;
    }
    if (!read.bytes || !read.error.empty() || read.bytes->size() != size
        || !std::equal(read.bytes->begin(), read.bytes->end(), data))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    checkFileRead(data, size);
    const OVSMFReadResult read = OVReadSMF({ data, size });
    if (!read.file) {
        if (read.error.empty() || read.errorOffset > size)
            std::abort();
        return 0;
    }
    const std::vector<OVMIDIFileState> states = OVMIDIFileTimeline(*read.file);
    check(states);
    // Read straight from the bytes, the same states.
    std::vector<OVMIDIFileState> streamed;
    const OVSMFReadResult layout
        = OVForEachMIDIFileStateOfBytes({ data, size }, {}, [&](const OVMIDIFileState& state) {
              streamed.push_back(state);
              return true;
          });
    if (!layout.file || layout.file->tracks.size() != read.file->tracks.size()
        || streamed.size() != states.size())
        std::abort();
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (streamed[i].tick != states[i].tick || streamed[i].timeMilliseconds != states[i].timeMilliseconds
            || streamed[i].bar != states[i].bar || streamed[i].beatThousandths != states[i].beatThousandths
            || streamed[i].notes != states[i].notes || streamed[i].sustain != states[i].sustain)
            std::abort();
    }
    OVMIDITimelineOptions options;
    options.channels.set();
    options.minimumDurationMilliseconds = 20;
    check(OVMIDIFileTimeline(*read.file, options));
    return 0;
}

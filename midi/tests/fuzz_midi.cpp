// Collects arbitrary UMP words and applies the records, then applies the raw
// input as a record buffer too; after each step every channel state must keep
// its invariant: no note both held and sustained, every note within 0-127.

#include "midi/midi_events.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace orvane;

namespace {

void check(const OVMIDIChannelMap& channels)
{
    for (const auto& [key, state] : channels) {
        for (int note : state.held()) {
            if (state.sustained().contains(note) || !OVNoteSet::inRange(note))
                std::abort();
        }
        for (int note : state.sustained()) {
            if (!OVNoteSet::inRange(note))
                std::abort();
        }
        if (!state.sustain() && !state.sustained().empty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::vector<uint32_t> words(size / 4);
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * 4);

    UMPEventList list;
    MIDIEventListInit(list, MIDIProtocol::MIDI1);
    // Packets of up to 64 words, as the sequencer backend builds them.
    for (std::size_t start = 0; start < words.size(); start += UMPEventList::maxPacketWords) {
        const std::size_t count = std::min(UMPEventList::maxPacketWords, words.size() - start);
        if (!MIDIEventListAdd(list, UMPEventList::unlimited, start, std::span(words).subspan(start, count)))
            std::abort();
    }
    std::vector<uint8_t> buffer;
    MIDIEventListForEachEvent(list, OVCollectMIDIEvent, buffer);
    if (buffer.size() % 4 != 0)
        std::abort();

    OVMIDIChannelMap channels;
    OVApplyMIDIEvents(buffer, channels);
    check(channels);
    OVApplyMIDIEvents(std::span(data, size), channels);
    check(channels);
    return 0;
}

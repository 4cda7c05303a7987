// Builds one sequencer event from the input (type, flags and the note or
// control fields; for SysEx, the rest of the input as its bytes), turns it
// into UMP words and plays them to records, as the receive thread does.
// Every word must form whole messages, an event whose channel, note or
// controller is out of range must give nothing, and records stay in range.

#include "midi/alsa_ump.h"
#include "midi/midi_events.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace orvane;

namespace {

constexpr std::size_t headerSize = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < headerSize)
        return 0;
    snd_seq_event_t event;
    std::memset(&event, 0, sizeof event);
    event.type = data[0];
    // A variable-length event carries a pointer the sequencer sets; only the
    // SysEx form below builds one.
    event.flags = static_cast<unsigned char>(data[1] & ~SND_SEQ_EVENT_LENGTH_MASK);
    const bool asSysEx = (data[2] & 1) != 0;
    if (asSysEx) {
        // The real layout of a variable-length event: a pointer and a length.
        event.type = SND_SEQ_EVENT_SYSEX;
        event.flags = SND_SEQ_EVENT_LENGTH_VARIABLE;
        event.data.ext.len = static_cast<unsigned>(size - headerSize);
        event.data.ext.ptr = size > headerSize ? const_cast<uint8_t*>(data + headerSize) : nullptr;
    } else if ((data[2] & 2) != 0) {
        event.data.note.channel = data[3];
        event.data.note.note = data[4];
        event.data.note.velocity = data[5];
        event.data.note.off_velocity = data[6];
    } else {
        event.data.control.channel = data[3];
        std::memcpy(&event.data.control.param, data + 4, sizeof event.data.control.param);
        std::memcpy(&event.data.control.value, data + 8, sizeof event.data.control.value);
    }

    std::vector<uint32_t> words;
    const bool kept = AlsaEventToUMP(event, words);
    if (kept == words.empty())
        std::abort();
    if (!kept)
        return 0;

    // Whole messages of known kinds, nothing cut short.
    std::size_t position = 0;
    while (position < words.size()) {
        const UMPMessage message = UMPDecodeMessage(std::span(words).subspan(position));
        if (message.type == UMPMessageType::Undecoded || message.wordCount == 0)
            std::abort();
        if (message.type == UMPMessageType::ChannelVoice1) {
            const bool noteEvent = event.type == SND_SEQ_EVENT_NOTEON || event.type == SND_SEQ_EVENT_NOTEOFF
                || event.type == SND_SEQ_EVENT_KEYPRESS;
            const unsigned channel = noteEvent ? event.data.note.channel : event.data.control.channel;
            if (channel > 15 || message.channel != channel)
                std::abort();
            if (noteEvent && message.data1 != event.data.note.note)
                std::abort();
            if (event.type == SND_SEQ_EVENT_CONTROLLER && message.data1 != event.data.control.param)
                std::abort();
        }
        position += message.wordCount;
    }
    if (position != words.size())
        std::abort();
    if (asSysEx && words.size() % 2 != 0)
        std::abort();

    UMPEventList list;
    MIDIEventListInit(list, MIDIProtocol::MIDI1);
    for (std::size_t start = 0; start < words.size(); start += UMPEventList::maxPacketWords) {
        const std::size_t count = std::min(UMPEventList::maxPacketWords, words.size() - start);
        if (!MIDIEventListAdd(list, UMPEventList::unlimited, 0, std::span(words).subspan(start, count)))
            std::abort();
    }
    std::vector<uint8_t> records;
    MIDIEventListForEachEvent(list, OVCollectMIDIEvent, records);
    if (records.size() % 4 != 0)
        std::abort();
    for (std::size_t index = 0; index < records.size(); index += 4) {
        if (records[index + 1] > 15 || records[index + 2] > 127 || records[index + 3] > 127)
            std::abort();
    }
    OVMIDIChannelMap channels;
    OVApplyMIDIEvents(records, channels);
    return 0;
}

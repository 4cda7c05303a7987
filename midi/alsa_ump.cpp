#include "midi/alsa_ump.h"

#include <algorithm>

namespace orvane {

namespace {

    uint32_t channelWord(uint32_t status, uint32_t channel, uint32_t data1, uint32_t data2)
    {
        return 0x20000000u | (status << 20) | ((channel & 0x0F) << 16) | ((data1 & 0x7F) << 8)
            | (data2 & 0x7F);
    }

    uint32_t systemWord(uint32_t status, uint32_t data1 = 0, uint32_t data2 = 0)
    {
        return 0x10000000u | (status << 16) | ((data1 & 0x7F) << 8) | (data2 & 0x7F);
    }

    uint32_t clamp7(int value) { return static_cast<uint32_t>(std::clamp(value, 0, 127)); }

    // The fields that say which channel, note or controller a message is
    // about. A value past the MIDI range would alias another one once masked
    // (note 188 is note 60, channel 20 channel 4, controller 320 the pedal),
    // so such events are dropped instead.
    bool isChannel(unsigned channel) { return channel <= 15; }
    bool isDataByte(unsigned value) { return value <= 127; }
    bool isNoteEvent(const snd_seq_ev_note_t& note)
    {
        return isChannel(note.channel) && isDataByte(note.note);
    }

    void appendSysEx(const snd_seq_event_t& event, std::vector<uint32_t>& words)
    {
        const auto* bytes = static_cast<const uint8_t*>(event.data.ext.ptr);
        std::size_t length = event.data.ext.len;
        if (bytes == nullptr)
            length = 0;
        // The framing bytes are not part of a SysEx7 packet's payload.
        if (length > 0 && bytes[0] == 0xF0) {
            ++bytes;
            --length;
        }
        if (length > 0 && bytes[length - 1] == 0xF7)
            --length;
        std::size_t offset = 0;
        do {
            const std::size_t count = std::min<std::size_t>(6, length - offset);
            const bool first = offset == 0;
            const bool last = offset + count >= length;
            const uint32_t status = first && last ? 0 : first ? 1 : last ? 3 : 2;
            uint8_t payload[6] {};
            for (std::size_t index = 0; index < count; ++index)
                payload[index] = bytes[offset + index] & 0x7F;
            words.push_back(0x30000000u | (status << 20) | (static_cast<uint32_t>(count) << 16)
                | (uint32_t { payload[0] } << 8) | payload[1]);
            words.push_back((uint32_t { payload[2] } << 24) | (uint32_t { payload[3] } << 16)
                | (uint32_t { payload[4] } << 8) | payload[5]);
            offset += count;
        } while (offset < length);
    }

    // The fields an event's type reads lie in their ranges.
    bool isWellFormed(const snd_seq_event_t& event)
    {
        const snd_seq_ev_note_t& note = event.data.note;
        const snd_seq_ev_ctrl_t& control = event.data.control;
        switch (event.type) {
        case SND_SEQ_EVENT_NOTEON:
        case SND_SEQ_EVENT_NOTEOFF:
        case SND_SEQ_EVENT_KEYPRESS:
            if (!isNoteEvent(note))
                return false;
            break;
        case SND_SEQ_EVENT_CONTROLLER:
        case SND_SEQ_EVENT_CONTROL14:
            if (!isChannel(control.channel) || !isDataByte(control.param))
                return false;
            break;
        case SND_SEQ_EVENT_NONREGPARAM:
        case SND_SEQ_EVENT_REGPARAM:
            if (!isChannel(control.channel) || control.param > 16383)
                return false;
            break;
        case SND_SEQ_EVENT_PGMCHANGE:
        case SND_SEQ_EVENT_CHANPRESS:
            if (!isChannel(control.channel))
                return false;
            break;
        case SND_SEQ_EVENT_PITCHBEND:
            // -8192 to 8191 around the centre; anything else is not a bend.
            if (!isChannel(control.channel) || control.value < -8192 || control.value > 8191)
                return false;
            break;
        default:
            break;
        }
        return true;
    }

    // A channel voice event as its MIDI 1.0 messages; false for any other event.
    bool appendChannelEvent(const snd_seq_event_t& event, std::vector<uint32_t>& words)
    {
        const snd_seq_ev_note_t& note = event.data.note;
        const snd_seq_ev_ctrl_t& control = event.data.control;
        switch (event.type) {
        case SND_SEQ_EVENT_NOTEON:
            words.push_back(channelWord(0x9, note.channel, note.note, clamp7(note.velocity)));
            return true;
        case SND_SEQ_EVENT_NOTEOFF:
            words.push_back(channelWord(0x8, note.channel, note.note, clamp7(note.velocity)));
            return true;
        case SND_SEQ_EVENT_KEYPRESS:
            words.push_back(channelWord(0xA, note.channel, note.note, clamp7(note.velocity)));
            return true;
        case SND_SEQ_EVENT_CONTROLLER:
            words.push_back(channelWord(0xB, control.channel, control.param, clamp7(control.value)));
            return true;
        case SND_SEQ_EVENT_PGMCHANGE:
            words.push_back(channelWord(0xC, control.channel, clamp7(control.value), 0));
            return true;
        case SND_SEQ_EVENT_CHANPRESS:
            words.push_back(channelWord(0xD, control.channel, clamp7(control.value), 0));
            return true;
        case SND_SEQ_EVENT_PITCHBEND: {
            const auto bend = static_cast<uint32_t>(control.value + 8192);
            words.push_back(channelWord(0xE, control.channel, bend & 0x7F, bend >> 7));
            return true;
        }
        case SND_SEQ_EVENT_CONTROL14: {
            // A 14-bit controller is two MIDI controllers: MSB at the number, LSB 32 above.
            const auto value = static_cast<uint32_t>(std::clamp(control.value, 0, 16383));
            if (control.param < 32) {
                words.push_back(channelWord(0xB, control.channel, control.param, value >> 7));
                words.push_back(channelWord(0xB, control.channel, control.param + 32, value & 0x7F));
            } else {
                words.push_back(channelWord(0xB, control.channel, control.param, value & 0x7F));
            }
            return true;
        }
        case SND_SEQ_EVENT_NONREGPARAM:
        case SND_SEQ_EVENT_REGPARAM: {
            const bool registered = event.type == SND_SEQ_EVENT_REGPARAM;
            const auto value = static_cast<uint32_t>(std::clamp(control.value, 0, 16383));
            words.push_back(channelWord(0xB, control.channel, registered ? 101 : 99, control.param >> 7));
            words.push_back(channelWord(0xB, control.channel, registered ? 100 : 98, control.param));
            words.push_back(channelWord(0xB, control.channel, 6, value >> 7));
            words.push_back(channelWord(0xB, control.channel, 38, value & 0x7F));
            return true;
        }
        default:
            return false;
        }
    }

    // The system events that are their status byte alone.
    struct StatusOnly {
        int type;
        uint32_t status;
    };
    constexpr StatusOnly statusOnlyEvents[] = {
        { SND_SEQ_EVENT_TUNE_REQUEST, 0xF6 },
        { SND_SEQ_EVENT_CLOCK, 0xF8 },
        { SND_SEQ_EVENT_TICK, 0xF9 },
        { SND_SEQ_EVENT_START, 0xFA },
        { SND_SEQ_EVENT_CONTINUE, 0xFB },
        { SND_SEQ_EVENT_STOP, 0xFC },
        { SND_SEQ_EVENT_SENSING, 0xFE },
        { SND_SEQ_EVENT_RESET, 0xFF },
    };

    // A system event as its message; false for any other event.
    bool appendSystemEvent(const snd_seq_event_t& event, std::vector<uint32_t>& words)
    {
        for (const StatusOnly& only : statusOnlyEvents) {
            if (event.type == only.type) {
                words.push_back(systemWord(only.status));
                return true;
            }
        }
        const snd_seq_ev_ctrl_t& control = event.data.control;
        switch (event.type) {
        case SND_SEQ_EVENT_SONGPOS: {
            const auto position = static_cast<uint32_t>(std::clamp(control.value, 0, 16383));
            words.push_back(systemWord(0xF2, position & 0x7F, position >> 7));
            return true;
        }
        case SND_SEQ_EVENT_SONGSEL:
            words.push_back(systemWord(0xF3, clamp7(control.value)));
            return true;
        case SND_SEQ_EVENT_QFRAME:
            words.push_back(systemWord(0xF1, clamp7(control.value)));
            return true;
        case SND_SEQ_EVENT_SYSEX:
            if ((event.flags & SND_SEQ_EVENT_LENGTH_MASK) != SND_SEQ_EVENT_LENGTH_VARIABLE)
                return false;
            appendSysEx(event, words);
            return true;
        default:
            return false;
        }
    }

} // namespace

bool AlsaEventToUMP(const snd_seq_event_t& event, std::vector<uint32_t>& words)
{
    return isWellFormed(event) && (appendChannelEvent(event, words) || appendSystemEvent(event, words));
}

} // namespace orvane

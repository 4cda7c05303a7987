/*
 * Reduces MIDI messages to four-byte records and replays those into note state per channel.
 * OVCollectMIDIEvent filters a message and appends a record; OVApplyMIDIEvents walks such a buffer
 * and updates the state behind each channel key. Both depend on the byte order kind, channel key,
 * data1, data2 that OVAppendMIDIEventRecord writes.
 */
#include "midi/midi_events.h"

namespace orvane {

OVNoteSet::OVNoteSet(std::initializer_list<int> notes)
{
    for (int note : notes)
        insert(note);
}

void OVNoteSet::insert(int note)
{
    if (inRange(note))
        _bits.set(static_cast<std::size_t>(note));
}

void OVNoteSet::erase(int note)
{
    if (inRange(note))
        _bits.reset(static_cast<std::size_t>(note));
}

std::set<int> OVNoteSet::toSet() const
{
    std::set<int> notes;
    for (int note : *this)
        notes.insert(notes.end(), note);
    return notes;
}

// Striking a note again takes it out of the sustained set, so a note is in at most one of the two
// sets.
void OVMIDIChannelState::noteOn(int note)
{
    _held.insert(note);
    _sustained.erase(note);
}

void OVMIDIChannelState::noteOff(int note)
{
    // Without this check a stray note off with the pedal down would add a note that was never
    // struck.
    if (!_held.contains(note))
        return;
    _held.erase(note);
    if (_sustain)
        _sustained.insert(note);
}

// Releasing the pedal drops the notes it alone kept; keys still held stay.
void OVMIDIChannelState::setSustain(bool down)
{
    _sustain = down;
    if (!down)
        _sustained.clear();
}

void OVMIDIChannelState::clear()
{
    _held.clear();
    setSustain(false);
}

void OVAppendMIDIEventRecord(std::vector<uint8_t>& buffer, const OVMIDIEventRecord& record)
{
    buffer.insert(buffer.end(), { record.kind, record.channelKey, record.data1, record.data2 });
}

namespace {

    void collectSystem(std::vector<uint8_t>& buffer, uint8_t status)
    {
        if (status == OVMIDIEventKind::Stop || status == OVMIDIEventKind::SystemReset)
            OVAppendMIDIEventRecord(buffer, { status, 0, 0, 0 });
    }

    // OVApplyMIDIEvents releases the channel on any controller it does not recognise, so letting
    // another one through here, such as volume, would cut its notes.
    bool isKeptController(uint8_t controller)
    {
        return controller == OVMIDIController::SustainPedal || controller == OVMIDIController::AllSoundOff
            || controller == OVMIDIController::ResetAllControllers
            || controller == OVMIDIController::AllNotesOff;
    }

} // namespace

void OVCollectMIDIEvent(std::vector<uint8_t>& buffer, uint64_t /*timeStamp*/, const UMPMessage& message)
{
    switch (message.type) {
    case UMPMessageType::ChannelVoice1: {
        // Group 1, channel 2 gives key 0x12, so equal channels of different groups stay apart.
        const auto channelKey = static_cast<uint8_t>((message.group << 4) | (message.channel & 0x0F));
        const uint8_t status = message.status;
        if (status == OVMIDIEventKind::NoteOff || status == OVMIDIEventKind::NoteOn
            || (status == OVMIDIEventKind::ControlChange && isKeptController(message.data1)))
            OVAppendMIDIEventRecord(buffer, { status, channelKey, message.data1, message.data2 });
        break;
    }
    case UMPMessageType::System:
        collectSystem(buffer, message.status);
        break;
    case UMPMessageType::Undecoded:
        // The word 0x10FC0000 splits into type 1 and status 0xFC.
        if (message.wordCount > 0 && (message.words[0] >> 28) == UMPMessageType::System)
            collectSystem(buffer, static_cast<uint8_t>((message.words[0] >> 16) & 0xFF));
        break;
    default:
        break;
    }
}

void OVApplyMIDIEvents(std::span<const uint8_t> events, OVMIDIChannelMap& channels)
{
    // An incomplete record at the end is ignored: 10 bytes yield two records.
    for (std::size_t offset = 0; offset + 4 <= events.size(); offset += 4) {
        const uint8_t kind = events[offset];
        // Tested before the channel lookup because these records carry 0 as a placeholder key and
        // affect all channels.
        if (kind == OVMIDIEventKind::SystemReset || kind == OVMIDIEventKind::Stop) {
            channels.clear();
            continue;
        }
        OVMIDIChannelState& state = channels[events[offset + 1]];
        const uint8_t data1 = events[offset + 2];
        const uint8_t data2 = events[offset + 3];
        // A note on with velocity 0 counts as a note off and falls to the next branch.
        if (kind == OVMIDIEventKind::NoteOn && data2 != 0) {
            state.noteOn(data1);
        } else if (kind == OVMIDIEventKind::NoteOn || kind == OVMIDIEventKind::NoteOff) {
            state.noteOff(data1);
        } else if (data1 == OVMIDIController::ResetAllControllers) {
            state.setSustain(false);
        } else if (data1 == OVMIDIController::SustainPedal) {
            state.setSustain(data2 >= 64);
        } else {
            // Every other kind counts as a control change; All Sound Off, All
            // Notes Off and any other controller number release the channel.
            state.clear();
        }
    }
}

} // namespace orvane

#pragma once

// Per-channel note state and the four-byte event records that carry MIDI from
// the receive thread (OVCollectMIDIEvent) to the main thread
// (OVApplyMIDIEvents).

#include "midi/ump_event_list.h"

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <span>
#include <vector>

namespace orvane {

// A set of MIDI note numbers 0-127. Numbers outside that range are never
// members: inserting one does nothing, and contains() is false for it.
// Iteration is in ascending order.
class OVNoteSet {
public:
    static constexpr int noteCount = 128;

    OVNoteSet() = default;
    OVNoteSet(std::initializer_list<int> notes);

    [[nodiscard]] static constexpr bool inRange(int note) { return note >= 0 && note < noteCount; }

    void insert(int note);
    void erase(int note);
    void clear() { _bits.reset(); }
    [[nodiscard]] bool contains(int note) const
    {
        return inRange(note) && _bits.test(static_cast<std::size_t>(note));
    }
    [[nodiscard]] bool empty() const { return _bits.none(); }
    [[nodiscard]] std::size_t size() const { return _bits.count(); }
    [[nodiscard]] std::set<int> toSet() const;

    OVNoteSet& operator|=(const OVNoteSet& other)
    {
        _bits |= other._bits;
        return *this;
    }
    friend bool operator==(const OVNoteSet&, const OVNoteSet&) = default;

    class Iterator {
    public:
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const OVNoteSet* set, int note)
            : _set(set)
            , _note(note)
        {
            skip();
        }
        int operator*() const { return _note; }
        Iterator& operator++()
        {
            ++_note;
            skip();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a._note == b._note; }

    private:
        void skip()
        {
            while (_note < noteCount && !_set->_bits.test(static_cast<std::size_t>(_note)))
                ++_note;
        }
        const OVNoteSet* _set = nullptr;
        int _note = noteCount;
    };

    [[nodiscard]] Iterator begin() const { return Iterator(this, 0); }
    [[nodiscard]] Iterator end() const { return Iterator(this, noteCount); }

private:
    std::bitset<noteCount> _bits;
};

// The note state of one MIDI channel, or of the notes typed on the computer
// keyboard. A note is never held and sustained at once; the notes that sound
// are held() ∪ sustained().
class OVMIDIChannelState {
public:
    // Holds the note and takes it out of the sustained notes.
    void noteOn(int note);
    // Releases a held note: it keeps sounding as sustained when the pedal is
    // down. A note that is not held is left alone, even with the pedal down.
    void noteOff(int note);
    // Puts the pedal down or lifts it; lifting it ends every sustained note.
    void setSustain(bool down);
    // Releases everything and lifts the pedal.
    void clear();

    [[nodiscard]] const OVNoteSet& held() const { return _held; }
    [[nodiscard]] const OVNoteSet& sustained() const { return _sustained; }
    [[nodiscard]] bool sustain() const { return _sustain; }

private:
    OVNoteSet _held;
    OVNoteSet _sustained;
    bool _sustain = false;
};

// One four-byte event record, as appended to a byte buffer: kind, channel key
// ((UMP group << 4) | channel, 0 for Stop and Reset), data 1, data 2.
struct OVMIDIEventRecord {
    uint8_t kind = 0;
    uint8_t channelKey = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};
static_assert(sizeof(OVMIDIEventRecord) == 4);

namespace OVMIDIEventKind {
    inline constexpr uint8_t NoteOff = 8;
    inline constexpr uint8_t NoteOn = 9;
    inline constexpr uint8_t ControlChange = 11;
    inline constexpr uint8_t Stop = 0xFC;
    inline constexpr uint8_t SystemReset = 0xFF;
} // namespace OVMIDIEventKind

// The controllers a record is kept for; every other controller is dropped.
namespace OVMIDIController {
    inline constexpr uint8_t SustainPedal = 64;
    inline constexpr uint8_t AllSoundOff = 120;
    inline constexpr uint8_t ResetAllControllers = 121;
    inline constexpr uint8_t AllNotesOff = 123;
} // namespace OVMIDIController

// Channel key -> state of that channel, for one input connection.
using OVMIDIChannelMap = std::map<uint8_t, OVMIDIChannelState>;

// Appends the four bytes of a record to a buffer.
void OVAppendMIDIEventRecord(std::vector<uint8_t>& buffer, const OVMIDIEventRecord& record);

// Reduces one message to at most one record appended to buffer: note on and
// off, controllers 64, 120, 121 and 123, Stop and System Reset. Everything
// else (clock, pressure, pitch bend, other controllers, SysEx, MIDI 2.0 ...)
// appends nothing. The time stamp is not used.
// An Undecoded message whose first word is a system word (top four bits 1)
// is read as that system message.
void OVCollectMIDIEvent(std::vector<uint8_t>& buffer, uint64_t timeStamp, const UMPMessage& message);

// Plays whole four-byte records into a channel map, in order; trailing bytes
// that do not fill a record are ignored. Stop and System Reset empty the map;
// any other record creates the state of its channel key when missing.
void OVApplyMIDIEvents(std::span<const uint8_t> events, OVMIDIChannelMap& channels);

} // namespace orvane

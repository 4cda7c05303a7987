#pragma once

// Where a tick of a MIDI file stands: its time along the tempo map, and its
// bar and beat along the time signatures.

#include "midi/smf_reader.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace orvane {

// Tick arithmetic of long files overflows 64 bits long before 128.
__extension__ using OVMIDIWide = unsigned __int128;

// Milliseconds at ticks that never decrease, along tempos handed over in
// tick order (or along the SMPTE frame rate, where tempos change nothing),
// rounded to the nearest millisecond, halves up, and saturated at the
// largest 64-bit value.
class OVMIDITempoCounter {
public:
    explicit OVMIDITempoCounter(const OVSMFDivision& division)
        : _division(division)
    {
    }

    // Takes a tempo at or after the last one and at or before every tick
    // asked for from now on.
    void add(const OVSMFTempo& tempo);
    [[nodiscard]] uint64_t milliseconds(uint64_t tick) const;
    // The exact time since tick 0 in microseconds times ticks per quarter
    // note; 0 in an SMPTE file.
    [[nodiscard]] OVMIDIWide elapsed(uint64_t tick) const;
    // The tempo in force, microseconds per quarter.
    [[nodiscard]] uint64_t tempo() const { return _tempo; }

private:
    OVSMFDivision _division;
    uint64_t _segmentTick = 0;
    uint64_t _tempo = 500000; // 120 BPM until the file says otherwise
    OVMIDIWide _elapsed = 0;
};

// The same along a file's own tempo map.
class OVMIDITempoClock {
public:
    explicit OVMIDITempoClock(const OVSMFFile& file)
        : _file(file)
        , _counter(file.division)
    {
    }

    [[nodiscard]] uint64_t milliseconds(uint64_t tick);
    // The exact time since tick 0 in microseconds times ticks per quarter
    // note; 0 in an SMPTE file.
    [[nodiscard]] OVMIDIWide elapsed(uint64_t tick);
    // The tempo in force at the last tick asked for, microseconds per quarter.
    [[nodiscard]] uint64_t tempo() const { return _counter.tempo(); }

private:
    // Takes the file's tempos up to the tick.
    void reach(uint64_t tick);

    const OVSMFFile& _file;
    std::size_t _next = 0;
    OVMIDITempoCounter _counter;
};

// The time signature in force from a tick on, and the bar it starts.
struct OVMIDIMeter {
    uint64_t tick = 0;
    uint64_t bar = 1;
    uint64_t numerator = 4;
    uint8_t denominatorPower = 2;
};

// Bar and beat at ticks that never decrease, along time signatures handed
// over in tick order, in a file counted in ticks per quarter note. A bar
// holds `numerator` beats of 4 / 2^denominatorPower quarter notes, 4/4 until
// a signature says otherwise. A time signature that differs from the one in
// force starts a new bar at its tick; one equal to it changes nothing, nor
// does one with a zero numerator or a denominator beyond 2^30. Bar numbers
// saturate at the largest 64-bit value.
class OVMIDIBarCounter {
public:
    explicit OVMIDIBarCounter(uint16_t ticksPerQuarter)
        : _ticksPerQuarter(ticksPerQuarter)
    {
    }

    // Whether the signature would start a new bar.
    [[nodiscard]] bool startsBar(const OVSMFTimeSignature& signature) const;
    // Takes a signature at or after the last one and at or before every
    // tick asked for from now on.
    void add(const OVSMFTimeSignature& signature);
    // The bar from 1 and the beat from 1 in thousandths (1500 is beat 1.5).
    [[nodiscard]] std::pair<uint64_t, uint64_t> barAndBeatThousandths(uint64_t tick) const;
    // The meter in force.
    [[nodiscard]] const OVMIDIMeter& meter() const { return _meter; }

private:
    uint16_t _ticksPerQuarter;
    OVMIDIMeter _meter;
};

// The same along a file's own time signatures.
class OVMIDIBarClock {
public:
    explicit OVMIDIBarClock(const OVSMFFile& file)
        : _file(file)
        , _counter(file.division.ticksPerQuarter)
    {
    }

    // The bar from 1 and the beat from 1 in thousandths (1500 is beat 1.5).
    [[nodiscard]] std::pair<uint64_t, uint64_t> barAndBeatThousandths(uint64_t tick);
    // The meter in force at the last tick asked for.
    [[nodiscard]] const OVMIDIMeter& meter() const { return _counter.meter(); }
    // The tick of the next time signature that starts a new bar after the
    // last tick asked for; the largest 64-bit value when none follows.
    [[nodiscard]] uint64_t nextMeterTick() const;

private:
    const OVSMFFile& _file;
    std::size_t _next = 0;
    OVMIDIBarCounter _counter;
};

} // namespace orvane

#pragma once

// A small reader for Standard MIDI Files (format 0 and 1) over a byte span:
// the tracks' note and controller messages with their absolute ticks, the
// tempo map, the time signatures and where each track ends.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// How ticks map to time: ticks per quarter note, or SMPTE frames.
struct OVSMFDivision {
    // Ticks per quarter note; 0 in an SMPTE file.
    uint16_t ticksPerQuarter = 0;
    // SMPTE only: frames per second as the file writes them (24, 25, 29 for
    // 30 drop-frame, 30) and ticks per frame.
    uint8_t framesPerSecond = 0;
    uint8_t ticksPerFrame = 0;

    [[nodiscard]] bool smpte() const { return ticksPerQuarter == 0; }
};

// A note off, note on or control change. Other channel messages (pressure,
// program change, pitch bend) are read and dropped: nothing here uses them.
struct OVSMFChannelEvent {
    uint64_t tick = 0;
    uint8_t status = 0; // 0x80-0x9F or 0xB0-0xBF: kind in the high nibble, channel 0-15 in the low
    uint8_t data1 = 0;
    uint8_t data2 = 0;

    friend bool operator==(const OVSMFChannelEvent&, const OVSMFChannelEvent&) = default;
};

struct OVSMFTempo {
    uint64_t tick = 0;
    uint32_t microsecondsPerQuarter = 500000;
};

struct OVSMFTimeSignature {
    uint64_t tick = 0;
    uint8_t numerator = 4;
    uint8_t denominatorPower = 2; // the denominator is 2 to this power
};

// A key signature: sharps (1-7) or flats (-1 to -7) and the mode, as the
// file writes them; the file may hold values outside those ranges.
struct OVSMFKeySignature {
    uint64_t tick = 0;
    int8_t sharps = 0;
    uint8_t minor = 0; // 0 major, 1 minor
};

struct OVSMFTrack {
    std::vector<OVSMFChannelEvent> events; // in file order, ticks never decreasing
    // The text of the track's first Track Name event, its bytes as written
    // (at most the first 1024); absent when it has none.
    std::optional<std::string> name;
    // The tick of the End of Track event, or of the last event when the
    // chunk ends without one.
    uint64_t endTick = 0;
    // Where the chunk's events lie in the file's bytes: [dataBegin, dataEnd).
    std::size_t dataBegin = 0;
    std::size_t dataEnd = 0;
    // How many of its events are of each kind the reader keeps, whether
    // they are kept or not.
    std::size_t channelEventCount = 0;
    std::size_t tempoCount = 0;
    std::size_t timeSignatureCount = 0;
};

struct OVSMFFile {
    uint16_t format = 0;
    OVSMFDivision division;
    std::vector<OVSMFTrack> tracks; // the MTrk chunks in file order
    // From every track, by tick; at one tick in file order.
    std::vector<OVSMFTempo> tempos;
    std::vector<OVSMFTimeSignature> timeSignatures;
    std::vector<OVSMFKeySignature> keySignatures;
    // The file holds more tempos, time signatures or key signatures than
    // the read kept (OVSMFReadOptions::mostMapEntries).
    bool mapCut = false;
};

struct OVSMFReadResult {
    std::optional<OVSMFFile> file; // absent when the bytes are not a valid file
    // What is wrong and where, e.g. "running status with no status before it
    // at byte 22"; empty when the file was read.
    std::string error;
    std::size_t errorOffset = 0;
};

struct OVSMFReadOptions {
    // false: the file is checked whole, but the tracks' events, the tempos
    // and the time signatures are not kept; OVSMFTrackCursor reads them from
    // the bytes when they are needed, so the result holds a few bytes a track.
    bool keepEvents = true;
    // With keepEvents false, the tempos and time signatures are kept all
    // the same (the channel events alone are left in the bytes).
    bool keepTempoMap = false;
    // false: the key signatures are not kept either (a file may hold
    // millions of them).
    bool keepKeySignatures = true;
    // The most tempos, time signatures and key signatures kept, of each:
    // the rest are left out and the file says so.
    std::size_t mostMapEntries = std::numeric_limits<std::size_t>::max();
};

// As many tempos, time signatures and key signatures as any real file
// holds, and few enough that they cost little beside the file's bytes.
inline constexpr std::size_t mostChartedMapEntries = 250000;

// Reads a whole Standard MIDI File. Unknown chunks, SysEx and meta events
// other than Set Tempo, Time Signature, Key Signature, Track Name and End
// of Track are skipped; format 2
// is refused. Never reads outside bytes; the result holds at most a few
// times as many bytes as the file.
[[nodiscard]] OVSMFReadResult OVReadSMF(std::span<const uint8_t> bytes, const OVSMFReadOptions& options = {});

// One event of a track that the reader keeps, in 16 bytes: a walk over
// many tracks holds one for each.
struct OVSMFEvent {
    enum class Kind : uint8_t { channel, tempo, timeSignature };
    uint64_t tick = 0;
    uint32_t microsecondsPerQuarter = 0; // tempo
    Kind kind = Kind::channel;
    // Channel: status, data1, data2. Time signature: numerator, denominator power.
    std::array<uint8_t, 3> bytes {};

    [[nodiscard]] static OVSMFEvent of(const OVSMFChannelEvent& event)
    {
        return { event.tick, 0, Kind::channel, { event.status, event.data1, event.data2 } };
    }
    [[nodiscard]] static OVSMFEvent of(const OVSMFTempo& tempo)
    {
        return { tempo.tick, tempo.microsecondsPerQuarter, Kind::tempo, {} };
    }
    [[nodiscard]] static OVSMFEvent of(const OVSMFTimeSignature& signature)
    {
        return { signature.tick, 0, Kind::timeSignature,
            { signature.numerator, signature.denominatorPower, 0 } };
    }
    [[nodiscard]] OVSMFChannelEvent channel() const { return { tick, bytes[0], bytes[1], bytes[2] }; }
    [[nodiscard]] OVSMFTempo tempo() const { return { tick, microsecondsPerQuarter }; }
    [[nodiscard]] OVSMFTimeSignature timeSignature() const { return { tick, bytes[0], bytes[1] }; }
};

// Walks one track of a file that OVReadSMF accepted, straight from its
// bytes: the same events, in the same order, as the read keeps.
class OVSMFTrackCursor {
public:
    OVSMFTrackCursor(std::span<const uint8_t> bytes, const OVSMFTrack& track);
    // The next kept event; false at the end of the track.
    bool next(OVSMFEvent& event);

private:
    std::span<const uint8_t> _bytes;
    std::size_t _at;
    std::size_t _end;
    uint64_t _tick = 0;
    uint8_t _runningStatus = 0;
};

} // namespace orvane

#pragma once

// Builds the bytes of small Standard MIDI Files for tests.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace orvane::smf_bytes {

using Bytes = std::vector<uint8_t>;

inline Bytes variableLength(uint32_t value)
{
    Bytes bytes { static_cast<uint8_t>(value & 0x7F) };
    for (value >>= 7; value != 0; value >>= 7)
        bytes.insert(bytes.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return bytes;
}

inline void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

inline void appendBigEndian(Bytes& out, uint32_t value, int byteCount)
{
    for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}

// One event: its delta time, then its bytes as written (status included or
// not, for running status).
inline Bytes event(uint32_t delta, std::initializer_list<uint8_t> bytes)
{
    Bytes out = variableLength(delta);
    out.insert(out.end(), bytes);
    return out;
}

inline Bytes chunk(std::string_view type, const Bytes& data)
{
    Bytes out(type.begin(), type.end());
    appendBigEndian(out, static_cast<uint32_t>(data.size()), 4);
    append(out, data);
    return out;
}

inline Bytes header(uint16_t format, uint16_t trackCount, uint16_t division)
{
    Bytes data;
    appendBigEndian(data, format, 2);
    appendBigEndian(data, trackCount, 2);
    appendBigEndian(data, division, 2);
    return chunk("MThd", data);
}

// A track chunk of the events, closed by End of Track endDelta ticks after
// the last of them.
inline Bytes track(std::initializer_list<Bytes> events, uint32_t endDelta = 0)
{
    Bytes data;
    for (const Bytes& one : events)
        append(data, one);
    append(data, event(endDelta, { 0xFF, 0x2F, 0x00 }));
    return chunk("MTrk", data);
}

inline Bytes file(std::initializer_list<Bytes> chunks)
{
    Bytes out;
    for (const Bytes& one : chunks)
        append(out, one);
    return out;
}

inline Bytes tempo(uint32_t delta, uint32_t microsecondsPerQuarter)
{
    return event(delta,
        { 0xFF, 0x51, 0x03, static_cast<uint8_t>(microsecondsPerQuarter >> 16),
            static_cast<uint8_t>((microsecondsPerQuarter >> 8) & 0xFF),
            static_cast<uint8_t>(microsecondsPerQuarter & 0xFF) });
}

inline Bytes timeSignature(uint32_t delta, uint8_t numerator, uint8_t denominatorPower)
{
    return event(delta, { 0xFF, 0x58, 0x04, numerator, denominatorPower, 24, 8 });
}

} // namespace orvane::smf_bytes

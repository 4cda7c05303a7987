#pragma once

// Event lists of Universal MIDI Packets, the form in which MIDI reaches the
// decoder. A list holds packets (a time stamp and the 32-bit words of one or
// more messages); walking it splits the words into messages by their message
// type and hands each message decoded, the way the platform's own event-list
// walker does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane {

enum class MIDIProtocol : uint8_t { MIDI1 = 1, MIDI2 = 2 };

// UMP message types (bits 31-28 of a message's first word), and the value under
// which the walker hands over a message it does not decode.
namespace UMPMessageType {
    inline constexpr uint8_t Utility = 0x0;
    inline constexpr uint8_t System = 0x1;
    inline constexpr uint8_t ChannelVoice1 = 0x2;
    inline constexpr uint8_t SysEx7 = 0x3;
    inline constexpr uint8_t ChannelVoice2 = 0x4;
    inline constexpr uint8_t Data128 = 0x5;
    inline constexpr uint8_t Undecoded = 0xFF;
} // namespace UMPMessageType

// One message as the walker hands it over.
//  - ChannelVoice1: status is the status nibble (8 note off, 9 note on, 0xB
//    control change, ...), channel 0-15, data1/data2 the two data bytes (note
//    and velocity, controller and value, ...).
//  - System: status is the status byte (0xF8 clock, 0xFC Stop, 0xFF Reset, ...),
//    data1/data2 the bytes after it.
//  - ChannelVoice2: status nibble and channel as for ChannelVoice1.
//  - Undecoded: only words[0] (the raw first word) and wordCount are meaningful.
// words always holds the message's raw words (wordCount of them, the rest 0).
struct UMPMessage {
    uint8_t type = 0;
    uint8_t group = 0;
    uint8_t status = 0;
    uint8_t channel = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t wordCount = 0;
    std::array<uint32_t, 4> words {};
};

// Number of 32-bit words in a message of the given UMP message type (0-15):
// 0, 1, 2, 6, 7 one; 3, 4, 8, 9, 10 two; 11, 12 three; 5, 13, 14, 15 four.
[[nodiscard]] constexpr std::size_t UMPWordCount(uint8_t messageType)
{
    constexpr std::array<uint8_t, 16> counts { 1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4 };
    return counts[messageType & 0x0F];
}

// Decodes the message that starts at words[0]. Message types 0-5 are decoded;
// every other type, and a message whose words are cut short by the end of the
// span, comes back as Undecoded with its raw first word. An empty span gives
// an Undecoded message with wordCount 0.
[[nodiscard]] UMPMessage UMPDecodeMessage(std::span<const uint32_t> words);

// A packet: one time stamp and its words, a view into the list's storage.
struct UMPEventPacket {
    uint64_t timeStamp = 0;
    std::span<const uint32_t> words;
};

// A list of packets in one protocol. Packets are stored back to back in one
// word vector so that building a list costs one or two allocations.
class UMPEventList {
public:
    // The byte sizes the list accounts for when a caller gives MIDIEventListAdd
    // a size limit: a header, then per packet a time stamp and word count, then
    // its words. With one 64-word packet that is 276 bytes.
    static constexpr std::size_t headerBytes = 8;
    static constexpr std::size_t packetHeaderBytes = 12;
    static constexpr std::size_t maxPacketWords = 64;
    static constexpr std::size_t unlimited = SIZE_MAX;

    [[nodiscard]] MIDIProtocol protocol() const { return _protocol; }
    [[nodiscard]] std::size_t packetCount() const { return _packets.size(); }
    [[nodiscard]] UMPEventPacket packet(std::size_t index) const;
    [[nodiscard]] std::size_t byteSize() const;

private:
    friend void MIDIEventListInit(UMPEventList& list, MIDIProtocol protocol);
    friend bool MIDIEventListAdd(
        UMPEventList& list, std::size_t listSize, uint64_t timeStamp, std::span<const uint32_t> words);

    struct PacketEntry {
        uint64_t timeStamp;
        std::size_t offset;
        std::size_t count;
    };
    MIDIProtocol _protocol = MIDIProtocol::MIDI1;
    std::vector<PacketEntry> _packets;
    std::vector<uint32_t> _words;
};

// Empties the list and sets its protocol.
void MIDIEventListInit(UMPEventList& list, MIDIProtocol protocol);

// Appends a packet with the given time stamp and words. Returns false, and
// leaves the list unchanged, when the words are empty, more than
// maxPacketWords, or the list would grow past listSize bytes.
bool MIDIEventListAdd(
    UMPEventList& list, std::size_t listSize, uint64_t timeStamp, std::span<const uint32_t> words);

// Walks every message of every packet in order, calling
// visitor(timeStamp, message) once per message.
template <typename Visitor> void MIDIEventListForEachEvent(const UMPEventList& list, Visitor&& visitor)
{
    for (std::size_t index = 0; index < list.packetCount(); ++index) {
        const UMPEventPacket packet = list.packet(index);
        std::size_t position = 0;
        while (position < packet.words.size()) {
            const UMPMessage message = UMPDecodeMessage(packet.words.subspan(position));
            visitor(packet.timeStamp, message);
            position += message.wordCount;
        }
    }
}

// The platform's calling form: a visitor function and the context it is given.
// MIDIEventListForEachEvent(list, OVCollectMIDIEvent, buffer).
template <typename Context>
void MIDIEventListForEachEvent(
    const UMPEventList& list, void (*visitor)(Context&, uint64_t, const UMPMessage&), Context& context)
{
    MIDIEventListForEachEvent(
        list, [&](uint64_t timeStamp, const UMPMessage& message) { visitor(context, timeStamp, message); });
}

} // namespace orvane

/*
 * Stores packets and decodes the messages in them. MIDIEventListAdd appends a packet's words to
 * one shared vector and records where they start and how many there are; packet() turns that
 * record back into a view. The walker in the header passes the rest of such a view to
 * UMPDecodeMessage and moves on by the wordCount it gets back, so that count must be right even
 * for messages that are not decoded.
 */
#include "midi/ump_event_list.h"

#include <algorithm>

namespace orvane {

UMPMessage UMPDecodeMessage(std::span<const uint32_t> words)
{
    UMPMessage message;
    if (words.empty()) {
        // wordCount stays 0 here, so a loop that advances by it must not call this with no words
        // left.
        message.type = UMPMessageType::Undecoded;
        return message;
    }
    const uint32_t first = words[0];
    const auto type = static_cast<uint8_t>(first >> 28);
    const std::size_t count = UMPWordCount(type);
    if (count > words.size()) {
        // A message cut short by the end of its packet: hand over what there is
        // rather than read past the packet.
        message.type = UMPMessageType::Undecoded;
        // At least 1 and below the full count, so the walker moves exactly to the end of the
        // packet.
        message.wordCount = static_cast<uint8_t>(words.size());
        std::copy(words.begin(), words.end(), message.words.begin());
        return message;
    }
    message.wordCount = static_cast<uint8_t>(count);
    std::copy_n(words.begin(), count, message.words.begin());
    message.group = static_cast<uint8_t>((first >> 24) & 0x0F);
    switch (type) {
    case UMPMessageType::ChannelVoice1:
    case UMPMessageType::ChannelVoice2:
        message.type = type;
        // Status and channel share one byte: in 0x2A9B3C64 the 0x9B gives status 9 and channel 11.
        message.status = static_cast<uint8_t>((first >> 20) & 0x0F);
        message.channel = static_cast<uint8_t>((first >> 16) & 0x0F);
        message.data1 = static_cast<uint8_t>((first >> 8) & 0xFF);
        message.data2 = static_cast<uint8_t>(first & 0xFF);
        break;
    case UMPMessageType::System:
        message.type = type;
        // System messages have no channel, so the whole byte is the status, such as 0xF8.
        message.status = static_cast<uint8_t>((first >> 16) & 0xFF);
        message.data1 = static_cast<uint8_t>((first >> 8) & 0xFF);
        message.data2 = static_cast<uint8_t>(first & 0xFF);
        break;
    case UMPMessageType::Utility:
    case UMPMessageType::SysEx7:
    case UMPMessageType::Data128:
        message.type = type;
        message.status = static_cast<uint8_t>((first >> 20) & 0x0F);
        break;
    default:
        message.type = UMPMessageType::Undecoded;
        // The group was filled in before the type was known to be one that is not decoded. The
        // words and wordCount stay, so the walker can step over the message.
        message.group = 0;
        break;
    }
    return message;
}

UMPEventPacket UMPEventList::packet(std::size_t index) const
{
    const PacketEntry& entry = _packets.at(index);
    // The view points into _words; a later add may reallocate that vector and leave the view
    // dangling.
    return { entry.timeStamp, std::span<const uint32_t>(_words).subspan(entry.offset, entry.count) };
}

std::size_t UMPEventList::byteSize() const
{
    return headerBytes + _packets.size() * packetHeaderBytes + _words.size() * sizeof(uint32_t);
}

void MIDIEventListInit(UMPEventList& list, MIDIProtocol protocol)
{
    list._protocol = protocol;
    list._packets.clear();
    list._words.clear();
}

bool MIDIEventListAdd(
    UMPEventList& list, std::size_t listSize, uint64_t timeStamp, std::span<const uint32_t> words)
{
    // Both refusals come before the first change, which is what leaves the list untouched on
    // false.
    if (words.empty() || words.size() > UMPEventList::maxPacketWords)
        return false;
    const std::size_t added = UMPEventList::packetHeaderBytes + words.size() * sizeof(uint32_t);
    if (listSize != UMPEventList::unlimited && list.byteSize() + added > listSize)
        return false;
    // The offset must be taken before the words are inserted, while the size of _words is still
    // the index where they will begin.
    list._packets.push_back({ timeStamp, list._words.size(), words.size() });
    list._words.insert(list._words.end(), words.begin(), words.end());
    return true;
}

} // namespace orvane

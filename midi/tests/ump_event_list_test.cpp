/*
 * Builds event lists with MIDIEventListInit and MIDIEventListAdd, walks them and compares the
 * messages handed over. The tests cover how words are split into messages, what happens to a
 * message that its packet cuts short, and when a packet is refused. The helper walk() gathers the
 * visitor's calls into a vector, so that order, time stamps and contents can be checked
 * afterwards.
 */
#include "midi/ump_event_list.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvane;

namespace {

// Holds the message by value; its words sit in its own array, so it stays valid after the list is
// gone.
struct Seen {
    uint64_t timeStamp;
    UMPMessage message;
};

std::vector<Seen> walk(const UMPEventList& list)
{
    std::vector<Seen> seen;
    MIDIEventListForEachEvent(list, [&](uint64_t timeStamp, const UMPMessage& message) {
        seen.push_back({ timeStamp, message });
    });
    return seen;
}

} // namespace

// The sixteen words make eight messages. In 0x2A9B3C64 the nibbles 2, A, 9 and B are type, group
// 10, status 9 and channel 11, and the bytes 0x3C and 0x64 are 60 and 100. The final 0x20803C00 is
// found only if all four words of the undecoded 0xD message are skipped; otherwise 4, 5 and 6
// would show up as messages of type 0.
TEST(UMPEventList, SplitsPacketsIntoMessagesByType)
{
    // Types 0-2 take one word, 3-4 two, 5 four, 0xD four (not decoded).
    const std::vector<uint32_t> words { 0x00000000, 0x10F80000, 0x2A9B3C64, 0x30160000, 0x00000000,
        0x41903C00, 0xFFFF0000, 0x50000000, 1, 2, 3, 0xD0000000, 4, 5, 6, 0x20803C00 };
    UMPEventList list;
    MIDIEventListInit(list, MIDIProtocol::MIDI1);
    ASSERT_TRUE(MIDIEventListAdd(list, UMPEventList::unlimited, 42, words));
    const std::vector<Seen> seen = walk(list);

    struct Expected {
        uint8_t type, group, status, channel, data1, data2, wordCount;
        uint32_t first;
    };
    const Expected expected[] = {
        { 0x0, 0, 0, 0, 0, 0, 1, 0x00000000 },
        { 0x1, 0, 0xF8, 0, 0, 0, 1, 0x10F80000 },
        { 0x2, 10, 0x9, 11, 60, 100, 1, 0x2A9B3C64 },
        { 0x3, 0, 0x1, 0, 0, 0, 2, 0x30160000 },
        { 0x4, 1, 0x9, 0, 60, 0, 2, 0x41903C00 },
        { 0x5, 0, 0x0, 0, 0, 0, 4, 0x50000000 },
        { UMPMessageType::Undecoded, 0, 0, 0, 0, 0, 4, 0xD0000000 },
        { 0x2, 0, 0x8, 0, 60, 0, 1, 0x20803C00 },
    };
    // Must stop the test on a mismatch, because the loop indexes expected by the positions of
    // seen.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t index = 0; index < seen.size(); ++index) {
        SCOPED_TRACE(index);
        const UMPMessage& message = seen[index].message;
        const Expected& want = expected[index];
        EXPECT_EQ(seen[index].timeStamp, 42u);
        EXPECT_EQ(message.type, want.type);
        EXPECT_EQ(message.group, want.group);
        EXPECT_EQ(message.status, want.status);
        EXPECT_EQ(message.channel, want.channel);
        EXPECT_EQ(message.data1, want.data1);
        EXPECT_EQ(message.data2, want.data2);
        EXPECT_EQ(message.wordCount, want.wordCount);
        EXPECT_EQ(message.words[0], want.first);
    }
}

TEST(UMPEventList, AMessageCutShortEndsItsPacketUndecoded)
{
    UMPEventList list;
    MIDIEventListInit(list, MIDIProtocol::MIDI1);
    // The second message is of type 5 and needs four words, but only two are left in the packet.
    const std::vector<uint32_t> first { 0x20903C64, 0x50000000, 7 };
    const std::vector<uint32_t> second { 0x10FC0000 };
    ASSERT_TRUE(MIDIEventListAdd(list, UMPEventList::unlimited, 1, first));
    ASSERT_TRUE(MIDIEventListAdd(list, UMPEventList::unlimited, 2, second));
    const std::vector<Seen> seen = walk(list);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].message.type, UMPMessageType::Undecoded);
    EXPECT_EQ(seen[1].message.wordCount, 2u);
    EXPECT_EQ(seen[1].message.words[0], 0x50000000u);
    EXPECT_EQ(seen[2].timeStamp, 2u); // the next packet is read from its own start
    EXPECT_EQ(seen[2].message.status, 0xFC);
}

// The limit 276 is a header of 8 bytes, a packet header of 12 and 64 words of 4 bytes. One more
// single-word packet would need 16 bytes on top, 292 in all, and is refused.
TEST(UMPEventList, AddRespectsTheListSize)
{
    UMPEventList list;
    MIDIEventListInit(list, MIDIProtocol::MIDI1);
    const std::vector<uint32_t> full(UMPEventList::maxPacketWords, 0x10F80000);
    const std::vector<uint32_t> tooMany(UMPEventList::maxPacketWords + 1, 0x10F80000);
    const std::vector<uint32_t> none;
    const std::vector<uint32_t> one { 0x10FC0000 };

    EXPECT_FALSE(MIDIEventListAdd(list, UMPEventList::unlimited, 0, none));
    EXPECT_FALSE(MIDIEventListAdd(list, UMPEventList::unlimited, 0, tooMany));
    EXPECT_TRUE(MIDIEventListAdd(list, 276, 0, full)); // one full packet fits a 276-byte list
    EXPECT_EQ(list.byteSize(), 276u);
    EXPECT_FALSE(MIDIEventListAdd(list, 276, 0, one));
    EXPECT_EQ(list.packetCount(), 1u);

    // Starting over drops the stored packet, so the same limit has room again: 8 + 12 + 4 = 24
    // bytes.
    MIDIEventListInit(list, MIDIProtocol::MIDI2);
    EXPECT_EQ(list.packetCount(), 0u);
    EXPECT_EQ(list.protocol(), MIDIProtocol::MIDI2);
    EXPECT_TRUE(MIDIEventListAdd(list, 276, 0, one));
    EXPECT_TRUE(walk(UMPEventList {}).empty());
}

/*
 * Checks the two halves of note tracking: OVCollectMIDIEvent turns UMP messages into four-byte
 * records, and OVApplyMIDIEvents plays such records onto a map of channel states. A record is
 * kind, channel key, data 1 and data 2. The playback tests write records directly through
 * records(), the collect tests start from UMP words, and one test joins both halves. Held and
 * sustained notes are compared separately, because a note belongs to at most one of the two sets.
 */
#include "midi/midi_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;

namespace {

// Encodes the list in order into one buffer, the form that OVApplyMIDIEvents reads. The kinds used
// here are 8 for note off, 9 for note on, 11 for a controller, and 0xFC and 0xFF for Stop and
// System Reset.
std::vector<uint8_t> records(std::initializer_list<OVMIDIEventRecord> list)
{
    std::vector<uint8_t> buffer;
    for (const OVMIDIEventRecord& record : list)
        OVAppendMIDIEventRecord(buffer, record);
    return buffer;
}

// Adds the words as one packet at time 0 and returns the records collected from it.
std::vector<uint8_t> collectWords(std::initializer_list<uint32_t> words)
{
    UMPEventList list;
    MIDIEventListInit(list, MIDIProtocol::MIDI1);
    std::vector<uint32_t> storage(words);
    EXPECT_TRUE(MIDIEventListAdd(list, UMPEventList::unlimited, 0, storage));
    std::vector<uint8_t> buffer;
    MIDIEventListForEachEvent(list, OVCollectMIDIEvent, buffer);
    return buffer;
}

} // namespace

TEST(MIDIPlayback, PedalSequenceAcrossTwoChannels)
{
    OVMIDIChannelMap channels;
    // On channel 0 note 60 is released before the pedal goes down, so nothing is left to sustain.
    // On channel 1 the pedal is down when the note on with velocity 0 arrives, which counts as a
    // release and moves 60 from held to sustained.
    OVApplyMIDIEvents(records({ { 9, 0, 60, 100 }, { 9, 1, 60, 100 }, { 8, 0, 60, 0 }, { 11, 0, 64, 127 },
                          { 8, 0, 62, 0 }, { 11, 1, 64, 127 }, { 9, 1, 60, 0 } }),
        channels);
    // Has to come before the lookups below, because operator[] creates a channel that is not there
    // yet.
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_TRUE(channels[0].held().empty());
    EXPECT_TRUE(channels[0].sustained().empty()); // 60 ended before the pedal; 62 was never held
    EXPECT_TRUE(channels[0].sustain());
    EXPECT_TRUE(channels[1].held().empty());
    EXPECT_EQ(channels[1].sustained(), OVNoteSet({ 60 })); // the velocity-0 note on released it
    EXPECT_TRUE(channels[1].sustain());

    OVApplyMIDIEvents(records({ { 11, 1, 64, 0 } }), channels);
    EXPECT_FALSE(channels[1].sustain());
    EXPECT_TRUE(channels[1].sustained().empty());
    EXPECT_TRUE(channels[0].sustain()); // each channel has its own pedal
}

TEST(MIDIPlayback, ControllersOnHeldAndSustainedNotes)
{
    // Each row: 60 held, 62 sustained with the pedal down, then one controller.
    struct Row {
        uint8_t controller;
        uint8_t value;
        OVNoteSet held;
        OVNoteSet sustained;
        bool pedal;
    };
    // Controller 64 splits at 64, and 121 lifts the pedal whatever its value. 120 and 123 empty
    // both sets and lift the pedal as well.
    const Row rows[] = {
        { 64, 63, { 60 }, {}, false }, // 0-63 lift the pedal
        { 64, 64, { 60 }, { 62 }, true }, // 64-127 keep it down
        { 64, 0, { 60 }, {}, false },
        { 121, 127, { 60 }, {}, false }, // reset controllers: pedal up, held notes stay
        { 120, 0, {}, {}, false }, // all sound off
        { 123, 0, {}, {}, false }, // all notes off
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("controller " + std::to_string(row.controller) + " value " + std::to_string(row.value));
        OVMIDIChannelMap channels;
        // The order sets up the state: 62 is pressed and released while the pedal is down, so it
        // is sustained, and 60 is pressed afterwards and stays held.
        OVApplyMIDIEvents(records({ { 11, 3, 64, 127 }, { 9, 3, 62, 90 }, { 8, 3, 62, 0 }, { 9, 3, 60, 90 },
                              { 11, 3, row.controller, row.value } }),
            channels);
        EXPECT_EQ(channels[3].held(), row.held);
        EXPECT_EQ(channels[3].sustained(), row.sustained);
        EXPECT_EQ(channels[3].sustain(), row.pedal);
    }
}

TEST(MIDIPlayback, NoteOnOfASustainedNoteHoldsItAgain)
{
    OVMIDIChannelState state;
    state.setSustain(true);
    state.noteOn(64);
    state.noteOff(64);
    EXPECT_EQ(state.sustained(), OVNoteSet({ 64 }));
    // Pressing 64 again takes it out of the sustained set. If it stayed in both, lifting the pedal
    // could not be told apart from releasing the key.
    state.noteOn(64);
    EXPECT_EQ(state.held(), OVNoteSet({ 64 }));
    EXPECT_TRUE(state.sustained().empty());
    state.noteOff(64);
    EXPECT_TRUE(state.held().empty());
    EXPECT_EQ(state.sustained(), OVNoteSet({ 64 }));
}

TEST(MIDIPlayback, ReleasingANoteThatIsNotHeldChangesNothing)
{
    // The pedal-down round matters most: a release that skipped the test for being held would put
    // 60 and 59 into the sustained set.
    for (const bool pedal : { false, true }) {
        SCOPED_TRACE(pedal ? "pedal down" : "pedal up");
        OVMIDIChannelMap channels;
        OVApplyMIDIEvents(records({ { 11, 0, 64, pedal ? uint8_t(127) : uint8_t(0) }, { 9, 0, 61, 80 },
                              { 9, 0, 60, 0 }, { 8, 0, 59, 0 } }),
            channels);
        EXPECT_EQ(channels[0].held(), OVNoteSet({ 61 }));
        EXPECT_TRUE(channels[0].sustained().empty());
    }
}

TEST(MIDIPlayback, StopAndResetEmptyTheWholeMap)
{
    for (const uint8_t kind : { uint8_t(0xFC), uint8_t(0xFF) }) {
        SCOPED_TRACE(kind);
        OVMIDIChannelMap channels;
        // The resetting record sits in the middle of the buffer, so records before it are wiped
        // and those after it count. Channel key 17 (group 1, channel 1) shows that a reset in
        // group 0 reaches the other groups too.
        OVApplyMIDIEvents(
            records({ { 9, 0, 60, 1 }, { 11, 17, 64, 127 }, { kind, 0, 0, 0 }, { 9, 2, 67, 1 } }), channels);
        ASSERT_EQ(channels.size(), 1u); // only the note after the reset remains
        EXPECT_EQ(channels[2].held(), OVNoteSet({ 67 }));
    }
}

TEST(MIDIPlayback, OnlyWholeRecordsApply)
{
    const std::vector<uint8_t> bytes { 9, 0, 60, 100, 9, 0, 62, 100 };
    // Cuts the buffer at each length from 0 to 8. At 5, 6 or 7 bytes the first record applies and
    // the incomplete rest is ignored without being read as a record.
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        OVMIDIChannelMap channels;
        OVApplyMIDIEvents(std::span(bytes).first(length), channels);
        const OVNoteSet expected = length < 4 ? OVNoteSet {}
            : length < 8                      ? OVNoteSet { 60 }
                                              : OVNoteSet { 60, 62 };
        // Checked before channels[0], which would add the channel for the lengths below 4.
        EXPECT_EQ(channels.size(), length < 4 ? 0u : 1u);
        EXPECT_EQ(channels[0].held(), expected);
    }
}

TEST(MIDIPlayback, RecordsThatChangeNothingStillCreateTheirChannel)
{
    OVMIDIChannelMap channels;
    OVApplyMIDIEvents(records({ { 8, 5, 60, 0 }, { 11, 6, 64, 0 } }), channels);
    ASSERT_EQ(channels.size(), 2u);
    // contains() is used because a lookup with operator[] would create the channel and prove
    // nothing.
    EXPECT_TRUE(channels.contains(5));
    EXPECT_TRUE(channels.contains(6));
}

TEST(MIDIPlayback, NotesOutsideTheMIDIRangeAreNeverMembers)
{
    OVMIDIChannelState state;
    state.setSustain(true);
    // The pedal is down, so an unchecked release could also leave the note in the sustained set.
    // The queries have to accept these values too and answer false for them.
    for (const int note : { -1, 128, 200, -100000, 1 << 30 }) {
        SCOPED_TRACE(note);
        state.noteOn(note);
        state.noteOff(note);
        EXPECT_FALSE(state.held().contains(note));
        EXPECT_FALSE(state.sustained().contains(note));
    }
    EXPECT_TRUE(state.held().empty());
    EXPECT_TRUE(state.sustained().empty());

    // A record byte above 127 (never valid MIDI data) is dropped the same way.
    OVMIDIChannelMap channels;
    OVApplyMIDIEvents(records({ { 9, 0, 200, 100 }, { 9, 0, 127, 100 } }), channels);
    EXPECT_EQ(channels[0].held(), OVNoteSet({ 127 }));
}

TEST(MIDIPlayback, NoteSetIteratesInAscendingOrder)
{
    const OVNoteSet notes { 64, 0, 127, 60 };
    // 0 and 127 are the ends of the range, so an iteration that starts or stops one note off shows
    // here.
    EXPECT_EQ(std::vector<int>(notes.begin(), notes.end()), (std::vector<int> { 0, 60, 64, 127 }));
    EXPECT_EQ(notes.toSet(), (std::set<int> { 0, 60, 64, 127 }));
    EXPECT_EQ(notes.size(), 4u);
}

TEST(MIDICollect, RecordsForEachMessage)
{
    struct Row {
        const char* what;
        std::vector<uint32_t> words;
        std::vector<uint8_t> bytes;
    };
    // The channel key is group * 16 + channel, so group 15 with channel 15 gives 255 and still
    // fits a byte. Of the controllers only 64, 120, 121 and 123 give records. The dropped rows
    // also check message lengths: the 1, 2, 3 after 0x50000000 are data of that message, and
    // 0xF0FC0000 is a stream message although it holds the byte FC.
    const std::vector<Row> rows = {
        { "note on", { 0x20903C64 }, { 9, 0, 60, 100 } },
        { "note off keeps its velocity", { 0x20833C40 }, { 8, 3, 60, 64 } },
        { "note on with velocity 0", { 0x20913C00 }, { 9, 1, 60, 0 } },
        { "group 1 channel 0 is channel key 16", { 0x21903C64 }, { 9, 16, 60, 100 } },
        { "group 15 channel 15 is channel key 255", { 0x2F9F3C64 }, { 9, 255, 60, 100 } },
        { "sustain pedal", { 0x20B0407F }, { 11, 0, 64, 127 } },
        { "all sound off", { 0x20B07800 }, { 11, 0, 120, 0 } },
        { "reset all controllers", { 0x20B07900 }, { 11, 0, 121, 0 } },
        { "all notes off", { 0x20B07B00 }, { 11, 0, 123, 0 } },
        { "other controllers are dropped", { 0x20B00140, 0x20B00740, 0x20B07A00, 0x20B07C00 }, {} },
        { "poly pressure, program, channel pressure, pitch bend",
            { 0x20A03C10, 0x20C00500, 0x20D04000, 0x20E00040 }, {} },
        { "Stop", { 0x10FC0000 }, { 252, 0, 0, 0 } },
        { "System Reset in group 3", { 0x13FF0000 }, { 255, 0, 0, 0 } },
        { "clock, start, continue, active sensing, song position",
            { 0x10F80000, 0x10FA0000, 0x10FB0000, 0x10FE0000, 0x10F21020 }, {} },
        { "utility, SysEx and MIDI 2.0 note on",
            { 0x00000000, 0x30160000, 0x00000000, 0x40903C00, 0xFFFF0000 }, {} },
        { "128-bit data and stream messages", { 0x50000000, 1, 2, 3, 0xF0FC0000, 0, 0, 0 }, {} },
        { "a message cut short is dropped", { 0x20903C64, 0x40903C00 }, { 9, 0, 60, 100 } },
        { "several messages in one packet", { 0x20903C64, 0x10F80000, 0x20B0407F, 0x10FC0000 },
            { 9, 0, 60, 100, 11, 0, 64, 127, 252, 0, 0, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        UMPEventList list;
        MIDIEventListInit(list, MIDIProtocol::MIDI1);
        // The time stamp 7 appears in no expected row, as records carry no time.
        ASSERT_TRUE(MIDIEventListAdd(list, UMPEventList::unlimited, 7, row.words));
        std::vector<uint8_t> buffer;
        MIDIEventListForEachEvent(list, OVCollectMIDIEvent, buffer);
        EXPECT_EQ(buffer, row.bytes);
    }
}

TEST(MIDICollect, UndecodedSystemWordsAreReadFromTheirRawWord)
{
    struct Row {
        uint32_t word;
        std::vector<uint8_t> bytes;
    };
    // For an undecoded message the collector looks at the raw word and accepts only Stop and
    // System Reset of the system type, in any group. 0xF0FF0000 has FF in the same place but
    // another message type, so it gives nothing.
    const Row rows[] = {
        { 0x10FC0000, { 252, 0, 0, 0 } },
        { 0x15FF1234, { 255, 0, 0, 0 } },
        { 0x10F80000, {} },
        { 0x20903C64, {} }, // a channel word handed over undecoded is not read
        { 0xF0FF0000, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        // Built by hand, since the point is a message that was passed on without being decoded.
        UMPMessage message;
        message.type = UMPMessageType::Undecoded;
        message.wordCount = 1;
        message.words[0] = row.word;
        std::vector<uint8_t> buffer;
        OVCollectMIDIEvent(buffer, 0, message);
        EXPECT_EQ(buffer, row.bytes);
    }
}

TEST(MIDICollect, StopWordCollectsAndEmptiesTheMap)
{
    OVMIDIChannelMap channels;
    OVApplyMIDIEvents(records({ { 9, 0, 60, 100 }, { 11, 1, 64, 127 } }), channels);
    const std::vector<uint8_t> buffer = collectWords({ 0x10FC0000 });
    EXPECT_EQ(buffer, (std::vector<uint8_t> { 252, 0, 0, 0 }));
    // The same bytes that the collector produced are applied, so a change of the record format in
    // one half alone fails here.
    OVApplyMIDIEvents(buffer, channels);
    EXPECT_TRUE(channels.empty());
}

TEST(MIDICollect, AppendsToWhatTheBufferHolds)
{
    std::vector<uint8_t> buffer { 1, 2 };
    UMPMessage message = UMPDecodeMessage(std::vector<uint32_t> { 0x20903C64 });
    OVCollectMIDIEvent(buffer, 0, message);
    // The two bytes already there stay in front, which is what lets one buffer gather a whole
    // event list.
    EXPECT_EQ(buffer, (std::vector<uint8_t> { 1, 2, 9, 0, 60, 100 }));
}

#include "midi/alsa_ump.h"
#include "midi/midi_events.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

using namespace orvane;

namespace {

snd_seq_event_t makeEvent(const std::function<void(snd_seq_event_t&)>& fill)
{
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    fill(event);
    return event;
}

} // namespace

TEST(AlsaEventToUMP, WordsForEachKindOfEvent)
{
    static const uint8_t sysex[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
    static const uint8_t longSysex[] = { 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7 };
    struct Row {
        const char* what;
        snd_seq_event_t event;
        std::vector<uint32_t> words;
    };
    const std::vector<Row> rows = {
        { "note on", makeEvent([](auto& e) { snd_seq_ev_set_noteon(&e, 3, 60, 100); }), { 0x20933C64 } },
        { "note on with velocity 0 stays a note on",
            makeEvent([](auto& e) { snd_seq_ev_set_noteon(&e, 0, 60, 0); }), { 0x20903C00 } },
        { "note off", makeEvent([](auto& e) { snd_seq_ev_set_noteoff(&e, 15, 127, 64); }), { 0x208F7F40 } },
        { "poly pressure", makeEvent([](auto& e) { snd_seq_ev_set_keypress(&e, 1, 60, 20); }),
            { 0x20A13C14 } },
        { "sustain pedal", makeEvent([](auto& e) { snd_seq_ev_set_controller(&e, 2, 64, 127); }),
            { 0x20B2407F } },
        { "controller value clamped", makeEvent([](auto& e) { snd_seq_ev_set_controller(&e, 0, 64, 300); }),
            { 0x20B0407F } },
        { "program change", makeEvent([](auto& e) { snd_seq_ev_set_pgmchange(&e, 4, 5); }), { 0x20C40500 } },
        { "channel pressure", makeEvent([](auto& e) { snd_seq_ev_set_chanpress(&e, 0, 64); }),
            { 0x20D04000 } },
        { "pitch bend centre", makeEvent([](auto& e) { snd_seq_ev_set_pitchbend(&e, 0, 0); }),
            { 0x20E00040 } },
        { "pitch bend lowest", makeEvent([](auto& e) { snd_seq_ev_set_pitchbend(&e, 0, -8192); }),
            { 0x20E00000 } },
        { "14-bit controller", makeEvent([](auto& e) {
             e.type = SND_SEQ_EVENT_CONTROL14;
             e.data.control.param = 7;
             e.data.control.value = (100 << 7) | 5;
         }),
            { 0x20B00764, 0x20B02705 } },
        { "clock", makeEvent([](auto& e) { e.type = SND_SEQ_EVENT_CLOCK; }), { 0x10F80000 } },
        { "start", makeEvent([](auto& e) { e.type = SND_SEQ_EVENT_START; }), { 0x10FA0000 } },
        { "stop", makeEvent([](auto& e) { e.type = SND_SEQ_EVENT_STOP; }), { 0x10FC0000 } },
        { "reset", makeEvent([](auto& e) { e.type = SND_SEQ_EVENT_RESET; }), { 0x10FF0000 } },
        { "tune request", makeEvent([](auto& e) { e.type = SND_SEQ_EVENT_TUNE_REQUEST; }), { 0x10F60000 } },
        { "tick", makeEvent([](auto& e) { e.type = SND_SEQ_EVENT_TICK; }), { 0x10F90000 } },
        { "continue", makeEvent([](auto& e) { e.type = SND_SEQ_EVENT_CONTINUE; }), { 0x10FB0000 } },
        { "active sensing", makeEvent([](auto& e) { e.type = SND_SEQ_EVENT_SENSING; }), { 0x10FE0000 } },
        { "song position", makeEvent([](auto& e) {
             e.type = SND_SEQ_EVENT_SONGPOS;
             e.data.control.value = 200;
         }),
            { 0x10F24801 } },
        { "sysex in one packet",
            makeEvent([](auto& e) { snd_seq_ev_set_sysex(&e, sizeof sysex, (void*)sysex); }),
            { 0x30047E7F, 0x06010000 } },
        { "sysex over two packets",
            makeEvent([](auto& e) { snd_seq_ev_set_sysex(&e, sizeof longSysex, (void*)longSysex); }),
            { 0x30160102, 0x03040506, 0x30320708, 0x00000000 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint32_t> words;
        EXPECT_TRUE(AlsaEventToUMP(row.event, words));
        EXPECT_EQ(words, row.words);
    }
}

TEST(AlsaEventToUMP, EventsThatAreNotMIDIGiveNoWords)
{
    const int types[] = { SND_SEQ_EVENT_PORT_SUBSCRIBED, SND_SEQ_EVENT_PORT_UNSUBSCRIBED,
        SND_SEQ_EVENT_CLIENT_START, SND_SEQ_EVENT_CLIENT_EXIT, SND_SEQ_EVENT_PORT_START,
        SND_SEQ_EVENT_PORT_EXIT, SND_SEQ_EVENT_PORT_CHANGE, SND_SEQ_EVENT_ECHO, SND_SEQ_EVENT_TEMPO,
        SND_SEQ_EVENT_NOTE, SND_SEQ_EVENT_USR0, SND_SEQ_EVENT_NONE };
    for (const int type : types) {
        SCOPED_TRACE(type);
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        event.type = static_cast<snd_seq_event_type_t>(type);
        std::vector<uint32_t> words;
        EXPECT_FALSE(AlsaEventToUMP(event, words));
        EXPECT_TRUE(words.empty());
    }
}

TEST(AlsaEventToUMP, ValuesOutsideTheMIDIRangesAreDroppedNotAliased)
{
    struct Row {
        const char* what;
        snd_seq_event_t event;
    };
    const std::vector<Row> rows = {
        { "note 188", makeEvent([](auto& e) { snd_seq_ev_set_noteon(&e, 0, 188, 100); }) },
        { "note off 200", makeEvent([](auto& e) { snd_seq_ev_set_noteoff(&e, 0, 200, 0); }) },
        { "note on channel 20", makeEvent([](auto& e) { snd_seq_ev_set_noteon(&e, 20, 60, 100); }) },
        { "pressure channel 16", makeEvent([](auto& e) { snd_seq_ev_set_keypress(&e, 16, 60, 1); }) },
        { "controller 320", makeEvent([](auto& e) { snd_seq_ev_set_controller(&e, 0, 320, 127); }) },
        { "controller on channel 255",
            makeEvent([](auto& e) { snd_seq_ev_set_controller(&e, 255, 64, 127); }) },
        { "14-bit controller 160", makeEvent([](auto& e) {
             e.type = SND_SEQ_EVENT_CONTROL14;
             e.data.control.param = 160;
         }) },
        { "registered parameter 20000", makeEvent([](auto& e) {
             e.type = SND_SEQ_EVENT_REGPARAM;
             e.data.control.param = 20000;
         }) },
        { "program change channel 17", makeEvent([](auto& e) { snd_seq_ev_set_pgmchange(&e, 17, 5); }) },
        { "pitch bend INT_MAX", makeEvent([](auto& e) { snd_seq_ev_set_pitchbend(&e, 0, INT_MAX); }) },
        { "pitch bend INT_MIN", makeEvent([](auto& e) { snd_seq_ev_set_pitchbend(&e, 0, INT_MIN); }) },
        { "pitch bend 8192", makeEvent([](auto& e) { snd_seq_ev_set_pitchbend(&e, 0, 8192); }) },
        { "pitch bend -8193", makeEvent([](auto& e) { snd_seq_ev_set_pitchbend(&e, 0, -8193); }) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint32_t> words;
        EXPECT_FALSE(AlsaEventToUMP(row.event, words));
        EXPECT_TRUE(words.empty());
    }
}

TEST(AlsaEventToUMP, EdgesOfTheMIDIRangesAreKept)
{
    struct Row {
        const char* what;
        snd_seq_event_t event;
        std::vector<uint32_t> words;
    };
    const std::vector<Row> rows = {
        { "pitch bend highest", makeEvent([](auto& e) { snd_seq_ev_set_pitchbend(&e, 15, 8191); }),
            { 0x20EF7F7F } },
        { "note 127 on channel 15", makeEvent([](auto& e) { snd_seq_ev_set_noteon(&e, 15, 127, 1); }),
            { 0x209F7F01 } },
        // A velocity past 127 is a loud note, never a release by velocity 0.
        { "note on velocity 128", makeEvent([](auto& e) { snd_seq_ev_set_noteon(&e, 0, 60, 128); }),
            { 0x20903C7F } },
        { "note off velocity 200", makeEvent([](auto& e) { snd_seq_ev_set_noteoff(&e, 0, 60, 200); }),
            { 0x20803C7F } },
        { "controller 127", makeEvent([](auto& e) { snd_seq_ev_set_controller(&e, 0, 127, 0); }),
            { 0x20B07F00 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint32_t> words;
        EXPECT_TRUE(AlsaEventToUMP(row.event, words));
        EXPECT_EQ(words, row.words);
    }
}

TEST(AlsaEventToUMP, DecodesToTheRecordsTheManagerApplies)
{
    // The path of the receive thread: event -> words -> event list -> records.
    std::vector<snd_seq_event_t> events(4);
    for (auto& event : events)
        snd_seq_ev_clear(&event);
    snd_seq_ev_set_noteon(&events[0], 1, 62, 90);
    snd_seq_ev_set_controller(&events[1], 1, 123, 0);
    snd_seq_ev_set_pitchbend(&events[2], 1, 100);
    events[3].type = SND_SEQ_EVENT_RESET;
    std::vector<uint32_t> words;
    for (const auto& event : events)
        AlsaEventToUMP(event, words);
    UMPEventList list;
    MIDIEventListInit(list, MIDIProtocol::MIDI1);
    ASSERT_TRUE(MIDIEventListAdd(list, UMPEventList::unlimited, 0, words));
    std::vector<uint8_t> buffer;
    MIDIEventListForEachEvent(list, OVCollectMIDIEvent, buffer);
    EXPECT_EQ(buffer, (std::vector<uint8_t> { 9, 1, 62, 90, 11, 1, 123, 0, 255, 0, 0, 0 }));
}

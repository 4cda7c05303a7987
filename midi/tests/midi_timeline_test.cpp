#include "midi/midi_timeline.h"

#include "midi/tests/smf_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::smf_bytes;

namespace {

// One expected state; beat in thousandths, 0 for "no bar and beat".
struct Expected {
    uint64_t milliseconds;
    uint64_t bar;
    uint64_t beat;
    std::vector<int> notes;
    bool sustain = false;
};

bool sameState(const OVMIDIFileState& a, const OVMIDIFileState& b)
{
    return a.tick == b.tick && a.timeMilliseconds == b.timeMilliseconds && a.bar == b.bar
        && a.beatThousandths == b.beatThousandths && a.notes == b.notes && a.sustain == b.sustain;
}

// The timeline of the events read, checked to be the same as the one read
// straight from the bytes.
std::vector<OVMIDIFileState> timelineOf(const Bytes& bytes, const OVMIDITimelineOptions& options = {})
{
    const OVSMFReadResult read = OVReadSMF(bytes);
    EXPECT_TRUE(read.file) << read.error;
    if (!read.file)
        return {};
    std::vector<OVMIDIFileState> states = OVMIDIFileTimeline(*read.file, options);
    std::vector<OVMIDIFileState> streamed;
    const OVSMFReadResult layout
        = OVForEachMIDIFileStateOfBytes(bytes, options, [&](const OVMIDIFileState& state) {
              streamed.push_back(state);
              return true;
          });
    EXPECT_TRUE(layout.file);
    EXPECT_TRUE(std::equal(states.begin(), states.end(), streamed.begin(), streamed.end(), sameState));
    if (layout.file) {
        EXPECT_TRUE(layout.file->tempos.empty() && layout.file->timeSignatures.empty());
        for (const OVSMFTrack& track : layout.file->tracks)
            EXPECT_TRUE(track.events.empty());
    }
    return states;
}

void expectStates(const std::vector<OVMIDIFileState>& states, const std::vector<Expected>& expected)
{
    ASSERT_EQ(states.size(), expected.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i));
        const OVMIDIFileState& state = states[i];
        EXPECT_EQ(state.timeMilliseconds, expected[i].milliseconds);
        if (expected[i].bar == 0) {
            EXPECT_FALSE(state.bar);
            EXPECT_FALSE(state.beatThousandths);
        } else {
            EXPECT_EQ(state.bar, std::optional<uint64_t>(expected[i].bar));
            EXPECT_EQ(state.beatThousandths, std::optional<uint64_t>(expected[i].beat));
        }
        EXPECT_EQ(std::vector<int>(state.notes.begin(), state.notes.end()), expected[i].notes);
        EXPECT_EQ(state.sustain, expected[i].sustain);
    }
}

} // namespace

// At 480 ticks per quarter and 120 BPM, 480 ticks are 500 ms.

TEST(MIDIFileTimeline, TracksMergeByChannelAndTheFileEndsAtTheLatestEndOfTrack)
{
    // A chord struck together across two tracks is one state; a note off in
    // one track releases the note that another track started.
    const Bytes bytes = file({ header(1, 3, 480), track({}, 3840),
        track({ event(0, { 0x90, 60, 90 }), event(0, { 64, 90 }), event(960, { 0x80, 64, 0 }) }),
        track({ event(0, { 0x90, 67, 90 }), event(480, { 0x80, 60, 0 }) }, 480) });
    expectStates(timelineOf(bytes),
        {
            { 0, 1, 1000, { 60, 64, 67 } },
            { 500, 1, 2000, { 64, 67 } },
            { 1000, 1, 3000, { 67 } },
            { 4000, 3, 1000, {} },
        });
}

TEST(MIDIFileTimeline, FollowsTheTempoMapOfTheFirstTrack)
{
    const Bytes bytes = file({ header(1, 2, 480), track({ tempo(0, 1000000), tempo(480, 250000) }),
        track({ event(0, { 0x90, 60, 90 }), event(960, { 0x90, 62, 90 }), event(480, { 0x80, 60, 0 }),
            event(0, { 0x80, 62, 0 }), event(1, { 0x90, 64, 90 }) }) });
    expectStates(timelineOf(bytes),
        {
            { 0, 1, 1000, { 60 } },
            { 1250, 1, 3000, { 60, 62 } },
            { 1500, 1, 4000, {} },
            { 1501, 1, 4002, { 64 } },
            { 1501, 1, 4002, {} },
        });
}

TEST(MIDIFileTimeline, TimeSignatureStartsANewBarAtItsTick)
{
    // 3/4 in the middle of bar 2 starts bar 3 there; 6/8 counts eighths.
    const Bytes bytes = file({ header(0, 1, 480),
        track({ event(960, { 0x90, 60, 90 }), timeSignature(1920, 3, 2), event(0, { 0x90, 62, 90 }),
            event(160, { 0x90, 64, 90 }), event(1280, { 0x90, 65, 90 }), timeSignature(1440, 6, 3),
            event(360, { 0x90, 67, 90 }), event(1080, { 0x80, 60, 0 }) }) });
    const std::vector<OVMIDIFileState> states = timelineOf(bytes);
    expectStates(states,
        {
            { 1000, 1, 3000, { 60 } },
            { 3000, 3, 1000, { 60, 62 } },
            { 3167, 3, 1333, { 60, 62, 64 } },
            { 4500, 4, 1000, { 60, 62, 64, 65 } },
            { 6375, 5, 2500, { 60, 62, 64, 65, 67 } },
            { 7500, 6, 1000, { 62, 64, 65, 67 } },
            { 7500, 6, 1000, {} },
        });
}

TEST(MIDIFileTimeline, TimeSignatureEqualToTheOneInForceChangesNothing)
{
    // 4/4 at tick 0, again at tick 96 and at 4 000, then 3/4 and 3/4 again:
    // only the change to 3/4 starts a bar off the beat.
    const Bytes bytes = file({ header(0, 1, 480),
        track({ timeSignature(0, 4, 2), event(0, { 0x90, 60, 90 }), timeSignature(96, 4, 2),
            event(1824, { 0x90, 62, 90 }), timeSignature(2080, 4, 2), timeSignature(240, 3, 2),
            event(480, { 0x90, 64, 90 }), timeSignature(0, 3, 2), event(1440, { 0x80, 60, 0 }) }) });
    expectStates(timelineOf(bytes),
        {
            { 0, 1, 1000, { 60 } },
            { 2000, 2, 1000, { 60, 62 } },
            { 4917, 4, 2000, { 60, 62, 64 } },
            { 6417, 5, 2000, { 62, 64 } },
            { 6417, 5, 2000, {} },
        });
}

TEST(MIDIFileTimeline, BarNumbersSaturateInsteadOfWrapping)
{
    // 1/2^30 at one tick per quarter: every tick is 2^28 bars, so past tick
    // 2^36 the bar number no longer fits in 64 bits.
    Bytes data;
    append(data, timeSignature(0, 1, 30));
    append(data, event(0, { 0x90, 60, 90 }));
    for (int i = 0; i < 300; ++i)
        append(data, event(0x0FFFFFFF, { 0xFF, 0x01, 0x00 }));
    append(data, event(0, { 0x90, 62, 90 }));
    append(data, timeSignature(0x0FFFFFFF, 3, 2));
    append(data, event(0, { 0x90, 64, 90 }));
    append(data, event(0, { 0xFF, 0x2F, 0x00 }));
    const std::vector<OVMIDIFileState> states = timelineOf(file({ header(0, 1, 1), chunk("MTrk", data) }));
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0].bar, std::optional<uint64_t>(1));
    for (std::size_t i = 1; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(states[i].bar, std::optional<uint64_t>(UINT64_MAX));
    }
}

TEST(MIDIFileTimeline, ChosenTracksAndIgnoredPedal)
{
    const Bytes bytes = file({ header(1, 2, 480),
        track({ event(0, { 0xB0, 64, 127 }), event(0, { 0x90, 48, 90 }), event(480, { 0x80, 48, 0 }),
            event(480, { 0xB0, 64, 0 }) }),
        track({ event(0, { 0x90, 72, 90 }), event(240, { 0x80, 72, 0 }) }) });
    struct Case {
        const char* name;
        std::vector<bool> tracks;
        bool ignorePedal;
        std::vector<Expected> states;
    };
    const Case cases[] = {
        { "all", {}, false, { { 0, 1, 1000, { 48, 72 }, true }, { 1000, 1, 3000, {} } } },
        { "no pedal", {}, true,
            { { 0, 1, 1000, { 48, 72 } }, { 250, 1, 1500, { 48 } }, { 500, 1, 2000, {} } } },
        { "second track", { false, true }, false, { { 0, 1, 1000, { 72 } }, { 250, 1, 1500, {} } } },
        { "first track", { true, false }, true, { { 0, 1, 1000, { 48 } }, { 500, 1, 2000, {} } } },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        OVMIDITimelineOptions options;
        options.tracks = row.tracks;
        options.ignorePedal = row.ignorePedal;
        expectStates(timelineOf(bytes, options), row.states);
    }
}

TEST(MIDIFileTimeline, SustainPedalHoldsReleasedNotesAsLive)
{
    const Bytes bytes = file({ header(0, 1, 480),
        track({
            event(0, { 0x90, 60, 90 }),
            // The pedal goes down before the note off at the same tick: 60 is held.
            event(480, { 0xB0, 64, 127 }),
            event(0, { 0x80, 60, 0 }),
            // A note off under the pedal changes nothing.
            event(480, { 0x90, 64, 90 }),
            event(480, { 0x80, 64, 0 }),
            event(480, { 0xB0, 64, 63 }),
            // The pedal alone is a change.
            event(480, { 0xB0, 64, 64 }),
            event(480, { 0xB0, 121, 0 }),
            // A note off before the pedal at one tick is released.
            event(480, { 0x90, 62, 90 }),
            event(480, { 0x80, 62, 0 }),
            event(0, { 0xB0, 64, 127 }),
            // Another channel's pedal does not hold channel 1's notes.
            event(480, { 0x90, 65, 90 }),
            event(0, { 0xB1, 64, 127 }),
            event(480, { 0xB0, 64, 0 }),
            event(0, { 0x80, 65, 0 }),
        }) });
    expectStates(timelineOf(bytes),
        {
            { 0, 1, 1000, { 60 } },
            { 500, 1, 2000, { 60 }, true },
            { 1000, 1, 3000, { 60, 64 }, true },
            { 2000, 2, 1000, {} },
            { 2500, 2, 2000, {}, true },
            { 3000, 2, 3000, {} },
            { 3500, 2, 4000, { 62 } },
            { 4000, 3, 1000, {}, true },
            { 4500, 3, 2000, { 65 }, true },
            { 5000, 3, 3000, {}, true },
        });
}

TEST(MIDIFileTimeline, OnlyTheChosenChannelsAreRead)
{
    // Channel 10 is left out by default, its pedal and controllers too.
    const Bytes bytes = file({ header(0, 1, 480),
        track({ event(0, { 0x99, 36, 90 }), event(0, { 0xB9, 64, 127 }), event(0, { 0x90, 60, 90 }),
            event(480, { 0xB9, 123, 0 }), event(480, { 0x89, 36, 0 }), event(0, { 0x80, 60, 0 }) }) });
    struct Case {
        const char* name;
        OVMIDIChannelSet channels;
        std::vector<Expected> states;
    };
    const Case cases[] = {
        { "default", OVDefaultMIDIFileChannels(), { { 0, 1, 1000, { 60 } }, { 1000, 1, 3000, {} } } },
        { "drums alone", OVMIDIChannelSet(1u << 9), { { 0, 1, 1000, { 36 }, true }, { 500, 1, 2000, {} } } },
        { "all sixteen", OVMIDIChannelSet(0xFFFF),
            { { 0, 1, 1000, { 36, 60 }, true }, { 500, 1, 2000, { 60 } }, { 1000, 1, 3000, {} } } },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        OVMIDITimelineOptions options;
        options.channels = row.channels;
        expectStates(timelineOf(bytes, options), row.states);
    }
}

TEST(MIDIFileTimeline, ChangesWithinOneTickThatCancelOutGiveNoState)
{
    const Bytes bytes = file({ header(0, 1, 480),
        track({
            event(0, { 0x90, 60, 90 }),
            // A re-strike, a zero-length note, a repeated note on and a
            // volume change: nothing visible changes.
            event(480, { 0x80, 60, 0 }),
            event(0, { 0x90, 60, 90 }),
            event(480, { 0x90, 62, 90 }),
            event(0, { 0x90, 62, 0 }),
            event(480, { 0x90, 60, 90 }),
            event(0, { 0xB0, 7, 0 }),
            // All Notes Off releases everything.
            event(480, { 0xB0, 123, 0 }),
        }) });
    expectStates(timelineOf(bytes), { { 0, 1, 1000, { 60 } }, { 2000, 2, 1000, {} } });
}

TEST(MIDIFileTimeline, SMPTEDivisionHasTimeButNoBars)
{
    // 25 frames of 40 ticks: 1000 ticks a second, whatever Set Tempo says.
    const Bytes bytes = file({ header(0, 1, 0xE728),
        track({ tempo(0, 1000000), event(1500, { 0x90, 60, 90 }), event(1, { 0x80, 60, 0 }) }) });
    expectStates(timelineOf(bytes), { { 1500, 0, 0, { 60 } }, { 1501, 0, 0, {} } });

    // 30 drop-frame runs at 29.97 frames a second.
    const Bytes dropFrame = file(
        { header(0, 1, 0xE364), track({ event(0, { 0x90, 60, 90 }), event(30000, { 0x80, 60, 0 }) }) });
    expectStates(timelineOf(dropFrame), { { 0, 0, 0, { 60 } }, { 10010, 0, 0, {} } });
}

TEST(MIDIFileTimeline, MinimumDurationDropsShortStatesAndThenRepeats)
{
    const Bytes bytes = file({ header(0, 1, 480),
        track({ event(0, { 0x90, 60, 90 }), event(480, { 0x90, 64, 90 }), event(48, { 0x80, 64, 0 }),
                  event(432, { 0x80, 60, 0 }), event(480, { 0x90, 67, 90 }), event(480, { 0x90, 69, 90 }) },
            9) });
    expectStates(timelineOf(bytes),
        {
            { 0, 1, 1000, { 60 } },
            { 500, 1, 2000, { 60, 64 } },
            { 550, 1, 2100, { 60 } },
            { 1000, 1, 3000, {} },
            { 1500, 1, 4000, { 67 } },
            { 2000, 2, 1000, { 67, 69 } },
            { 2009, 2, 1019, {} },
        });
    OVMIDITimelineOptions options;
    options.minimumDurationMilliseconds = 50;
    // [60, 64] lasts exactly 50 ms and stays; [67, 69] lasts 9 ms and goes.
    EXPECT_EQ(timelineOf(bytes, options).size(), 6u);
    options.minimumDurationMilliseconds = 51;
    expectStates(timelineOf(bytes, options),
        {
            { 0, 1, 1000, { 60 } },
            { 1000, 1, 3000, {} },
            { 1500, 1, 4000, { 67 } },
            { 2009, 2, 1019, {} },
        });
}

TEST(MIDIFileTimeline, FromTheBytesABrokenFileGivesItsErrorAndNoState)
{
    const Bytes broken = file(
        { header(1, 2, 480), track({ event(0, { 0x90, 60, 100 }) }), chunk("MTrk", { 0x00, 0x90, 60 }) });
    int states = 0;
    const OVSMFReadResult read = OVForEachMIDIFileStateOfBytes(broken, {}, [&](const OVMIDIFileState&) {
        ++states;
        return true;
    });
    EXPECT_FALSE(read.file);
    EXPECT_EQ(read.error, OVReadSMF(broken).error);
    EXPECT_FALSE(read.error.empty());
    EXPECT_EQ(states, 0);
}

TEST(MIDIFileTimeline, FromTheBytesTheWalkStopsWhenAsked)
{
    const Bytes song = file({ header(0, 1, 480),
        track({ event(0, { 0x90, 60, 100 }), event(10, { 0x90, 64, 100 }), event(10, { 0x90, 67, 100 }),
            event(10, { 0x80, 60, 0 }) }) });
    std::vector<uint64_t> ticks;
    const OVSMFReadResult read = OVForEachMIDIFileStateOfBytes(song, {}, [&](const OVMIDIFileState& state) {
        ticks.push_back(state.tick);
        return ticks.size() < 2;
    });
    EXPECT_TRUE(read.file);
    EXPECT_EQ(ticks, (std::vector<uint64_t> { 0, 10 }));
}

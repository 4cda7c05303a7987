#include "midi/smf_reader.h"

#include "midi/tests/smf_bytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvane;
using namespace orvane::smf_bytes;

TEST(SMFReader, ReadsRunningStatusMetaEventsAndSkipsWhatItDoesNotUse)
{
    // A header two bytes longer than usual, an unknown chunk before the
    // track, SysEx, a text event inside running status, a program change
    // and a Key Signature along the way.
    const Bytes bytes = file({ chunk("MThd", { 0, 0, 0, 1, 0, 96, 0xAA, 0xBB }), chunk("XFIH", { 1, 2, 3 }),
        track(
            {
                event(0, { 0x90, 60, 100 }),
                event(0, { 64, 100 }),
                event(10, { 0xF0, 0x02, 0x01, 0xF7 }),
                event(0, { 0x91, 67, 100 }),
                event(0, { 0xFF, 0x01, 0x01, 'x' }),
                event(0, { 69, 100 }),
                event(5, { 0xC0, 5 }),
                event(0, { 0xB0, 7, 100 }),
                tempo(0, 600000),
                timeSignature(0, 3, 3),
                event(0, { 0xFF, 0x59, 0x02, 0x02, 0x00 }),
                event(0, { 0xFF, 0x03, 0x03, 'P', 'n', 'o' }),
                event(0, { 0xFF, 0x03, 0x01, 'Q' }),
                event(0, { 0xFF, 0x59, 0x02, 0xFD, 0x01 }),
                event(200, { 0x80, 60, 0 }),
                event(0, { 64, 0 }),
            },
            3) });
    const OVSMFReadResult read = OVReadSMF(bytes);
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_EQ(read.file->format, 0);
    EXPECT_EQ(read.file->division.ticksPerQuarter, 96);
    ASSERT_EQ(read.file->tracks.size(), 1u);
    const OVSMFTrack& only = read.file->tracks[0];
    const std::vector<OVSMFChannelEvent> expected {
        { 0, 0x90, 60, 100 },
        { 0, 0x90, 64, 100 },
        { 10, 0x91, 67, 100 },
        { 10, 0x91, 69, 100 },
        { 15, 0xB0, 7, 100 },
        { 215, 0x80, 60, 0 },
        { 215, 0x80, 64, 0 },
    };
    EXPECT_EQ(only.events, expected);
    EXPECT_EQ(only.endTick, 218u);
    ASSERT_EQ(read.file->tempos.size(), 1u);
    EXPECT_EQ(read.file->tempos[0].tick, 15u);
    EXPECT_EQ(read.file->tempos[0].microsecondsPerQuarter, 600000u);
    ASSERT_EQ(read.file->timeSignatures.size(), 1u);
    EXPECT_EQ(read.file->timeSignatures[0].tick, 15u);
    EXPECT_EQ(read.file->timeSignatures[0].numerator, 3);
    EXPECT_EQ(read.file->timeSignatures[0].denominatorPower, 3);
    // The first track name counts; key signatures keep their signed count.
    EXPECT_EQ(only.name, std::optional<std::string>("Pno"));
    ASSERT_EQ(read.file->keySignatures.size(), 2u);
    EXPECT_EQ(read.file->keySignatures[0].sharps, 2);
    EXPECT_EQ(read.file->keySignatures[0].minor, 0);
    EXPECT_EQ(read.file->keySignatures[1].sharps, -3);
    EXPECT_EQ(read.file->keySignatures[1].minor, 1);
}

TEST(SMFReader, KeepsWhatItIsAskedForAndNoMoreMapEntriesThanTheLimit)
{
    const std::string longName(1500, 'n');
    // 1500 as a variable-length quantity.
    Bytes nameEvent = event(0, { 0xFF, 0x03, 0x8B, 0x5C });
    append(nameEvent, Bytes(longName.begin(), longName.end()));
    const Bytes bytes = file({ chunk("MThd", { 0, 0, 0, 1, 0, 96 }),
        track({
            nameEvent,
            tempo(0, 600000),
            tempo(10, 500000),
            timeSignature(0, 3, 2),
            event(0, { 0xFF, 0x59, 0x02, 0x01, 0x00 }),
            event(5, { 0xFF, 0x59, 0x02, 0x02, 0x00 }),
            event(0, { 0x90, 60, 100 }),
            event(20, { 0x80, 60, 0 }),
        }) });
    const struct {
        OVSMFReadOptions options;
        std::size_t events, tempos, signatures, keys;
        bool cut;
    } cases[] = {
        { {}, 2, 2, 1, 2, false },
        { { .keepEvents = false }, 0, 0, 0, 2, false },
        { { .keepEvents = false, .keepKeySignatures = false }, 0, 0, 0, 0, false },
        { { .keepEvents = false, .keepTempoMap = true }, 0, 2, 1, 2, false },
        { { .keepEvents = false, .keepTempoMap = true, .mostMapEntries = 1 }, 0, 1, 1, 1, true },
        { { .mostMapEntries = 2 }, 2, 2, 1, 2, false },
    };
    for (const auto& each : cases) {
        const OVSMFReadResult read = OVReadSMF(bytes, each.options);
        ASSERT_TRUE(read.file) << read.error;
        const OVSMFFile& got = *read.file;
        EXPECT_EQ(got.tracks[0].events.size(), each.events);
        EXPECT_EQ(got.tempos.size(), each.tempos);
        EXPECT_EQ(got.timeSignatures.size(), each.signatures);
        EXPECT_EQ(got.keySignatures.size(), each.keys);
        EXPECT_EQ(got.mapCut, each.cut);
        // Counted whether kept or not; a long name keeps its first 1024 bytes.
        EXPECT_EQ(got.tracks[0].tempoCount, 2u);
        EXPECT_EQ(got.tracks[0].name, longName.substr(0, 1024));
    }
}

TEST(SMFReader, StopsAtEndOfTrackAndTakesTracksInFileOrder)
{
    const Bytes bytes = file({ header(1, 2, 480),
        chunk("MTrk", { 0x00, 0x90, 60, 100, 0x10, 0xFF, 0x2F, 0x00, 0x00, 0x90, 62, 100 }),
        track({ event(0x200000, { 0x92, 70, 1 }) }) });
    const OVSMFReadResult read = OVReadSMF(bytes);
    ASSERT_TRUE(read.file) << read.error;
    ASSERT_EQ(read.file->tracks.size(), 2u);
    EXPECT_EQ(read.file->tracks[0].events, (std::vector<OVSMFChannelEvent> { { 0, 0x90, 60, 100 } }));
    EXPECT_EQ(read.file->tracks[0].endTick, 16u);
    EXPECT_EQ(read.file->tracks[1].events, (std::vector<OVSMFChannelEvent> { { 0x200000, 0x92, 70, 1 } }));
    EXPECT_EQ(read.file->tracks[1].endTick, 0x200000u);
}

TEST(SMFReader, ReadsSMPTEDivision)
{
    const OVSMFReadResult read = OVReadSMF(file({ header(0, 1, 0xE728), track({}) }));
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_TRUE(read.file->division.smpte());
    EXPECT_EQ(read.file->division.framesPerSecond, 25);
    EXPECT_EQ(read.file->division.ticksPerFrame, 40);
}

TEST(SMFReader, BrokenFilesSayWhatAndWhere)
{
    const Bytes goodHeader = header(0, 1, 96); // 14 bytes; a track's data starts at byte 22
    const auto withTrackData = [&](const Bytes& data) { return file({ goodHeader, chunk("MTrk", data) }); };
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t offset;
        std::string message;
    };
    const Case cases[] = {
        // The header chunk.
        { "empty", {}, 0, "not a Standard MIDI File: no \"MThd\" header at byte 0" },
        { "other format", file({ chunk("RIFF", { 0, 0, 0, 0, 0, 0 }) }), 0,
            "not a Standard MIDI File: no \"MThd\" header at byte 0" },
        { "short header", file({ chunk("MThd", { 0, 0, 0, 1 }), track({}) }), 4,
            "header chunk length 4 at byte 4 is shorter than 6" },
        { "header beyond the file", { 'M', 'T', 'h', 'd', 0, 0, 0, 100, 0, 0, 0, 1, 0, 96 }, 4,
            "header chunk length 100 at byte 4 runs beyond the end of the file (14 bytes)" },
        { "format 2", file({ header(2, 1, 96), track({}) }), 8,
            "format 2 (independent sequences) at byte 8 is not supported" },
        { "unknown format", file({ header(7, 1, 96), track({}) }), 8, "unknown format 7 at byte 8" },
        { "zero tracks", file({ header(1, 0, 96) }), 10, "zero tracks at byte 10" },
        { "zero ticks per quarter", file({ header(0, 1, 0), track({}) }), 12,
            "0 ticks per quarter note at byte 12" },
        { "zero ticks per frame", file({ header(0, 1, 0xE700), track({}) }), 13,
            "0 ticks per frame at byte 13" },
        // The chunks.
        { "fewer tracks than declared", file({ header(1, 2, 96), track({}) }), 26,
            "the header declares 2 tracks but the file ends at byte 26 after 1" },
        { "truncated chunk", file({ goodHeader, { 'M', 'T', 'r' } }), 14,
            "truncated chunk at byte 14: 3 bytes left for an 8-byte chunk header" },
        { "track beyond the file",
            file({ goodHeader, { 'M', 'T', 'r', 'k', 0, 0, 0, 50, 0, 0x90, 60, 100 } }), 14,
            "chunk \"MTrk\" at byte 14 has length 50, beyond the end of the file at byte 26" },
        // The events.
        { "running status with no status", withTrackData({ 0x00, 60, 100, 0x00, 0xFF, 0x2F, 0x00 }), 23,
            "running status with no status before it at byte 23" },
        { "note past its track",
            file({ goodHeader, chunk("MTrk", { 0x00, 0x90, 60 }), chunk("XTRA", { 100 }) }), 22,
            "event at byte 22 runs past the end of its track at byte 25" },
        { "meta event past its track", withTrackData({ 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1 }), 22,
            "event at byte 22 runs past the end of its track at byte 28" },
        { "SysEx past its track", withTrackData({ 0x00, 0xF0, 0x05, 0x01, 0xF7 }), 22,
            "event at byte 22 runs past the end of its track at byte 27" },
        { "delta time in five bytes", withTrackData({ 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100 }), 22,
            "delta time longer than four bytes at byte 22" },
        { "data byte missing", withTrackData({ 0x00, 0x90, 60, 0x80, 0x00, 0xFF, 0x2F, 0x00 }), 25,
            "status byte 0x80 where a data byte belongs at byte 25" },
        { "system message in a track", withTrackData({ 0x00, 0xF8, 0x00, 0xFF, 0x2F, 0x00 }), 23,
            "unexpected status byte 0xF8 at byte 23" },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const OVSMFReadResult read = OVReadSMF(row.bytes);
        EXPECT_FALSE(read.file);
        EXPECT_EQ(read.error, row.message);
        EXPECT_EQ(read.errorOffset, row.offset);
    }
}

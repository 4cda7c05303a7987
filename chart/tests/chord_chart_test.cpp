#include "chart/chord_chart.h"

#include "midi/tests/smf_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::smf_bytes;

namespace {

// One expected chord: where it starts (bar, beat in thousandths), how long
// it lasts, its notes and symbol.
struct Expected {
    uint64_t bar;
    uint64_t beat;
    uint64_t milliseconds;
    uint64_t durationMilliseconds;
    std::vector<int> notes;
    std::string symbol;
};

OVSMFFile fileOf(const Bytes& bytes)
{
    const OVSMFReadResult read = OVReadSMF(bytes);
    EXPECT_TRUE(read.file) << read.error;
    return read.file.value_or(OVSMFFile {});
}

std::vector<ChartChord> chordsOf(const Bytes& bytes, const ChartOptions& options)
{
    std::vector<ChartChord> chords;
    OVForEachChartChord(fileOf(bytes), options, [&](const ChartChord& chord) { chords.push_back(chord); });
    return chords;
}

void expectChords(const std::vector<ChartChord>& chords, const std::vector<Expected>& expected)
{
    ASSERT_EQ(chords.size(), expected.size());
    for (std::size_t i = 0; i < chords.size(); ++i) {
        SCOPED_TRACE("chord " + std::to_string(i));
        EXPECT_EQ(chords[i].bar, std::optional<uint64_t>(expected[i].bar));
        EXPECT_EQ(chords[i].beatThousandths, std::optional<uint64_t>(expected[i].beat));
        EXPECT_EQ(chords[i].timeMilliseconds, expected[i].milliseconds);
        EXPECT_EQ(chords[i].endMilliseconds - chords[i].timeMilliseconds, expected[i].durationMilliseconds);
        EXPECT_EQ(chords[i].notes, expected[i].notes);
        EXPECT_EQ(chords[i].symbol, expected[i].symbol);
    }
}

ChartOptions rhythm(ChartRhythm chosen, bool merge = true)
{
    ChartOptions options;
    options.rhythm = chosen;
    options.merge = merge;
    return options;
}

Bytes on(uint32_t delta, uint8_t note) { return event(delta, { 0x90, note, 90 }); }
Bytes off(uint32_t delta, uint8_t note) { return event(delta, { 0x80, note, 0 }); }

} // namespace

// At 480 ticks per quarter and 120 BPM a beat of 4/4 is 500 ms.

TEST(ChordChart, AnArpeggioMakesOneChordPerBarAndOneNotePerBeat)
{
    // From beat 2: C E G C as quarters, each released before the next, twice.
    const Bytes bytes = file({ header(0, 1, 480),
        track({ on(480, 48), off(480, 48), on(0, 52), off(480, 52), on(0, 55), off(480, 55), on(0, 60),
            off(480, 60), on(0, 48), off(480, 48), on(0, 52), off(480, 52), on(0, 55), off(480, 55),
            on(0, 60), off(480, 60) }) });
    SCOPED_TRACE("bar");
    expectChords(chordsOf(bytes, rhythm(ChartRhythm::Bar)),
        {
            { 1, 1000, 0, 4000, { 48, 52, 55 }, "Cmaj" },
            { 3, 1000, 4000, 2000, { 60 }, "C" },
        });
    SCOPED_TRACE("beat");
    const std::vector<ChartChord> beats = chordsOf(bytes, rhythm(ChartRhythm::Beat));
    // The high C and the low C after it are one chord, "C".
    ASSERT_EQ(beats.size(), 7u);
    EXPECT_EQ(beats[0].notes, std::vector<int>({ 48 }));
    EXPECT_EQ(beats[1].notes, std::vector<int>({ 52 }));
    EXPECT_EQ(beats[3].notes, std::vector<int>({ 60 }));
    EXPECT_EQ(beats[3].bar, std::optional<uint64_t>(2));
    EXPECT_EQ(beats[3].endMilliseconds, 3000u);
    EXPECT_EQ(beats[0].timeMilliseconds, 500u);
}

TEST(ChordChart, PassingNotesUnderAnEighthOfTheWindowAreLeftOut)
{
    // A held C major bar; a D for a sixteenth of the bar, then an F for an
    // eighth of the next bar.
    const Bytes bytes = file({ header(0, 1, 480),
        track({ on(0, 60), on(0, 64), on(0, 67), on(0, 74), off(120, 74), on(1800, 77), off(240, 77),
            off(1680, 60), off(0, 64), off(0, 67) }) });
    expectChords(chordsOf(bytes, rhythm(ChartRhythm::Bar)),
        {
            { 1, 1000, 0, 2000, { 60, 64, 67 }, "Cmaj" },
            { 2, 1000, 2000, 2000, { 60, 64, 67, 77 }, "Cadd11" },
        });
}

TEST(ChordChart, EqualNeighboursMergeUnlessAskedNotTo)
{
    const Bytes bytes = file({ header(0, 1, 480),
        track({ on(0, 60), on(0, 64), on(0, 67), off(1920, 67), on(0, 69), off(1920, 60), off(0, 64),
            off(0, 69), on(960, 62), off(480, 62) }) });
    expectChords(chordsOf(bytes, rhythm(ChartRhythm::HalfBar)),
        {
            { 1, 1000, 0, 2000, { 60, 64, 67 }, "Cmaj" },
            { 2, 1000, 2000, 2000, { 60, 64, 69 }, "Am/C" },
            { 3, 1000, 4000, 1000, {}, "" },
            { 3, 3000, 5000, 1000, { 62 }, "D" },
        });
    const std::vector<ChartChord> unmerged = chordsOf(bytes, rhythm(ChartRhythm::HalfBar, false));
    ASSERT_EQ(unmerged.size(), 6u);
    EXPECT_EQ(unmerged[1].beatThousandths, std::optional<uint64_t>(3000));
    EXPECT_EQ(unmerged[1].symbol, "Cmaj");
}

TEST(ChordChart, ThePedalHoldsNotesUnlessIgnored)
{
    // A broken chord under the pedal fills the bar.
    const Bytes bytes = file({ header(0, 1, 480),
        track({ event(0, { 0xB0, 64, 127 }), on(0, 43), off(240, 43), on(240, 59), off(240, 59), on(240, 62),
            off(240, 62), on(240, 65), off(240, 65), event(240, { 0xB0, 64, 0 }) }) });
    expectChords(
        chordsOf(bytes, rhythm(ChartRhythm::Bar)), { { 1, 1000, 0, 2000, { 43, 59, 62, 65 }, "G7" } });
    ChartOptions ignoring = rhythm(ChartRhythm::Bar);
    ignoring.timeline.ignorePedal = true;
    // Each note sounds an eighth of the bar: just enough.
    expectChords(chordsOf(bytes, ignoring), { { 1, 1000, 0, 2000, { 43, 59, 62, 65 }, "G7" } });
    ChartOptions beats = ignoring;
    beats.rhythm = ChartRhythm::Beat;
    expectChords(chordsOf(bytes, beats),
        {
            { 1, 1000, 0, 500, { 43 }, "G" },
            { 1, 2000, 500, 500, { 59 }, "B" },
            { 1, 3000, 1000, 500, { 62 }, "D" },
            { 1, 4000, 1500, 500, { 65 }, "F" },
        });
}

TEST(ChordChart, HalfBarsOfThreeFourStartBetweenBeatsAndSignaturesCutWindows)
{
    // 3/4: half a bar is a beat and a half. A 2/4 bar starts at tick 1200,
    // in the middle of the second window.
    const Bytes bytes = file({ header(0, 1, 480),
        track({ timeSignature(0, 3, 2), on(0, 60), off(720, 60), on(0, 62), timeSignature(480, 2, 2),
            off(0, 62), on(0, 64), off(960, 64) }) });
    expectChords(chordsOf(bytes, rhythm(ChartRhythm::HalfBar)),
        {
            { 1, 1000, 0, 750, { 60 }, "C" },
            { 1, 2500, 750, 500, { 62 }, "D" },
            { 2, 1000, 1250, 1000, { 64 }, "E" },
        });
}

TEST(ChordChart, AtMostTheSevenHeaviestClassesAreKept)
{
    // Eight classes at once; the highest of them goes.
    const Bytes bytes = file({ header(0, 1, 480),
        track({ on(0, 60), on(0, 62), on(0, 64), on(0, 65), on(0, 67), on(0, 69), on(0, 71), on(0, 73),
            off(480, 60) }) });
    const std::vector<ChartChord> chords = chordsOf(bytes, rhythm(ChartRhythm::Beat));
    ASSERT_EQ(chords.size(), 1u);
    EXPECT_EQ(chords[0].notes, std::vector<int>({ 60, 62, 64, 65, 67, 69, 71 }));
}

TEST(ChordChart, KeysComeFromTheFileAtTheirTicks)
{
    const Bytes bytes = file({ header(0, 1, 480),
        track({ event(0, { 0xFF, 0x59, 0x02, 0x00, 0x00 }), on(0, 61), on(0, 65), on(0, 68), off(1920, 61),
            off(0, 65), off(0, 68), event(0, { 0xFF, 0x59, 0x02, 0xFB, 0x00 }), on(0, 61), on(0, 65),
            on(0, 68), off(1920, 61), off(0, 65), off(0, 68) }) });
    ChartOptions options = rhythm(ChartRhythm::Bar);
    options.key.fromFile = true;
    const std::vector<ChartChord> chords = chordsOf(bytes, options);
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_EQ(chords[0].keyName, "C");
    EXPECT_EQ(chords[0].symbol, "C#maj");
    EXPECT_EQ(chords[1].keyName, "Db");
    EXPECT_EQ(chords[1].symbol, "Dbmaj");
    EXPECT_EQ(ChartKeyForSignature({ 0, -3, 1 }), std::optional<std::string>("Cm"));
    EXPECT_EQ(ChartKeyForSignature({ 0, 8, 0 }), std::nullopt);
    EXPECT_EQ(ChartKeyForSignature({ 0, 0, 2 }), std::nullopt);
}

// D major, then C E F G held: the key turns from D to C while the chord
// stands. 96 ticks a quarter at 120 BPM.
Bytes modulatingFile(uint32_t heldTicks)
{
    return file({ header(0, 1, 96),
        track({ on(0, 62), on(0, 66), on(0, 69), off(960, 62), off(0, 66), off(0, 69), on(0, 57), on(0, 61),
            on(0, 64), on(0, 67), off(960, 57), off(0, 61), off(0, 64), off(0, 67), on(0, 60), on(0, 64),
            on(0, 65), on(0, 67), off(heldTicks, 60), off(0, 64), off(0, 65), off(0, 67) }) });
}

TEST(ChordChart, DetectingSpellsEachWindowInTheKeyHeardUpToItsEnd)
{
    const Bytes bytes = modulatingFile(96 * 4 * 100);
    for (const ChartRhythm chosen : { ChartRhythm::Beat, ChartRhythm::HalfBar, ChartRhythm::Bar }) {
        SCOPED_TRACE(std::string(ChartRhythmCode(chosen)));
        ChartOptions options = rhythm(chosen);
        options.key.detect = true;
        const std::vector<ChartChord> merged = chordsOf(bytes, options);
        options.merge = false;
        const std::vector<ChartChord> windows = chordsOf(bytes, options);
        // Undecided at first, D major on the A7, C major in the end.
        ASSERT_FALSE(merged.empty());
        EXPECT_EQ(merged.front().keyName, "");
        EXPECT_EQ(merged.back().keyName, "C");
        EXPECT_EQ(merged.back().symbol, "Cadd11");
        // Merged, a line is a run of windows naming one chord in one key,
        // however the run of a held chord is found.
        std::vector<std::pair<uint64_t, std::string>> runs;
        for (const ChartChord& window : windows) {
            const std::string reading = window.symbol + " in " + window.keyName;
            if (runs.empty() || runs.back().second != reading)
                runs.emplace_back(window.timeMilliseconds, reading);
        }
        ASSERT_EQ(merged.size(), runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(merged[i].timeMilliseconds, runs[i].first) << i;
            EXPECT_EQ(merged[i].symbol + " in " + merged[i].keyName, runs[i].second) << i;
        }
        EXPECT_TRUE(std::any_of(merged.begin(), merged.end(),
            [](const ChartChord& chord) { return chord.symbol == "A7" && chord.keyName == "D"; }));
    }
    // A chart is in the key heard at the end, and writes a chord standing
    // across a change of key once.
    ChartOptions options = rhythm(ChartRhythm::Beat);
    options.key.detect = true;
    const ChordChart chart = OVMakeChordChart(fileOf(bytes), options, "modulating");
    EXPECT_EQ(chart.keys, (std::vector<std::pair<uint64_t, std::string>> { { 0, "C" } }));
    ASSERT_EQ(chart.chords.size(), 3u);
    EXPECT_EQ(chart.chords.back().symbol, "Cadd11");
    EXPECT_EQ(chart.chords.back().timeMilliseconds, 10000u);
    // Every change, each in the key heard by its end; the last settles.
    options.rhythm = ChartRhythm::Change;
    const std::vector<ChartChord> changes = chordsOf(bytes, options);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].keyName, "D");
    EXPECT_EQ(changes[2].keyName, "C");
}

TEST(ChordChart, DetectingUnderAChordHeldForMillionsOfBeatsGivesOneChordPerKey)
{
    // 2^28 - 1 ticks, the longest delta a file can write: 2.8 million beats.
    const std::vector<ChartChord> chords = [] {
        ChartOptions options = rhythm(ChartRhythm::Beat);
        options.key.detect = true;
        return chordsOf(modulatingFile(0x0FFFFFFF), options);
    }();
    ASSERT_LE(chords.size(), 8u);
    EXPECT_EQ(chords.back().keyName, "C");
    EXPECT_GT(chords.back().endMilliseconds, 1'000'000'000u);
}

TEST(ChordChart, WindowsShorterThanATickAndSMPTEFilesAreRefused)
{
    const OVSMFFile quarterTick
        = fileOf(file({ header(0, 1, 1), track({ timeSignature(0, 3, 3), on(0, 60) }) }));
    EXPECT_EQ(ChartRhythmError(quarterTick, ChartRhythm::Bar), "");
    EXPECT_EQ(ChartRhythmError(quarterTick, ChartRhythm::Beat),
        "a beat of the time signature 3/8 at tick 0 is shorter than a tick at 1 ticks per quarter note");
    EXPECT_EQ(ChartRhythmError(quarterTick, ChartRhythm::HalfBar),
        "a half bar of the time signature 3/8 at tick 0 is shorter than a tick at 1 ticks per quarter note");
    const OVSMFFile smpte = fileOf(file({ header(0, 1, 0xE728), track({ on(0, 60) }) }));
    EXPECT_NE(ChartRhythmError(smpte, ChartRhythm::Bar), "");
    EXPECT_EQ(ChartRhythmError(smpte, ChartRhythm::Change), "");
}

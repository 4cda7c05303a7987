#include "chart/chart_writers.h"

#include "midi/tests/smf_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::smf_bytes;

namespace {

Bytes on(uint32_t delta, uint8_t note) { return event(delta, { 0x90, note, 90 }); }
Bytes off(uint32_t delta, uint8_t note) { return event(delta, { 0x80, note, 0 }); }

ChordChart chartOf(const Bytes& bytes, ChartRhythm rhythm = ChartRhythm::Beat, ChartKey key = {})
{
    const OVSMFReadResult read = OVReadSMF(bytes);
    EXPECT_TRUE(read.file) << read.error;
    ChartOptions options;
    options.rhythm = rhythm;
    options.key = key;
    return OVMakeChordChart(read.file.value_or(OVSMFFile {}), options, "fallback.mid");
}

// Two bars of 4/4 at 100 BPM in D major, the track named "Song": D for a
// bar and a half, then A7/C# for two beats; a 3/4 bar of Bm7b5 with a
// silent first beat.
Bytes song()
{
    return file({ header(1, 2, 480),
        track({ event(0, { 0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g' }), tempo(0, 600000), timeSignature(0, 4, 2),
            event(0, { 0xFF, 0x59, 0x02, 0x02, 0x00 }), timeSignature(3840, 3, 2) }),
        track({ on(0, 50), on(0, 54), on(0, 57), off(2880, 50), off(0, 54), off(0, 57), on(0, 49), on(0, 55),
            on(0, 57), on(0, 64), off(960, 49), off(0, 55), off(0, 57), off(0, 64), on(480, 59), on(0, 62),
            on(0, 65), on(0, 69), off(960, 59), off(0, 62), off(0, 65), off(0, 69) }) });
}

} // namespace

TEST(ChartWriters, ChordProNamesFitChordii)
{
    const struct {
        const char* symbol;
        const char* written;
    } cases[] = {
        { "Cmaj7/E", "Cmaj7/E" },
        { "E7(#9,9,b9,11,5,13,b13)/G#", "E7(#9,9,b9,11,5,13)/G#" },
        { "Ebm7(b9,#11,b13,13,9)/Bbb", "Ebm7(b9,#11,b13,13,9)/Bbb" },
        { "Ebm7(b9,#11,b13,13,9)/Bbbb", "Ebm7(b9,#11,b13,13)/Bbbb" },
        { "C C# D D# E F F# G G# A A# B", "C C# D D# E F F# G G# A" },
        { "F#m(maj13,#11,b9,b13)x/A##", "F#m(maj13,#11,b9)x/A##" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.symbol);
        const std::string written = ChordProChordName(row.symbol);
        EXPECT_EQ(written, row.written);
        EXPECT_LE(written.size(), 25u);
    }
}

TEST(ChartWriters, ChordProChartHasBarsBeatsAndDirectives)
{
    ChartKey fileKeys;
    fileKeys.fromFile = true;
    const ChartText chart = ChordProText(chartOf(song(), ChartRhythm::Beat, fileKeys));
    EXPECT_EQ(chart.error, "");
    EXPECT_EQ(chart.text,
        "{title: Song}\n"
        "{key: D}\n"
        "{time: 4/4}\n"
        "{tempo: 100}\n"
        "[Dmaj] . . . | . . [A7/C#] . |\n"
        "{time: 3/4}\n"
        "[N.C.] [Bm7b5] . |\n");
}

TEST(ChartWriters, MusicXMLHoldsMeasuresHarmoniesAndRests)
{
    const ChartText chart = MusicXMLText(chartOf(song(), ChartRhythm::Beat, { false, "D" }), {});
    EXPECT_EQ(chart.error, "");
    const std::string& xml = chart.text;
    EXPECT_NE(xml.find("<score-partwise version=\"4.0\">"), std::string::npos);
    EXPECT_NE(xml.find("<work-title>Song</work-title>"), std::string::npos);
    EXPECT_NE(
        xml.find(
            "<divisions>480</divisions><key><fifths>2</fifths><mode>major</mode></key><time><beats>4</beats>"
            "<beat-type>4</beat-type></time>"),
        std::string::npos);
    EXPECT_NE(
        xml.find("<harmony print-frame=\"no\"><root><root-step>D</root-step></root><kind text=\"maj\">major"
                 "</kind></harmony><note><rest/><duration>1920</duration><voice>1</voice><type>whole</type>"),
        std::string::npos);
    EXPECT_NE(
        xml.find(
            "<root-step>A</root-step></root><kind text=\"7\">dominant</kind><bass><bass-step>C</bass-step>"
            "<bass-alter>1</bass-alter></bass>"),
        std::string::npos);
    EXPECT_NE(
        xml.find("<measure number=\"3\"><attributes><time><beats>3</beats><beat-type>4</beat-type></time>"
                 "</attributes><note><rest/><duration>480</duration>"),
        std::string::npos);
    EXPECT_NE(xml.find("<kind text=\"m7b5\">half-diminished</kind>"), std::string::npos);
    EXPECT_EQ(xml.find("<measure number=\"4\""), std::string::npos);
}

TEST(ChartWriters, AFileWithoutNotesGivesAnEmptyChart)
{
    const Bytes silent = file({ header(0, 1, 480), track({ timeSignature(0, 3, 4) }) });
    const ChordChart chart = chartOf(silent);
    EXPECT_EQ(ChordProText(chart).text, "{title: fallback.mid}\n{time: 3/16}\n{tempo: 120}\n[N.C.] . . |\n");
    const ChartText xml = MusicXMLText(chart, {});
    EXPECT_NE(xml.text.find("<rest measure=\"yes\"/>"), std::string::npos);
    EXPECT_EQ(xml.text.find("<harmony"), std::string::npos);
}

TEST(ChartWriters, AChartWithoutBarsIsRefused)
{
    const OVSMFReadResult read = OVReadSMF(file({ header(0, 1, 0xE728), track({ on(0, 60), off(40, 60) }) }));
    ASSERT_TRUE(read.file);
    ChartOptions options;
    options.rhythm = ChartRhythm::Change;
    const ChordChart chart = OVMakeChordChart(*read.file, options, "frames.mid");
    ASSERT_EQ(chart.chords.size(), 1u);
    EXPECT_EQ(ChordProText(chart).error, "the chart has no bars: its file counts time in SMPTE frames");
    EXPECT_EQ(MusicXMLText(chart, {}).error, "the chart has no bars: its file counts time in SMPTE frames");
}

TEST(ChartWriters, ALongBarGoesOnOnTheNextLine)
{
    // One bar of 250/4 and a chord on each of its beats but the first; the
    // track's name is longer than a line.
    Bytes notes;
    append(notes, event(0, { 0xFF, 0x03, 0x82, 0x2C }));
    notes.insert(notes.end(), 300, 'x');
    for (uint8_t beat = 1; beat < 250; ++beat) {
        append(notes, on(beat == 1 ? 480 : 0, static_cast<uint8_t>(40 + beat % 40)));
        append(notes, on(0, static_cast<uint8_t>(45 + beat % 40)));
        append(notes, on(0, static_cast<uint8_t>(51 + beat % 40)));
        append(notes, off(480, static_cast<uint8_t>(40 + beat % 40)));
        append(notes, off(0, static_cast<uint8_t>(45 + beat % 40)));
        append(notes, off(0, static_cast<uint8_t>(51 + beat % 40)));
    }
    append(notes, event(0, { 0xFF, 0x2F, 0x00 }));
    const ChartText chart = ChordProText(
        chartOf(file({ header(1, 2, 480), track({ timeSignature(0, 250, 2) }), chunk("MTrk", notes) })));
    ASSERT_EQ(chart.error, "");
    std::size_t lines = 0;
    std::size_t start = 0;
    for (std::size_t end = chart.text.find('\n'); end != std::string::npos;
         start = end + 1, end = chart.text.find('\n', start)) {
        EXPECT_LE(end - start, 250u) << chart.text.substr(start, end - start);
        ++lines;
    }
    EXPECT_GT(lines, 10u);
    EXPECT_EQ(chart.text.substr(chart.text.size() - 3), " |\n");
}

namespace {

// The texts of a chart written as its chords come, and the size of the
// largest piece handed over.
struct Streamed {
    ChartText chordPro;
    ChartText musicXML;
    std::size_t largestPiece = 0;
    std::size_t pieces = 0;
};

Streamed streamed(const OVSMFFile& file, const ChartOptions& options)
{
    const ChordChart head = OVMakeChordChartHead(file, options, "fallback.mid");
    EXPECT_TRUE(head.chords.empty());
    const ChartChords chords = [&](const std::function<void(const ChartChord&)>& each) {
        OVForEachChordChartChord(file, options, each);
    };
    Streamed out;
    const auto into = [&](std::string& text) {
        return [&](std::string_view piece) {
            text += piece;
            out.largestPiece = std::max(out.largestPiece, piece.size());
            ++out.pieces;
        };
    };
    out.chordPro.error = WriteChordPro(head, chords, into(out.chordPro.text));
    out.musicXML.error = WriteMusicXML(head, {}, chords, into(out.musicXML.text));
    return out;
}

// 300 bars of block chords and passing notes, 4/4 then 3/4 from bar 101,
// in Eb from bar 201.
Bytes longSong()
{
    Bytes events = timeSignature(0, 4, 2);
    constexpr uint8_t roots[] = { 48, 53, 55, 50, 57, 52, 59 };
    for (int bar = 0; bar < 300; ++bar) {
        const uint32_t beats = bar < 100 ? 4 : 3;
        if (bar == 100)
            append(events, timeSignature(0, 3, 2));
        if (bar == 200)
            append(events, event(0, { 0xFF, 0x59, 0x02, 0xFD, 0x00 }));
        const uint8_t root = roots[bar % 7];
        append(events, on(0, root));
        append(events, on(0, static_cast<uint8_t>(root + 4 - bar % 2)));
        append(events, on(0, static_cast<uint8_t>(root + 7)));
        append(events, on(120 * static_cast<uint32_t>(bar % 3), static_cast<uint8_t>(root + 14)));
        append(events, off(60, static_cast<uint8_t>(root + 14)));
        append(events, off(480 * beats - 60 - 120 * static_cast<uint32_t>(bar % 3), root));
        append(events, off(0, static_cast<uint8_t>(root + 4 - bar % 2)));
        append(events, off(0, static_cast<uint8_t>(root + 7)));
    }
    return file({ header(0, 1, 480), track({ events }) });
}

} // namespace

TEST(ChartWriters, AChartWrittenAsItsChordsComeIsTheWholeChart)
{
    const OVSMFReadResult read = OVReadSMF(longSong());
    ASSERT_TRUE(read.file) << read.error;
    for (const ChartRhythm rhythm : { ChartRhythm::Change, ChartRhythm::Beat, ChartRhythm::HalfBar }) {
        for (const int keyChoice : { 0, 1, 2 }) {
            SCOPED_TRACE(std::string(ChartRhythmCode(rhythm)) + " key " + std::to_string(keyChoice));
            ChartOptions options;
            options.rhythm = rhythm;
            options.key.fromFile = keyChoice == 1;
            options.key.detect = keyChoice == 2;
            const ChordChart whole = OVMakeChordChart(*read.file, options, "fallback.mid");
            const Streamed out = streamed(*read.file, options);
            EXPECT_EQ(out.chordPro.error, "");
            EXPECT_EQ(out.chordPro.text, ChordProText(whole).text);
            EXPECT_EQ(out.musicXML.text, MusicXMLText(whole, {}).text);
            EXPECT_GT(out.musicXML.text.size(), std::size_t { 70000 });
            EXPECT_LT(out.largestPiece, std::size_t { 70000 });
        }
    }
}

TEST(ChartWriters, AChartTooLongToWriteWritesNothing)
{
    // A bar is four ticks: the second chord starts in bar 100,002.
    const Bytes bytes = file({ header(0, 1, 1),
        track({ on(0, 60), on(0, 64), on(0, 67), off(1, 60), off(0, 64), off(0, 67), on(400004, 62),
            on(0, 65), on(0, 69), off(1, 62), off(0, 65), off(0, 69) }) });
    const OVSMFReadResult read = OVReadSMF(bytes);
    ASSERT_TRUE(read.file) << read.error;
    ChartOptions options;
    options.rhythm = ChartRhythm::Change;
    const ChordChart head = OVMakeChordChartHead(*read.file, options, "long.mid");
    EXPECT_TRUE(head.tooLong);
    const std::string error = "the chart would have more than 100000 bars or 1000000 chords";
    EXPECT_EQ(ChordProError(head), error);
    EXPECT_EQ(MusicXMLError(head), error);
    const Streamed out = streamed(*read.file, options);
    EXPECT_EQ(out.chordPro.error, error);
    EXPECT_EQ(out.musicXML.error, error);
    EXPECT_EQ(out.pieces, 0u);
}

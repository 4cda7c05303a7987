// orvane-chord --midi FILE: the chord timeline of a Standard MIDI File, one
// JSON line per change of the sounding notes or pedal, or per beat, half bar
// or bar; its track list; its chord chart as ChordPro or MusicXML.

#include "tools/chord_detect.h"
#include "tools/chord_json.h"
#include "tools/chord_modes.h"
#include "tools/note_parse.h"

#include "chart/chart_writers.h"
#include "chart/chord_chart.h"
#include "midi/midi_file_bytes.h"
#include "midi/midi_timeline.h"
#include "midi/smf_reader.h"
#include "spelling/keys.h"
#include "tools/naming_options.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

    constexpr const char* midiUsage
        = "usage: orvane-chord --midi FILE [--key NAME|file|detect] [--channels 1-16 | 1,2,5 | 1-4,10]\n"
          "                    [--tracks 2,3] [--ignore-pedal] [--min-duration MS]\n"
          "                    [--per beat|half|bar] [--no-merge]\n"
          "                    [--chordpro FILE] [--musicxml FILE]\n"
          "       orvane-chord --midi FILE --list-tracks\n";

    struct MidiFileOptions {
        std::string path;
        ChartKey key; // Auto unless named
        bool detect = false; // the key estimated from the file so far
        OVMIDITimelineOptions timeline;
        std::optional<ChartRhythm> rhythm; // --per
        bool noMerge = false;
        bool minimumDurationGiven = false;
        bool listTracks = false;
        std::vector<uint64_t> tracks; // from 1, as given
        std::string chordProPath;
        std::string musicXMLPath;

        [[nodiscard]] bool exports() const { return !chordProPath.empty() || !musicXMLPath.empty(); }
    };

    std::optional<uint64_t> parseNumber(std::string_view text)
    {
        uint64_t value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
            return std::nullopt;
        return value;
    }

    // "1-4,10": channel numbers 1-16 and ranges of them, joined by commas.
    std::optional<OVMIDIChannelSet> parseChannels(std::string_view text)
    {
        OVMIDIChannelSet channels;
        while (true) {
            const std::size_t comma = text.find(',');
            const std::string_view item = text.substr(0, comma);
            const std::size_t dash = item.find('-');
            const auto first = parseNumber(item.substr(0, dash));
            const auto last = dash == std::string_view::npos ? first : parseNumber(item.substr(dash + 1));
            if (!first || !last || *first < 1 || *last > 16 || *first > *last)
                return std::nullopt;
            for (uint64_t channel = *first; channel <= *last; ++channel)
                channels.set(channel - 1);
            if (comma == std::string_view::npos)
                return channels;
            text.remove_prefix(comma + 1);
        }
    }

    void printError(std::string_view message)
    {
        std::string line = "{\"error\": ";
        AppendJsonString(line, message);
        line += "}\n";
        std::fputs(line.c_str(), stdout);
    }

    // "2,3" or "1-4,7": track numbers from 1, and ranges of them.
    std::optional<std::vector<uint64_t>> parseTracks(std::string_view text)
    {
        std::vector<uint64_t> tracks;
        while (true) {
            const std::size_t comma = text.find(',');
            const std::string_view item = text.substr(0, comma);
            const std::size_t dash = item.find('-');
            const auto first = parseNumber(item.substr(0, dash));
            const auto last = dash == std::string_view::npos ? first : parseNumber(item.substr(dash + 1));
            // A track number past 65535 names no track a file can have.
            if (!first || !last || *first < 1 || *first > *last || *last > 65535)
                return std::nullopt;
            for (uint64_t track = *first; track <= *last; ++track)
                tracks.push_back(track);
            if (comma == std::string_view::npos)
                return tracks;
            text.remove_prefix(comma + 1);
        }
    }

    int usageError(const std::string& message)
    {
        std::fprintf(stderr, "orvane-chord: %s\n%s", message.c_str(), midiUsage);
        return 2;
    }

    // A value that is not what its option takes: the status, 2.
    int badValue(std::string_view option, std::string_view takes, std::string_view value)
    {
        std::fprintf(stderr, "orvane-chord: %.*s takes %.*s, not \"%s\"\n", static_cast<int>(option.size()),
            option.data(), static_cast<int>(takes.size()), takes.data(), PrintableToken(value).c_str());
        return 2;
    }

    // One option with its value; the exit status when the run ends here.
    std::optional<int> takeValue(std::string_view argument, std::string_view value, MidiFileOptions& options)
    {
        if (argument == "--midi") {
            options.path = value;
        } else if (argument == "--key") {
            options.key = {};
            options.detect = false;
            if (IsDetectKeyArgument(value)) {
                options.detect = true;
            } else if (value == "file") {
                options.key.fromFile = true;
            } else if (value != "-") {
                options.key.name = value;
                if (OVKey::keyNamed(options.key.name) == nullptr) {
                    printError("unknown key \"" + PrintableToken(value) + "\"");
                    return 1;
                }
            }
        } else if (argument == "--channels") {
            const auto channels = parseChannels(value);
            if (!channels)
                return badValue(argument, "channels 1-16 and ranges joined by commas", value);
            options.timeline.channels = *channels;
        } else if (argument == "--min-duration") {
            const auto milliseconds = parseNumber(value);
            if (!milliseconds)
                return badValue(argument, "milliseconds", value);
            options.timeline.minimumDurationMilliseconds = *milliseconds;
            options.minimumDurationGiven = true;
        } else if (argument == "--per") {
            options.rhythm = ChartRhythmFromCode(value);
            if (!options.rhythm || *options.rhythm == ChartRhythm::Change)
                return badValue(argument, "beat, half or bar", value);
        } else if (argument == "--tracks") {
            const auto tracks = parseTracks(value);
            if (!tracks)
                return badValue(argument, "track numbers from 1 and ranges joined by commas", value);
            options.tracks = *tracks;
        } else if (argument == "--chordpro") {
            options.chordProPath = value;
        } else {
            options.musicXMLPath = value;
        }
        return std::nullopt;
    }

    // Returns the exit status when the command line ends the run early.
    std::optional<int> parseOptions(int argc, char** argv, MidiFileOptions& options)
    {
        for (int i = 1; i < argc; ++i) {
            const std::string_view argument = argv[i];
            if (argument == "--no-merge" || argument == "--ignore-pedal" || argument == "--list-tracks") {
                options.noMerge = options.noMerge || argument == "--no-merge";
                options.timeline.ignorePedal = options.timeline.ignorePedal || argument == "--ignore-pedal";
                options.listTracks = options.listTracks || argument == "--list-tracks";
                continue;
            }
            const bool takesValue = argument == "--midi" || argument == "--key" || argument == "--channels"
                || argument == "--min-duration" || argument == "--per" || argument == "--tracks"
                || argument == "--chordpro" || argument == "--musicxml";
            if (!takesValue) {
                std::fprintf(stderr, "orvane-chord: unknown argument \"%s\" for --midi\n%s",
                    PrintableToken(argument).c_str(), midiUsage);
                return 2;
            }
            if (i + 1 >= argc) {
                std::fprintf(stderr, "orvane-chord: %s needs a value\n%s", argv[i], midiUsage);
                return 2;
            }
            if (const auto status = takeValue(argument, argv[++i], options))
                return status;
        }
        if (options.minimumDurationGiven && (options.rhythm || options.exports()))
            return usageError(
                "--min-duration applies to the timeline of every change, not to --per or a chart");
        if (options.noMerge && !options.rhythm && !options.exports())
            return usageError("--no-merge applies to --per and to the charts");
        return std::nullopt;
    }

    void appendNumber(std::string& out, uint64_t value)
    {
        std::array<char, 24> digits {};
        const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        out.append(digits.data(), result.ptr);
    }

    // A JSON array of numbers: [1, 2, 3].
    template <typename Numbers> void appendNumbers(std::string& out, const Numbers& numbers)
    {
        out += '[';
        const char* separator = "";
        for (const auto number : numbers) {
            out += separator;
            separator = ", ";
            appendNumber(out, static_cast<uint64_t>(number));
        }
        out += ']';
    }

    // Thousandths as a decimal with at least one digit after the point:
    // 2250 is "2.25", 1000 is "1.0".
    void appendThousandths(std::string& out, uint64_t thousandths)
    {
        appendNumber(out, thousandths / 1000);
        out += '.';
        uint64_t fraction = thousandths % 1000;
        int digits = 3;
        while (digits > 1 && fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        const std::string text = std::to_string(fraction);
        out.append(static_cast<std::size_t>(digits) - text.size(), '0');
        out += text;
    }

    void appendStateLine(std::string& out, const OVMIDIFileState& state, const std::string& keyName,
        const DetectedKey* detected = nullptr)
    {
        out += "{\"time\": ";
        appendThousandths(out, state.timeMilliseconds);
        out += ", \"bar\": ";
        if (state.bar)
            appendNumber(out, *state.bar);
        else
            out += "null";
        out += ", \"beat\": ";
        if (state.beatThousandths)
            appendThousandths(out, *state.beatThousandths);
        else
            out += "null";
        const std::vector<int> notes(state.notes.begin(), state.notes.end());
        out += ", \"notes\": ";
        appendNumbers(out, notes);
        out += ", \"sustain\": ";
        out += state.sustain ? "true" : "false";
        out += ", \"chord\": ";
        AppendChordJson(out, notes, detected ? detected->keyName() : keyName);
        if (detected) {
            out += ", \"detectedKey\": ";
            detected->appendJson(out);
        }
        out += "}\n";
    }

    // Each state's line once the state has sounded to its end, so its key
    // weighs the state itself: every line is held back until the next
    // state says how long it lasted.
    class DetectingLines {
    public:
        explicit DetectingLines(std::string& out)
            : _out(out)
        {
        }
        void add(const OVMIDIFileState& state)
        {
            flush(state.timeMilliseconds);
            _held = state;
        }
        // With no end, the last state: the file's key is the one that fits
        // best, however little the file holds.
        void flush(std::optional<uint64_t> endMilliseconds = std::nullopt)
        {
            if (!_held)
                return;
            const std::vector<int> notes(_held->notes.begin(), _held->notes.end());
            _key.sound(notes, static_cast<double>(_held->timeMilliseconds) / 1000.0);
            _key.advance(static_cast<double>(endMilliseconds.value_or(_held->timeMilliseconds)) / 1000.0);
            if (!endMilliseconds)
                _key.settle();
            appendStateLine(_out, *_held, std::string(), &_key);
            _held.reset();
        }

    private:
        std::string& _out;
        DetectedKey _key { DetectionWindow::Everything };
        std::optional<OVMIDIFileState> _held;
    };

    int printTracks(const OVSMFFile& file, std::span<const uint8_t> bytes)
    {
        std::string out;
        for (const ChartTrackInfo& track : ChartTracks(file, bytes)) {
            out += "{\"track\": ";
            appendNumber(out, track.number);
            out += ", \"name\": ";
            if (track.name)
                AppendJsonString(out, *track.name);
            else
                out += "null";
            out += ", \"channels\": ";
            appendNumbers(out, track.channels);
            out += ", \"notes\": ";
            appendNumber(out, track.notes);
            out += "}\n";
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        return 0;
    }

    ChartOptions chartOptions(
        const MidiFileOptions& options, ChartRhythm rhythm, std::span<const uint8_t> bytes)
    {
        ChartOptions chart;
        chart.bytes = bytes;
        chart.timeline = options.timeline;
        chart.rhythm = rhythm;
        chart.merge = !options.noMerge;
        chart.key = options.key;
        chart.key.detect = options.detect;
        chart.naming = ChordNaming().preferences;
        return chart;
    }

    // Detecting, the line also carries the key it is spelled in, null while
    // undecided.
    void appendChordLine(std::string& out, const ChartChord& chord, bool detect)
    {
        out += "{\"time\": ";
        appendThousandths(out, chord.timeMilliseconds);
        out += ", \"bar\": ";
        appendNumber(out, chord.bar.value_or(0));
        out += ", \"beat\": ";
        appendThousandths(out, chord.beatThousandths.value_or(0));
        out += ", \"duration\": ";
        appendThousandths(out, chord.endMilliseconds - chord.timeMilliseconds);
        out += ", \"notes\": ";
        appendNumbers(out, chord.notes);
        out += ", \"chord\": ";
        AppendChordJson(out, chord.notes, chord.keyName);
        if (detect) {
            out += ", \"detectedKey\": ";
            if (chord.keyName.empty())
                out += "null";
            else
                AppendJsonString(out, chord.keyName);
        }
        out += "}\n";
    }

    int printWindows(const OVSMFFile& file, std::span<const uint8_t> bytes, const MidiFileOptions& options)
    {
        const std::string error = ChartRhythmError(file, *options.rhythm);
        if (!error.empty()) {
            printError(error);
            return 1;
        }
        std::string out;
        OVForEachChartChord(
            file, chartOptions(options, *options.rhythm, bytes), [&](const ChartChord& chord) {
                appendChordLine(out, chord, options.detect);
                if (out.size() >= (1 << 20)) {
                    std::fwrite(out.data(), 1, out.size(), stdout);
                    out.clear();
                }
            });
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        return 0;
    }

    // Writes what `write` hands over to a new file beside `path` and
    // renames it over `path`, so that `path` holds either what it held or
    // all of the text; "-" is standard output.
    bool writeWholeFile(
        const std::string& path, const std::function<void(const ChartOutput&)>& write, std::string& error)
    {
        if (path == "-") {
            write([](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
            if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
                error = "cannot write to standard output";
                return false;
            }
            return true;
        }
        std::string temporary = path + ".XXXXXX";
        const int descriptor = ::mkstemp(temporary.data());
        if (descriptor < 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        bool written = ::fchmod(descriptor, 0666 & ~mask) == 0;
        int savedError = written ? 0 : errno;
        write([&](std::string_view rest) {
            while (written && !rest.empty()) {
                const ssize_t count = ::write(descriptor, rest.data(), rest.size());
                if (count < 0 && errno == EINTR)
                    continue;
                written = count > 0;
                if (written)
                    rest.remove_prefix(static_cast<std::size_t>(count));
                else
                    savedError = errno;
            }
        });
        if (written && ::fsync(descriptor) != 0) {
            written = false;
            savedError = errno;
        }
        written = ::close(descriptor) == 0 && written;
        if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
            error = "cannot write " + path + ": " + std::strerror(written ? errno : savedError);
            ::unlink(temporary.c_str());
            return false;
        }
        return true;
    }

    std::string fileNameOf(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    int writeCharts(const OVSMFFile& file, std::span<const uint8_t> bytes, const MidiFileOptions& options)
    {
        const ChartRhythm rhythm = options.rhythm.value_or(ChartRhythm::Beat);
        std::string error = ChartRhythmError(file, rhythm);
        if (!error.empty()) {
            printError(error);
            return 1;
        }
        // The chords are read once for the chart's extent and again for
        // each text written, so that none is kept.
        const ChartOptions chart = chartOptions(options, rhythm, bytes);
        const ChordChart head = OVMakeChordChartHead(file, chart, fileNameOf(options.path));
        const NamingPreferences naming = ChordNaming().preferences;
        for (const std::string& one : { options.chordProPath.empty() ? "" : ChordProError(head),
                 options.musicXMLPath.empty() ? "" : MusicXMLError(head) }) {
            if (!one.empty()) {
                printError(one);
                return 1;
            }
        }
        const ChartChords chords = [&](const std::function<void(const ChartChord&)>& each) {
            OVForEachChordChartChord(file, chart, each);
        };
        const std::pair<const std::string*, bool> charts[]
            = { { &options.chordProPath, false }, { &options.musicXMLPath, true } };
        for (const auto& [path, musicXML] : charts) {
            const auto write = [&, musicXML = musicXML](const ChartOutput& out) {
                (void)(musicXML ? WriteMusicXML(head, naming, chords, out)
                                : WriteChordPro(head, chords, out));
            };
            if (!path->empty() && !writeWholeFile(*path, write, error)) {
                printError(error);
                return 1;
            }
        }
        return 0;
    }

} // namespace

int RunMidiFileMode(int argc, char** argv)
{
    MidiFileOptions options;
    if (const auto status = parseOptions(argc, argv, options))
        return *status;
    const OVMIDIFileBytes bytes = OVReadMIDIFileBytes(options.path);
    if (!bytes.bytes) {
        printError("cannot open " + options.path + ": " + bytes.error);
        return 1;
    }
    // The file is checked whole first, then its events are read straight
    // from the bytes: however many it holds, none is kept. The windows and
    // the charts keep the tempos and time signatures.
    const bool charted = options.rhythm || options.exports();
    const OVSMFReadResult read = OVReadSMF(*bytes.bytes,
        { .keepEvents = false,
            .keepTempoMap = charted,
            .keepKeySignatures = charted || options.key.fromFile,
            .mostMapEntries = mostChartedMapEntries });
    if (!read.file) {
        printError(read.error);
        return 1;
    }
    if (const std::string error = ChartMapError(*read.file); !error.empty()) {
        printError(error);
        return 1;
    }
    const OVSMFFile& file = *read.file;
    if (options.listTracks)
        return printTracks(file, *bytes.bytes);
    if (!options.tracks.empty()) {
        options.timeline.tracks.assign(file.tracks.size(), false);
        for (const uint64_t track : options.tracks) {
            if (track > file.tracks.size()) {
                printError("--tracks " + std::to_string(track) + ": the file has "
                    + std::to_string(file.tracks.size()) + (file.tracks.size() == 1 ? " track" : " tracks"));
                return 1;
            }
            options.timeline.tracks[track - 1] = true;
        }
    }
    if (options.exports())
        return writeCharts(file, *bytes.bytes, options);
    if (options.rhythm)
        return printWindows(file, *bytes.bytes, options);

    std::string out;
    ChartKeyCursor keys(file, options.key);
    DetectingLines detecting(out);
    OVForEachMIDIFileStateOfRead(*bytes.bytes, file, options.timeline, [&](const OVMIDIFileState& state) {
        if (options.detect)
            detecting.add(state);
        else
            appendStateLine(out, state, keys.at(state.tick));
        if (out.size() >= (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
        return true;
    });
    detecting.flush();
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace orvane

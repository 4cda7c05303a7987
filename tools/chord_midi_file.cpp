// orvane-chord --midi FILE: the chord timeline of a Standard MIDI File, one
// JSON line per change of the sounding notes or pedal.

#include "tools/chord_json.h"
#include "tools/chord_modes.h"
#include "tools/note_parse.h"

#include "midi/midi_file_bytes.h"
#include "midi/midi_timeline.h"
#include "midi/smf_reader.h"
#include "spelling/keys.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

namespace {

    constexpr const char* midiUsage
        = "usage: orvane-chord --midi FILE [--key NAME] [--channels 1-16 | 1,2,5 | 1-4,10]\n"
          "                    [--min-duration MS]\n";

    struct MidiFileOptions {
        std::string path;
        std::string keyName; // "" for Auto
        OVMIDITimelineOptions timeline;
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

    // Returns the exit status when the command line ends the run early.
    std::optional<int> parseOptions(int argc, char** argv, MidiFileOptions& options)
    {
        for (int i = 1; i < argc; ++i) {
            const std::string_view argument = argv[i];
            const bool takesValue = argument == "--midi" || argument == "--key" || argument == "--channels"
                || argument == "--min-duration";
            if (!takesValue) {
                std::fprintf(stderr, "orvane-chord: unknown argument \"%s\" for --midi\n%s",
                    PrintableToken(argument).c_str(), midiUsage);
                return 2;
            }
            if (i + 1 >= argc) {
                std::fprintf(stderr, "orvane-chord: %s needs a value\n%s", argv[i], midiUsage);
                return 2;
            }
            const std::string_view value = argv[++i];
            if (argument == "--midi") {
                options.path = value;
            } else if (argument == "--key") {
                options.keyName = value == "-" ? "" : std::string(value);
                if (!options.keyName.empty() && OVKey::keyNamed(options.keyName) == nullptr) {
                    printError("unknown key \"" + PrintableToken(options.keyName) + "\"");
                    return 1;
                }
            } else if (argument == "--channels") {
                const auto channels = parseChannels(value);
                if (!channels) {
                    std::fprintf(stderr,
                        "orvane-chord: --channels takes channels 1-16 and ranges joined by commas, not "
                        "\"%s\"\n",
                        PrintableToken(value).c_str());
                    return 2;
                }
                options.timeline.channels = *channels;
            } else {
                const auto milliseconds = parseNumber(value);
                if (!milliseconds) {
                    std::fprintf(stderr, "orvane-chord: --min-duration takes milliseconds, not \"%s\"\n",
                        PrintableToken(value).c_str());
                    return 2;
                }
                options.timeline.minimumDurationMilliseconds = *milliseconds;
            }
        }
        return std::nullopt;
    }

    void appendNumber(std::string& out, uint64_t value)
    {
        std::array<char, 24> digits {};
        const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        out.append(digits.data(), result.ptr);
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

    void appendStateLine(std::string& out, const OVMIDIFileState& state, const std::string& keyName)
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
        out += ", \"notes\": [";
        std::vector<int> notes;
        for (int note : state.notes) {
            if (!notes.empty())
                out += ", ";
            notes.push_back(note);
            appendNumber(out, static_cast<uint64_t>(note));
        }
        out += "], \"sustain\": ";
        out += state.sustain ? "true" : "false";
        out += ", \"chord\": ";
        AppendChordJson(out, notes, keyName);
        out += "}\n";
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
    // The file is checked whole before any line, then read straight from
    // its bytes: however many events it holds, none is kept.
    std::string out;
    const OVSMFReadResult read
        = OVForEachMIDIFileStateOfBytes(*bytes.bytes, options.timeline, [&](const OVMIDIFileState& state) {
              appendStateLine(out, state, options.keyName);
              if (out.size() >= (1 << 20)) {
                  std::fwrite(out.data(), 1, out.size(), stdout);
                  out.clear();
              }
              return true;
          });
    if (!read.file) {
        printError(read.error);
        return 1;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace orvane

// orvane-chord: names chords from the command line, for scripts, worksheets
// and teaching; also listens to MIDI and draws chord pictures.

#include "tools/batch_lines.h"
#include "tools/chord_detect.h"
#include "tools/chord_json.h"
#include "tools/chord_modes.h"
#include "tools/key_argument.h"
#include "tools/naming_options.h"
#include "tools/note_parse.h"

#include "update/update_settings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

const std::string usage
    = std::string(
          "usage: orvane-chord [--key KEY] NOTE...\n"
          "       orvane-chord --jsonl < lines of \"KEY NOTE NOTE ...\" (KEY - for Auto)\n"
          "       orvane-chord --listen [--device NAME] [--key KEY] [--jsonl]\n"
          "       orvane-chord --png FILE | --svg FILE [--key KEY] [--lang en|zh] [--size WxH]\n"
          "                    [--zoom PERCENT] [--strip] [--sustain] NOTE...\n"
          "       orvane-chord --midi FILE [--key KEY|file] [--channels 1-16|1,2,5] [--tracks 2,3]\n"
          "                    [--ignore-pedal] [--min-duration MS | --per beat|half|bar [--no-merge]]\n"
          "                    [--chordpro FILE] [--musicxml FILE]\n"
          "       orvane-chord --midi FILE --list-tracks\n"
          "       orvane-chord --help | --version\n"
          "Naming, in every mode: [--names english|german|solfege] [--middle-c C3|C4|C5]\n"
          "                    [--style standard|short|jazz] [--numerals] [--interval-names]\n"
          "                    [--split NOTE] [--harmony standard|theory] [--lang en|zh]\n"
          "NOTE is a MIDI number 0-127 or a name with octave, C3 = 60 (F#2, Bb4).\n"
          "KEY detect (not with --png/--svg) estimates the key from the notes so far, a\n"
          "--jsonl line weighing one beat; every answer then gives it as \"detectedKey\".\n")
    + std::string(orvane::keyArgumentForms)
    + "A --jsonl line may be up to 1 MiB long; a longer one is answered with an error.\n";

// The longest --jsonl line read; a longer one is skipped and answered with
// an error object, so memory stays bounded whatever the input.
constexpr std::size_t longestBatchLine = 1 << 20;

// Options of every mode, and whether each takes a value.
struct KnownOption {
    std::string_view name;
    bool takesValue;
};
constexpr std::array<KnownOption, 31> knownOptions { {
    { "--key", true },
    { "--midi", true },
    { "--channels", true },
    { "--min-duration", true },
    { "--per", true },
    { "--tracks", true },
    { "--chordpro", true },
    { "--musicxml", true },
    { "--no-merge", false },
    { "--ignore-pedal", false },
    { "--list-tracks", false },
    { "--device", true },
    { "--png", true },
    { "--svg", true },
    { "--lang", true },
    { "--size", true },
    { "--zoom", true },
    { "--names", true },
    { "--middle-c", true },
    { "--style", true },
    { "--split", true },
    { "--harmony", true },
    { "--numerals", false },
    { "--interval-names", false },
    { "--listen", false },
    { "--jsonl", false },
    { "--strip", false },
    { "--sustain", false },
    { "--help", false },
    { "-h", false },
    { "--version", false },
} };

// Standard output could not take everything: says so and gives the status.
int failedWrite()
{
    const int error = errno;
    std::fprintf(stderr, "orvane-chord: cannot write to standard output%s%s\n", error != 0 ? ": " : "",
        error != 0 ? std::strerror(error) : "");
    return 1;
}

// Flushes standard output; false when anything written to it was lost.
bool flushedStandardOutput()
{
    errno = 0;
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

// Prints text on standard output and returns `status`, or 1 when the text
// could not be written.
int printAndReturn(std::string_view text, int status)
{
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return written && flushedStandardOutput() ? status : failedWrite();
}

int usageError(const std::string& message)
{
    std::fprintf(stderr, "orvane-chord: %s\n%s", message.c_str(), usage.c_str());
    return 2;
}

// --help, --version and unknown options, the same in every mode. Gives
// the exit status when the program ends here.
std::optional<int> commonOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto known = std::find_if(knownOptions.begin(), knownOptions.end(),
            [&](const KnownOption& option) { return option.name == argument; });
        if (known != knownOptions.end()) {
            if (argument == "--help" || argument == "-h") {
                return printAndReturn(usage, 0);
            }
            if (argument == "--version") {
                return printAndReturn("orvane-chord " + std::string(orvane::OVBuildVersion()) + "\n", 0);
            }
            i += known->takesValue ? 1 : 0;
            continue;
        }
        // "-" alone is Auto where a key is expected; no note begins with "-".
        if (argument.size() > 1 && argument.front() == '-') {
            return usageError("unknown option \"" + orvane::PrintableToken(argument) + "\"");
        }
    }
    return std::nullopt;
}

bool hasArgument(int argc, char** argv, std::string_view wanted)
{
    for (int i = 1; i < argc; ++i) {
        if (wanted == argv[i]) {
            return true;
        }
    }
    return false;
}

// Writes all of text to the descriptor; false (errno set) when it could not.
bool writeAll(int descriptor, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A --jsonl line whose first word is "detect".
bool isDetectLine(std::string_view line)
{
    std::size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
        ++at;
    }
    line.remove_prefix(at);
    return line.starts_with("detect") && (line.size() == 6 || line[6] == ' ' || line[6] == '\t');
}

// Streams stdin to stdout a line at a time, in blocks both ways.
int runBatch()
{
    // Nothing may wait in stdio's buffer ahead of the answers.
    if (!flushedStandardOutput()) {
        return failedWrite();
    }
    // Blocks small enough to stay in cache and to touch few pages: the same
    // memory is read into and written from again and again.
    constexpr std::size_t block = 1 << 16;
    const auto input = std::make_unique_for_overwrite<char[]>(block); // read into, never zeroed
    bool allGood = true;
    bool writeFailed = false;

    // The answers go to the descriptor straight from their buffer, not
    // through stdio's, which would copy every byte once more.
    const int output = fileno(stdout);
    orvane::BlockOutput blocks(block, [&](std::string_view text) {
        errno = 0;
        if (!writeFailed && !writeAll(output, text)) {
            writeFailed = true;
        }
    });
    std::string& out = blocks.text();
    // Lines whose key is "detect" share one running estimate, a beat a line.
    orvane::DetectedKey detected(orvane::DetectionWindow::Recent);
    double detectBeat = 0;
    const auto answer = [&](std::string_view line, bool overlong) {
        if (overlong) {
            out += "{\"error\":";
            orvane::AppendJsonString(out, "line longer than " + std::to_string(longestBatchLine) + " bytes");
            out += "}\n";
            allGood = false;
        } else {
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            allGood = (isDetectLine(line) ? orvane::AnswerDetectLine(line, detected, detectBeat, out)
                                          : orvane::AnswerChordLine(line, out))
                && allGood;
        }
        blocks.flushBlocks();
    };

    orvane::BatchLines lines(longestBatchLine);
    while (!writeFailed) {
        const std::size_t got = std::fread(input.get(), 1, block, stdin);
        if (got == 0) {
            break;
        }
        lines.feed(std::string_view(input.get(), got), answer);
    }
    const int readError = std::ferror(stdin) != 0 ? errno : 0;
    lines.finish(answer);
    blocks.finish();
    if (writeFailed || !flushedStandardOutput()) {
        return failedWrite();
    }
    if (readError != 0 || std::ferror(stdin) != 0) {
        // What was read is answered; the rest is lost, and that is a failure.
        std::fprintf(stderr, "orvane-chord: cannot read standard input: %s\n",
            readError != 0 ? std::strerror(readError) : "read error");
        return 1;
    }
    return allGood ? 0 : 1;
}

int runOnce(int argc, char** argv)
{
    std::string keyName;
    bool detect = false;
    std::set<int> notes;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--key") {
            if (i + 1 >= argc) {
                std::fputs("orvane-chord: --key needs a key name\n", stderr);
                return 2;
            }
            const std::string_view name = argv[++i];
            detect = orvane::IsDetectKeyArgument(name);
            if (detect) {
                keyName.clear();
            } else if (const auto key = orvane::KeyNameForArgument(name)) {
                keyName = *key;
            } else {
                std::string out;
                out += "{\"error\":";
                orvane::AppendJsonString(out, "unknown key \"" + orvane::PrintableToken(name) + "\"");
                out += "}\n";
                return printAndReturn(out, 1);
            }
            continue;
        }
        std::string error;
        const auto note = orvane::ParseNoteToken(
            argument, &error, orvane::OctaveOffset(orvane::ChordNaming().preferences.middleC));
        if (!note) {
            std::string out = "{\"error\":";
            orvane::AppendJsonString(out, error);
            out += "}\n";
            return printAndReturn(out, 1);
        }
        notes.insert(*note);
    }
    if (detect) {
        // The notes are all there is, heard for one beat: with enough
        // pitch classes to tell keys apart, the key they fit best, as at the
        // end of a file.
        orvane::DetectedKey detected(orvane::DetectionWindow::Recent);
        const std::vector<int> ascending(notes.begin(), notes.end());
        detected.sound(ascending, 0);
        detected.advance(1);
        std::set<int> pitchClasses;
        for (const int note : notes) {
            pitchClasses.insert(note % 12);
        }
        if (pitchClasses.size()
            >= static_cast<std::size_t>(orvane::OVKeyEstimatorOptions().fewestPitchClasses)) {
            detected.settle();
        }
        std::string out;
        orvane::AppendWithDetectedKey(out, orvane::ChordJsonObject(notes, detected.keyName()), detected);
        return printAndReturn(out + "\n", 0);
    }
    return printAndReturn(orvane::ChordJsonObject(notes, keyName) + "\n", 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs(usage.c_str(), stderr);
        return 2;
    }
    if (const auto status = commonOptions(argc, argv)) {
        return *status;
    }
    // The naming choices hold for every mode, wherever they stand; the
    // listening and drawing modes read them again from the whole line.
    orvane::ChordNamingChoices naming;
    std::string namingError;
    auto rest = orvane::TakeNamingOptions(argc, argv, &naming, &namingError);
    if (!rest) {
        std::fprintf(stderr, "orvane-chord: %s\n", namingError.c_str());
        return 2;
    }
    orvane::SetChordNaming(naming);
    if (hasArgument(argc, argv, "--listen")) {
        return orvane::RunListenMode(argc, argv);
    }
    if (hasArgument(argc, argv, "--png") || hasArgument(argc, argv, "--svg")) {
        if (!hasArgument(argc, argv, "--midi"))
            return orvane::RunRenderMode(argc, argv);
    }
    argc = static_cast<int>(rest->size()) - 1;
    argv = rest->data();
    if (hasArgument(argc, argv, "--midi"))
        return orvane::RunMidiFileMode(argc, argv);
    if (hasArgument(argc, argv, "--jsonl")) {
        if (argc != 2) {
            std::fputs(
                "orvane-chord: --jsonl takes its lines from standard input and no other argument\n", stderr);
            return 2;
        }
        return runBatch();
    }
    return runOnce(argc, argv);
}

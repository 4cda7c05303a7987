// orvane-chord: names chords from the command line, for scripts, worksheets
// and teaching; also listens to MIDI and draws chord pictures.

#include "tools/chord_json.h"
#include "tools/chord_modes.h"
#include "tools/note_parse.h"

#include "spelling/keys.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* usage
    = "usage: orvane-chord [--key NAME] NOTE...\n"
      "       orvane-chord --jsonl < lines of \"KEY NOTE NOTE ...\" (KEY - for Auto)\n"
      "       orvane-chord --listen [--device NAME] [--key NAME] [--jsonl]\n"
      "       orvane-chord --png FILE | --svg FILE [--key NAME] [--lang en|zh] [--size WxH]\n"
      "                    [--strip] [--sustain] NOTE...\n"
      "NOTE is a MIDI number 0-127 or a name with octave, C3 = 60 (F#2, Bb4).\n";

bool hasArgument(int argc, char** argv, std::string_view wanted)
{
    for (int i = 1; i < argc; ++i) {
        if (wanted == argv[i]) {
            return true;
        }
    }
    return false;
}

// Streams stdin to stdout a line at a time, in large blocks both ways.
int runBatch()
{
    constexpr std::size_t block = 1 << 20;
    const auto input = std::make_unique_for_overwrite<char[]>(block); // read into, never zeroed
    std::string pending;
    std::string out;
    out.reserve(2 * block);
    bool allGood = true;

    const auto answer = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        allGood = orvane::AnswerChordLine(line, out) && allGood;
        if (out.size() >= block) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    };

    for (;;) {
        const std::size_t got = std::fread(input.get(), 1, block, stdin);
        if (got == 0) {
            break;
        }
        std::string_view chunk(input.get(), got);
        for (std::size_t newline = chunk.find('\n'); newline != std::string_view::npos;
             newline = chunk.find('\n')) {
            if (pending.empty()) {
                answer(chunk.substr(0, newline));
            } else {
                pending.append(chunk.substr(0, newline));
                answer(pending);
                pending.clear();
            }
            chunk.remove_prefix(newline + 1);
        }
        pending.append(chunk);
    }
    if (!pending.empty()) {
        answer(pending);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return allGood ? 0 : 1;
}

int runOnce(int argc, char** argv)
{
    std::string keyName;
    std::set<int> notes;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--key") {
            if (i + 1 >= argc) {
                std::fputs("orvane-chord: --key needs a key name\n", stderr);
                return 2;
            }
            keyName = argv[++i];
            if (keyName == "-") {
                keyName.clear();
            } else if (orvane::OVKey::keyNamed(keyName) == nullptr) {
                std::string out;
                out += "{\"error\":";
                orvane::AppendJsonString(out, "unknown key \"" + orvane::PrintableToken(keyName) + "\"");
                out += "}\n";
                std::fputs(out.c_str(), stdout);
                return 1;
            }
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        std::string error;
        const auto note = orvane::ParseNoteToken(argument, &error);
        if (!note) {
            std::string out = "{\"error\":";
            orvane::AppendJsonString(out, error);
            out += "}\n";
            std::fputs(out.c_str(), stdout);
            return 1;
        }
        notes.insert(*note);
    }
    const std::string json = orvane::ChordJsonObject(notes, keyName) + "\n";
    std::fputs(json.c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (hasArgument(argc, argv, "--listen")) {
        return orvane::RunListenMode(argc, argv);
    }
    if (hasArgument(argc, argv, "--png") || hasArgument(argc, argv, "--svg")) {
        return orvane::RunRenderMode(argc, argv);
    }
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

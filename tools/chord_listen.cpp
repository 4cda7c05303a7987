// orvane-chord --listen: the MIDI manager on the ALSA sequencer, printing the
// sounding chord each time the notes or the pedal change. Useful beside a
// piano on a machine without a display, and as a probe of the whole MIDI path.

#include "tools/chord_detect.h"
#include "tools/chord_json.h"
#include "tools/chord_modes.h"
#include "tools/key_argument.h"
#include "tools/naming_options.h"
#include "tools/note_parse.h"

#include "midi/alsa_midi_platform.h"
#include "midi/midi_manager.h"
#include "presentation/chord_presentation.h"
#include "spelling/keys.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <pthread.h>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvane {

namespace {

    constexpr const char* listenUsage
        = "usage: orvane-chord --listen [--device NAME] [--key NAME|detect] [--jsonl]\n";

    struct ListenOptions {
        std::optional<std::string> device;
        std::string keyName; // empty for Auto
        bool detect = false; // the key estimated from what was played lately
        bool jsonl = false;
    };

    // nullopt after printing what is wrong.
    std::optional<ListenOptions> parseOptions(int argc, char** argv)
    {
        ListenOptions options;
        for (int i = 1; i < argc; ++i) {
            const std::string_view argument = argv[i];
            if (argument == "--listen")
                continue;
            if (argument == "--jsonl") {
                options.jsonl = true;
            } else if (argument == "--device" || argument == "--key") {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "orvane-chord: %s needs a value\n%s", argv[i], listenUsage);
                    return std::nullopt;
                }
                const std::string value = argv[++i];
                if (argument == "--device") {
                    options.device = value;
                } else if (IsDetectKeyArgument(value)) {
                    options.detect = true;
                    options.keyName.clear();
                } else if (const auto key = KeyNameForArgument(value)) {
                    options.detect = false;
                    options.keyName = *key;
                } else {
                    std::fprintf(stderr, "orvane-chord: unknown key \"%s\"\n%s",
                        PrintableToken(value).c_str(), std::string(keyArgumentForms).c_str());
                    return std::nullopt;
                }
            } else {
                std::fprintf(
                    stderr, "orvane-chord: unknown argument \"%s\" for --listen\n%s", argv[i], listenUsage);
                return std::nullopt;
            }
        }
        return options;
    }

    // The symbol, the analysis's own (untranslated) name and the spelled
    // notes of the presentation, tab-separated.
    std::string textLine(
        const std::set<int>& notes, bool sustain, const std::string& keyName, const DetectedKey* detected)
    {
        const ChordPresentation shown = makeChordPresentation(
            { notes, sustain, keyName.empty() ? std::nullopt : std::optional<std::string>(keyName),
                ChordNaming().language, ChordNaming().preferences });
        std::string line;
        line.reserve(64);
        if (!shown.chord) {
            line.push_back('-');
        } else {
            line.append(shown.symbol).push_back('\t');
            // With naming choices, the name line as the display shows it.
            line.append(ChordNaming().plain() ? shown.chord->name : shown.nameLine).push_back('\t');
            bool first = true;
            for (const NoteChip& note : shown.chips) {
                if (!first)
                    line.push_back(' ');
                first = false;
                line.append(note.spelling);
            }
        }
        if (shown.sustain)
            line.append("\tsustain");
        if (detected) {
            const std::string name = detected->keyName();
            line.append(name.empty() ? "\tdetecting key" : "\tdetected key " + name);
        }
        return line;
    }

    std::string jsonLine(
        const std::set<int>& notes, bool sustain, const std::string& keyName, const DetectedKey* detected)
    {
        std::string line = "{\"notes\":[";
        bool first = true;
        for (const int note : notes) {
            if (!first)
                line += ',';
            first = false;
            line += std::to_string(note);
        }
        line += "],\"sustain\":";
        line += sustain ? "true" : "false";
        line += ",\"chord\":";
        line += ChordJsonObject(notes, keyName);
        if (detected) {
            line += ",\"detectedKey\":";
            detected->appendJson(line);
        }
        line += '}';
        return line;
    }

} // namespace

int RunListenMode(int argc, char** argv)
{
    const std::optional<ListenOptions> parsed = parseOptions(argc, argv);
    if (!parsed)
        return 2;
    const ListenOptions& options = *parsed;

    // Ctrl-C and termination are taken by a thread of their own, so the main
    // loop can end in order and dispose of everything. The mask is set before
    // any other thread starts, so every thread inherits it.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    AlsaMIDIPlatform platform;
    DrainableMainQueue queue;
    MemoryIntegerSettings settings;
    MIDIManager manager(platform, queue, settings);
    if (manager.devices().empty() && !manager.hasDAWInput()) {
        std::fprintf(stderr, "orvane-chord: no MIDI input: %s\n", platform.lastError().c_str());
        return 1;
    }

    std::thread signalWaiter([&] {
        int received = 0;
        sigwait(&endSignals, &received);
        queue.stop();
    });

    bool deviceAbsent = false;
    const auto applyDeviceChoice = [&] {
        if (!options.device)
            return;
        const std::vector<MIDIDevice>& devices = manager.devices();
        for (std::size_t index = 0; index < devices.size(); ++index) {
            if (devices[index].name == *options.device) {
                if (manager.selectedIndex() != static_cast<int>(index))
                    manager.connectIndex(static_cast<int>(index));
                if (deviceAbsent)
                    std::fprintf(stderr, "orvane-chord: device \"%s\" is present; listening to it alone\n",
                        options.device->c_str());
                deviceAbsent = false;
                return;
            }
        }
        if (!deviceAbsent) {
            std::fprintf(stderr, "orvane-chord: device \"%s\" is not present; listening to all devices\n",
                options.device->c_str());
        }
        deviceAbsent = true;
    };

    std::set<int> lastNotes;
    bool lastSustain = false;
    // What sounded until now counts for the key; the notes just played
    // count from now on, and weigh in the lines after this one.
    DetectedKey detected(DetectionWindow::Recent);
    const auto started = std::chrono::steady_clock::now();
    manager.setChangeHandler([&] {
        std::set<int> notes = manager.activeNotes();
        const bool sustain = manager.sustain();
        if (notes == lastNotes && sustain == lastSustain)
            return;
        lastNotes = std::move(notes);
        lastSustain = sustain;
        std::string keyName = options.keyName;
        if (options.detect) {
            const std::vector<int> sounding(lastNotes.begin(), lastNotes.end());
            detected.sound(
                sounding, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
            keyName = detected.keyName();
        }
        const DetectedKey* shownKey = options.detect ? &detected : nullptr;
        const std::string line = options.jsonl ? jsonLine(lastNotes, lastSustain, keyName, shownKey)
                                               : textLine(lastNotes, lastSustain, keyName, shownKey);
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    manager.setDevicesChangedHandler(applyDeviceChoice);
    applyDeviceChoice();

    while (queue.waitAndDrain()) { }

    manager.shutdown();
    signalWaiter.join();
    return 0;
}

} // namespace orvane

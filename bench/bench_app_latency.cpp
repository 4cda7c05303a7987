// Latency of the running application, measured in-process with the real
// main window: from a MIDI event entering the MIDI layer (the virtual
// destination's receive callback, called on a thread of its own as the
// sequencer's would be) to the canvas's paint finishing.
//
//   bench_app_latency [--chords N] [--flood-seconds S] [--flood-rate EVENTS_PER_SECOND] [--strip]
//                     [--share-session]
//
// Reports startup to the first painted frame, resident memory after start,
// the median and 99th percentile for single chords, and the same under a
// flood of note events (10,000 a second unless told), with the number of
// hand-offs and paints (both coalesce, so there are far fewer paints than
// events, and a paint with no hand-off since the last one is counted) and
// the memory after the flood. On X11 it says how many of the flood's
// frames went to the server past Qt's window surface, and how many of
// those waited for the server to read one of the two images.
// Uses the X server in DISPLAY when there is one, else the offscreen
// platform. Exits 1 when a 99th percentile misses 4 ms.
//
// The harness runs in a session of its own, as a desktop starts the
// application (a launcher gives each program its own session or systemd
// scope, and the kernel shares the processors between those groups before
// it shares them between threads). A load started from the same shell then
// competes with it as another program's load does on a desktop.
// --share-session keeps the shell's session, where the scheduler weighs each
// of the harness's threads against each of the load's.

#include "app/app_delegate.h"
#include "app/manager_midi_control.h"
#include "app/system_services.h"
#include "app/window_modes.h"
#include "midi/memory_midi_platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point processStart = Clock::now();

double millisecondsSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// CPU time the calling thread used so far.
double threadCpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3)
        + (double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3);
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Paints the canvas itself when its paint event arrives, so the time after
// the paint is known exactly. Where the canvas's frames go to the server past
// Qt's surface, and past its paint events, a frame ends when it is drawn.
class PaintClock : public QObject {
public:
    std::atomic<std::uint64_t> paints = 0; // paints through Qt and frames drawn
    Clock::time_point lastPaintEnd;
    std::function<void(Clock::time_point)> onPainted;
    std::vector<double> paintMs; // how long each paint itself took

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || _inside)
            return false;
        _inside = true;
        const auto begin = Clock::now();
        QCoreApplication::sendEvent(watched, event);
        _inside = false;
        paintMs.push_back(millisecondsSince(begin));
        ended();
        return true;
    }

private:
    void ended()
    {
        lastPaintEnd = Clock::now();
        ++paints;
        if (onPainted)
            onPainted(lastPaintEnd);
    }

    bool _inside = false;
};

class SilentUpdateClient final : public orvane::UpdateClient {
public:
    void checkWithCompletion(orvane::UpdateCompletion) override { }
    std::string currentVersion() const override { return "1.0.0"; }
};

struct Percentiles {
    double median = 0;
    double p99 = 0;
    double max = 0;
};

Percentiles percentiles(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[std::min(values.size() - 1, std::size_t(q * double(values.size() - 1) + 0.5))];
    };
    return { at(0.5), at(0.99), values.back() };
}

std::uint32_t noteMessage(bool on, int note, int velocity)
{
    // A MIDI 1.0 channel voice message in a 32-bit UMP word, group 0, channel 0.
    return 0x20000000u | (std::uint32_t(on ? 0x90 : 0x80) << 16) | (std::uint32_t(note) << 8)
        | std::uint32_t(velocity);
}

// Runs the event loop until the predicate holds or the time is up. The loop
// sleeps while nothing happens, as the application's own loop does: events
// (a hand-off, a paint) wake it, and a coarse timer looks again for what
// changed on another thread alone.
bool spinUntil(const std::function<bool()>& done, double timeoutMs)
{
    const auto start = Clock::now();
    QTimer recheck;
    recheck.start(20);
    while (!done()) {
        if (millisecondsSince(start) > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

pid_t sessionChild = 0;

void stopSessionChild(int signal)
{
    if (sessionChild > 0)
        ::kill(sessionChild, signal);
}

// Runs this program again as the leader of a new session, unless it leads
// one already or was told to share the shell's; returns the child's exit
// status for main to return. The terminal's interrupt and termination reach
// the child, which no longer has the terminal.
std::optional<int> runInSessionOfItsOwn(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--share-session") == 0)
            return std::nullopt;
    }
    if (::getsid(0) == ::getpid())
        return std::nullopt;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // The program's own path, so that the child keeps its name.
    std::error_code unreadable;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", unreadable).string();
    pid_t child = 0;
    const int failed
        = self.empty() ? ENOENT : posix_spawn(&child, self.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        std::fprintf(stderr,
            "bench_app_latency: cannot start a session of its own (%s); sharing the shell's\n",
            std::strerror(failed));
        return std::nullopt;
    }
    sessionChild = child;
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        std::signal(signal, stopSessionChild);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = runInSessionOfItsOwn(argc, argv))
        return *status;

    int chords = 500;
    double floodSeconds = 10;
    int floodRate = 10000;
    bool strip = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strip") == 0)
            strip = true;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--chords") == 0)
            chords = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--flood-seconds") == 0)
            floodSeconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--flood-rate") == 0)
            floodRate = std::atoi(argv[++i]);
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    orvane::prepareInterfaceResources();
    QTemporaryDir folder;

    orvane::MemoryMIDIPlatform* service = nullptr;
    orvane::AppEnvironment environment;
    environment.makeUpdateClient = [] { return std::make_unique<SilentUpdateClient>(); };
    environment.makeMidi = [&service](orvane::AppSettings& settings) -> std::unique_ptr<orvane::MidiControl> {
        auto platform = std::make_unique<orvane::MemoryMIDIPlatform>();
        service = platform.get();
        return std::make_unique<orvane::ManagerMidiControl>(std::move(platform), settings);
    };
    environment.settings
        = std::make_unique<orvane::AppSettings>(folder.filePath(QStringLiteral("Orvane.ini")));
    environment.silentCheckDelayMs = 24 * 60 * 60 * 1000;

    orvane::AppDelegate app(std::move(environment));
    PaintClock clock;
    app.applicationDidFinishLaunching();
    app.canvas()->widget()->installEventFilter(&clock);
    app.canvas()->widget()->update();
    if (!spinUntil([&] { return clock.paints > 0; }, 10000)) {
        std::fprintf(stderr, "bench_app_latency: the canvas never painted\n");
        return 1;
    }
    const double startupMs = millisecondsSince(processStart, clock.lastPaintEnd);
    if (strip)
        app.windowModes().setStripMode(true);
    spinUntil([] { return false; }, 300); // let the start settle
    const long startKb = residentKilobytes();

    std::printf("platform                       %s, %s interface, %s\n",
        qPrintable(QGuiApplication::platformName()), strip ? "strip" : "standard",
        ::getsid(0) == ::getpid() ? "a session of its own" : "the shell's session");
    std::printf("startup to first paint         %.1f ms\n", startupMs);
    std::printf("resident memory after start    %.1f MiB\n", double(startKb) / 1024.0);

    // Single chords: a triad in, one paint out; then released.
    std::vector<double> chordLatencies;
    const int triads[][3]
        = { { 60, 64, 67 }, { 57, 60, 64 }, { 62, 65, 69 }, { 55, 59, 62 }, { 53, 57, 60 } };
    for (int i = 0; i < chords; ++i) {
        const int* triad = triads[i % 5];
        for (const bool on : { true, false }) {
            const std::uint64_t before = clock.paints;
            Clock::time_point sent;
            std::thread sender([&] {
                sent = Clock::now();
                service->sendToDestination({ noteMessage(on, triad[0], 90), noteMessage(on, triad[1], 90),
                    noteMessage(on, triad[2], 90) });
            });
            sender.join();
            if (!spinUntil([&] { return clock.paints > before; }, 2000)) {
                std::fprintf(stderr, "bench_app_latency: a chord was never painted\n");
                return 1;
            }
            if (on)
                chordLatencies.push_back(millisecondsSince(sent, clock.lastPaintEnd));
        }
    }
    const Percentiles single = percentiles(chordLatencies);
    std::printf("single chord, event to paint   median %.3f ms, p99 %.3f ms, max %.3f ms (%d chords)\n",
        single.median, single.p99, single.max, chords);
    const Percentiles paintOnly = percentiles(clock.paintMs);
    std::printf(
        "  of which the paint itself    median %.3f ms, p99 %.3f ms\n", paintOnly.median, paintOnly.p99);

    // The flood: a sender thread plays note on and off at floodRate events
    // per second in 1 ms batches. Every batch's latency ends at the first
    // paint after the manager applied it.
    const int batchesTotal = int(floodSeconds * 1000);
    const int perBatch = std::max(1, floodRate / 1000);
    std::vector<Clock::time_point> sentAt(std::size_t(batchesTotal) + 1);
    std::atomic<int> sentCount = 0;
    int appliedCount = 0;
    int handOffs = 0;
    int accountedCount = 0;
    std::vector<double> floodLatencies;
    floodLatencies.reserve(std::size_t(batchesTotal));

    orvane::MIDIManager& manager = static_cast<orvane::ManagerMidiControl*>(app.midi())->manager();
    const std::function<void()> redraw = manager.changeHandler();
    std::vector<double> handOffLatencies; // send to the main thread applying it
    handOffLatencies.reserve(std::size_t(batchesTotal));
    manager.setChangeHandler([&] {
        // One hand-off applies every batch received since the last: at
        // least all whose sending had finished when it ran.
        const int received = sentCount.load();
        const auto now = Clock::now();
        for (; appliedCount < received; ++appliedCount)
            handOffLatencies.push_back(millisecondsSince(sentAt[std::size_t(appliedCount)], now));
        ++handOffs;
        redraw();
    });
    int idlePaints = 0; // paints with no hand-off since the one before
    int handOffsPainted = -1;
    clock.onPainted = [&](Clock::time_point end) {
        if (handOffs == handOffsPainted)
            ++idlePaints;
        handOffsPainted = handOffs;
        const int applied = std::min(appliedCount, sentCount.load());
        for (int batch = accountedCount; batch < applied; ++batch)
            floodLatencies.push_back(millisecondsSince(sentAt[std::size_t(batch)], end));
        accountedCount = std::max(accountedCount, applied);
    };
    const std::uint64_t paintsBefore = clock.paints;
    const std::size_t paintTimesBefore = clock.paintMs.size();
    const double cpuBefore = threadCpuMilliseconds();
    const auto floodStart = Clock::now();
    std::atomic<bool> senderDone = false;
    std::vector<double> sendMs; // each batch's time in the MIDI layer on the receiving thread
    std::thread flood([&] {
        const auto start = Clock::now();
        // Alternating note on and off, each off releasing the note started
        // four events earlier: a dense passage with about four notes sounding.
        long event = 0;
        const auto pitch = [](long k) { return 36 + int((k * 7) % 48); };
        for (int batch = 0; batch < batchesTotal; ++batch) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000LL * batch));
            std::vector<std::uint32_t> words;
            for (int k = 0; k < perBatch; ++k, ++event) {
                const long step = event / 2;
                words.push_back(event % 2 == 0 ? noteMessage(true, pitch(step), 80)
                                               : noteMessage(false, pitch(step - 3), 0));
            }
            sentAt[std::size_t(batch)] = Clock::now();
            service->sendToDestination(words);
            sendMs.push_back(millisecondsSince(sentAt[std::size_t(batch)]));
            sentCount = batch + 1;
        }
        senderDone = true;
    });
    spinUntil([&] { return senderDone && accountedCount >= sentCount; }, floodSeconds * 1000 + 10000);
    flood.join();
    const double mainThreadBusy
        = (threadCpuMilliseconds() - cpuBefore) / std::max(1.0, millisecondsSince(floodStart));
    const Percentiles flooded = percentiles(floodLatencies);
    const Percentiles floodPaint = percentiles(
        std::vector<double>(clock.paintMs.begin() + std::ptrdiff_t(paintTimesBefore), clock.paintMs.end()));
    const std::uint64_t floodPaints = clock.paints - paintsBefore;
    std::printf("flood %d events/s for %.0f s     median %.3f ms, p99 %.3f ms, max %.3f ms (%zu batches, "
                "%d hand-offs, %llu paints)\n",
        perBatch * 1000, floodSeconds, flooded.median, flooded.p99, flooded.max, floodLatencies.size(),
        handOffs, static_cast<unsigned long long>(floodPaints));
    const Percentiles handOff = percentiles(handOffLatencies);
    const Percentiles sendOnly = percentiles(sendMs);
    std::printf(
        "  of which the receive thread  median %.3f ms, p99 %.3f ms\n", sendOnly.median, sendOnly.p99);
    std::printf("  of which the hand-off        median %.3f ms, p99 %.3f ms\n", handOff.median, handOff.p99);
    std::printf("  paints with nothing new      %d\n", idlePaints);
    std::printf("  main thread busy             %.0f %% of the flood\n", 100 * mainThreadBusy);
    std::printf(
        "  of which the paint itself    median %.3f ms, p99 %.3f ms\n", floodPaint.median, floodPaint.p99);
    manager.clear();
    spinUntil([] { return false; }, 300);
    const long endKb = residentKilobytes();
    std::printf("resident memory after flood    %.1f MiB (%+.1f MiB)\n", double(endKb) / 1024.0,
        double(endKb - startKb) / 1024.0);
    const bool goal = single.p99 < 4.0 && flooded.p99 < 4.0;
    std::printf("goal p99 < 4 ms                %s\n", goal ? "met" : "missed");
    app.applicationWillTerminate();
    return goal ? 0 : 1;
}

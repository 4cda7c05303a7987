// Latency of the running application with the real main window: from a MIDI
// event entering the MIDI layer (the virtual destination's receive callback,
// called on a thread of its own as the sequencer's would be) to the frame
// reaching the X server, as a user's screen sees it: a second connection to
// the display watches the window with the DAMAGE extension, and a frame ends
// at the first damage the server reports after it was painted.
//
//   bench_app_latency [--chords N] [--flood-seconds S] [--flood-rate EVENTS_PER_SECOND] [--strip]
//                     [--share-session]
//
// Reports startup to the first painted frame, resident memory after start,
// the median and 99th percentile of event to frame for single chords, and
// the same under a flood of note events (10,000 a second unless told), with
// the number of hand-offs and paints (both coalesce, so there are far fewer
// paints than events, and a paint with no hand-off since the last one is
// counted), the share of the main thread's time the flood takes, the time
// of the paint itself (for the paints there were) and the memory after the
// flood. Without an X server with DAMAGE (the offscreen platform, Wayland)
// a frame ends when its paint ends, and the figures say "event to paint".
// Uses the X server in DISPLAY when there is one, else the offscreen
// platform. Exits 1 when a bound is missed: single chords p99 over 2.5 ms,
// the flood's p99 over 4 ms, or the main thread 25 % busy or more in the
// flood.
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

#ifdef ORVANE_HAVE_XCB_DAMAGE
#include <xcb/damage.h>
#include <xcb/xcb.h>
#endif

#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point processStart = Clock::now();

double millisecondsSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Processor time the calling thread used so far, to the nanosecond as the
// scheduler counts it (the resource-usage figures move by whole timer ticks,
// which a thread woken every millisecond meets at the same phase).
double threadCpuMilliseconds()
{
    timespec used {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) * 1e-6;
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
// the paint is known exactly.
class PaintClock : public QObject {
public:
    std::atomic<std::uint64_t> paints = 0;
    Clock::time_point lastPaintEnd;
    std::function<void(Clock::time_point)> onPainted;
    std::vector<double> paintMs; // how long each paint itself took
    double paintCpuMs = 0; // the main thread's processor time in them

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || _inside)
            return false;
        _inside = true;
        const auto begin = Clock::now();
        const double cpu = threadCpuMilliseconds();
        QCoreApplication::sendEvent(watched, event);
        _inside = false;
        paintCpuMs += threadCpuMilliseconds() - cpu;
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

// When the pixels of a window reach the X server, seen from outside the
// process: a connection of its own asks the server, with the DAMAGE
// extension, to report every rectangle drawn into the window, and a thread
// notes the time each report arrives.
class DamageWatch {
public:
    // Watches window on the display in DISPLAY; nullptr without one or
    // without the extension.
    static std::unique_ptr<DamageWatch> open(std::uint32_t window);
    ~DamageWatch();
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    // The first report that arrived at or after time, if one did.
    [[nodiscard]] std::optional<Clock::time_point> firstAt(Clock::time_point time) const
    {
        std::lock_guard lock(_mutex);
        const auto found = std::lower_bound(_reports.begin(), _reports.end(), time);
        return found == _reports.end() ? std::nullopt : std::optional(*found);
    }

private:
    DamageWatch() = default;
    void watch();

    mutable std::mutex _mutex;
    std::vector<Clock::time_point> _reports; // ascending
    std::atomic<bool> _stop = false;
    std::thread _thread;
#ifdef ORVANE_HAVE_XCB_DAMAGE
    xcb_connection_t* _connection = nullptr;
    std::uint8_t _notifyEvent = 0;
#endif
};

#ifdef ORVANE_HAVE_XCB_DAMAGE
std::unique_ptr<DamageWatch> DamageWatch::open(std::uint32_t window)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_damage_id);
    xcb_damage_query_version_reply_t* version = extension && extension->present
        ? xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr)
        : nullptr;
    if (!version) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::free(version);
    std::unique_ptr<DamageWatch> watch(new DamageWatch);
    watch->_connection = connection;
    watch->_notifyEvent = std::uint8_t(extension->first_event + XCB_DAMAGE_NOTIFY);
    // Raw rectangles: a report for every drawing, none to acknowledge.
    xcb_damage_create(
        connection, xcb_generate_id(connection), window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection);
    watch->_thread = std::thread([raw = watch.get()] { raw->watch(); });
    return watch;
}

void DamageWatch::watch()
{
    pollfd descriptor { xcb_get_file_descriptor(_connection), POLLIN, 0 };
    while (!_stop) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(_connection)) {
            const bool damage = (event->response_type & 0x7f) == _notifyEvent;
            std::free(event);
            if (damage) {
                std::lock_guard lock(_mutex);
                _reports.push_back(Clock::now());
            }
        }
        if (xcb_connection_has_error(_connection))
            return;
        ::poll(&descriptor, 1, 20);
    }
}

DamageWatch::~DamageWatch()
{
    _stop = true;
    if (_thread.joinable())
        _thread.join();
    xcb_disconnect(_connection);
}
#else
std::unique_ptr<DamageWatch> DamageWatch::open(std::uint32_t) { return nullptr; }
void DamageWatch::watch() { }
DamageWatch::~DamageWatch() = default;
#endif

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

struct Options {
    int chords = 500;
    double floodSeconds = 10;
    int floodRate = 10000;
    bool strip = false;
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strip") == 0)
            options.strip = true;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--chords") == 0)
            options.chords = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--flood-seconds") == 0)
            options.floodSeconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--flood-rate") == 0)
            options.floodRate = std::atoi(argv[++i]);
    }
    return options;
}

// The application as a desktop starts it, its MIDI input in memory, its
// canvas's paints timed and its window's frames watched from outside.
struct Harness {
    QTemporaryDir folder;
    orvane::MemoryMIDIPlatform* service = nullptr;
    std::unique_ptr<orvane::AppDelegate> app;
    PaintClock clock;
    std::unique_ptr<DamageWatch> damage;

    // When the frame of a paint that ended at paintEnd reached the X server:
    // the first damage reported after it (without the watch, the paint's
    // end); nothing while none was.
    [[nodiscard]] std::optional<Clock::time_point> frameOf(Clock::time_point paintEnd) const
    {
        return damage ? damage->firstAt(paintEnd) : std::optional(paintEnd);
    }
    // Runs the event loop until that frame reached the server.
    bool waitForFrame(Clock::time_point paintEnd) const
    {
        return spinUntil([&] { return frameOf(paintEnd).has_value(); }, 2000);
    }
    [[nodiscard]] const char* frameEnd() const { return damage ? "frame" : "paint"; }
};

bool startHarness(Harness& harness, const Options& options)
{
    orvane::AppEnvironment environment;
    environment.makeUpdateClient = [] { return std::make_unique<SilentUpdateClient>(); };
    environment.makeMidi = [&harness](orvane::AppSettings& settings) -> std::unique_ptr<orvane::MidiControl> {
        auto platform = std::make_unique<orvane::MemoryMIDIPlatform>();
        harness.service = platform.get();
        return std::make_unique<orvane::ManagerMidiControl>(std::move(platform), settings);
    };
    environment.settings
        = std::make_unique<orvane::AppSettings>(harness.folder.filePath(QStringLiteral("Orvane.ini")));
    environment.silentCheckDelayMs = 24 * 60 * 60 * 1000;

    harness.app = std::make_unique<orvane::AppDelegate>(std::move(environment));
    harness.app->applicationDidFinishLaunching();
    QWidget* canvas = harness.app->canvas()->widget();
    canvas->installEventFilter(&harness.clock);
    canvas->update();
    if (!spinUntil([&] { return harness.clock.paints > 0; }, 10000)) {
        std::fprintf(stderr, "bench_app_latency: the canvas never painted\n");
        return false;
    }
    const double startupMs = millisecondsSince(processStart, harness.clock.lastPaintEnd);
    if (options.strip)
        harness.app->windowModes().setStripMode(true);
    spinUntil([] { return false; }, 300); // let the start settle
    // The window as it now is: a change of mode may have made it anew.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        harness.damage = DamageWatch::open(std::uint32_t(canvas->window()->winId()));

    std::printf("platform                       %s, %s interface, %s, frames seen %s\n",
        qPrintable(QGuiApplication::platformName()), options.strip ? "strip" : "standard",
        ::getsid(0) == ::getpid() ? "a session of its own" : "the shell's session",
        harness.damage ? "by the X server's damage reports" : "at the end of each paint");
    std::printf("startup to first paint         %.1f ms\n", startupMs);
    return true;
}

// The median and 99th percentile of the paints timed from the first-th on,
// when there were any.
void printPaints(const std::vector<double>& paintMs, std::size_t first)
{
    if (paintMs.size() <= first)
        return;
    const std::vector<double> paints(paintMs.begin() + std::ptrdiff_t(first), paintMs.end());
    const Percentiles paint = percentiles(paints);
    std::printf("  of which the paint itself    median %.3f ms, p99 %.3f ms (%zu paints)\n", paint.median,
        paint.p99, paints.size());
}

// Single chords: a triad in, one frame out; then released. The 99th
// percentile of event to frame, or a negative number when a chord never
// reached the screen.
double measureSingleChords(Harness& harness, int chords)
{
    std::vector<double> latencies;
    const std::size_t paintsBefore = harness.clock.paintMs.size();
    const int triads[][3]
        = { { 60, 64, 67 }, { 57, 60, 64 }, { 62, 65, 69 }, { 55, 59, 62 }, { 53, 57, 60 } };
    for (int i = 0; i < chords; ++i) {
        const int* triad = triads[i % 5];
        for (const bool on : { true, false }) {
            const std::uint64_t before = harness.clock.paints;
            Clock::time_point sent;
            std::thread sender([&] {
                sent = Clock::now();
                harness.service->sendToDestination({ noteMessage(on, triad[0], 90),
                    noteMessage(on, triad[1], 90), noteMessage(on, triad[2], 90) });
            });
            sender.join();
            if (!spinUntil([&] { return harness.clock.paints > before; }, 2000)
                || !harness.waitForFrame(harness.clock.lastPaintEnd)) {
                std::fprintf(stderr, "bench_app_latency: a chord never reached the screen\n");
                return -1;
            }
            if (on)
                latencies.push_back(millisecondsSince(sent, *harness.frameOf(harness.clock.lastPaintEnd)));
        }
    }
    const Percentiles single = percentiles(latencies);
    std::printf("single chord, event to %s   median %.3f ms, p99 %.3f ms, max %.3f ms (%d chords)\n",
        harness.frameEnd(), single.median, single.p99, single.max, chords);
    printPaints(harness.clock.paintMs, paintsBefore);
    return single.p99;
}

// Plays note on and off in 1 ms batches of perBatch events, one batch for
// each place in sentAt, noting when each was sent and how long the MIDI
// layer took with it on this thread. Alternating note on and off, each off
// releasing the note started four events earlier: a dense passage with
// about four notes sounding.
void playFlood(orvane::MemoryMIDIPlatform& service, int perBatch, std::vector<Clock::time_point>& sentAt,
    std::atomic<int>& sentCount, std::vector<double>& sendMs)
{
    const auto start = Clock::now();
    long event = 0;
    const auto pitch = [](long k) { return 36 + int((k * 7) % 48); };
    for (std::size_t batch = 0; batch + 1 < sentAt.size(); ++batch) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000LL * long(batch)));
        std::vector<std::uint32_t> words;
        for (int k = 0; k < perBatch; ++k, ++event) {
            const long step = event / 2;
            words.push_back(
                event % 2 == 0 ? noteMessage(true, pitch(step), 80) : noteMessage(false, pitch(step - 3), 0));
        }
        sentAt[batch] = Clock::now();
        service.sendToDestination(words);
        sendMs.push_back(millisecondsSince(sentAt[batch]));
        sentCount = int(batch) + 1;
    }
}

// The flood's figures: the 99th percentile of event to frame (negative
// when batches never reached the screen) and the main thread's share.
struct FloodFigures {
    double p99 = -1;
    double busy = 1;
};

// A sender thread plays rate events per second (playFlood). Every batch's
// latency ends at the frame of the first paint after the manager applied
// it.
FloodFigures measureFlood(Harness& harness, double seconds, int rate)
{
    const int batchesTotal = int(seconds * 1000);
    const int perBatch = std::max(1, rate / 1000);
    std::vector<Clock::time_point> sentAt(std::size_t(batchesTotal) + 1);
    std::atomic<int> sentCount = 0;
    int appliedCount = 0;
    int handOffs = 0;

    orvane::MIDIManager& manager = static_cast<orvane::ManagerMidiControl*>(harness.app->midi())->manager();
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
    std::vector<Clock::time_point> paintEnds;
    std::vector<std::size_t> paintOf(std::size_t(batchesTotal), 0); // the paint that first showed a batch
    int accountedCount = 0;
    int idlePaints = 0; // paints with no hand-off since the one before
    int handOffsPainted = -1;
    harness.clock.onPainted = [&](Clock::time_point end) {
        if (handOffs == handOffsPainted)
            ++idlePaints;
        handOffsPainted = handOffs;
        const int applied = std::min(appliedCount, sentCount.load());
        for (int batch = accountedCount; batch < applied; ++batch)
            paintOf[std::size_t(batch)] = paintEnds.size();
        accountedCount = std::max(accountedCount, applied);
        paintEnds.push_back(end);
    };
    const std::size_t paintTimesBefore = harness.clock.paintMs.size();
    const double cpuBefore = threadCpuMilliseconds();
    const double paintCpuBefore = harness.clock.paintCpuMs;
    const auto floodStart = Clock::now();
    std::atomic<bool> senderDone = false;
    std::vector<double> sendMs; // each batch's time in the MIDI layer on the receiving thread
    std::thread flood([&] {
        playFlood(*harness.service, perBatch, sentAt, sentCount, sendMs);
        senderDone = true;
    });
    spinUntil([&] { return senderDone && accountedCount >= sentCount; }, seconds * 1000 + 10000);
    flood.join();
    const double floodMs = std::max(1.0, millisecondsSince(floodStart));
    const double busy = (threadCpuMilliseconds() - cpuBefore) / floodMs;
    const double paintBusy = (harness.clock.paintCpuMs - paintCpuBefore) / floodMs;
    if (!paintEnds.empty())
        harness.waitForFrame(paintEnds.back());
    harness.clock.onPainted = nullptr;

    std::vector<double> latencies;
    latencies.reserve(std::size_t(accountedCount));
    int unseen = 0;
    for (int batch = 0; batch < accountedCount; ++batch) {
        const std::optional<Clock::time_point> frame
            = harness.frameOf(paintEnds[paintOf[std::size_t(batch)]]);
        if (frame)
            latencies.push_back(millisecondsSince(sentAt[std::size_t(batch)], *frame));
        else
            ++unseen;
    }
    const Percentiles flooded = percentiles(latencies);
    std::printf("flood %d events/s for %.0f s, event to %s  median %.3f ms, p99 %.3f ms, max %.3f ms "
                "(%zu batches, %d hand-offs, %zu paints)\n",
        perBatch * 1000, seconds, harness.frameEnd(), flooded.median, flooded.p99, flooded.max,
        latencies.size(), handOffs, paintEnds.size());
    const Percentiles sendOnly = percentiles(sendMs);
    std::printf(
        "  of which the receive thread  median %.3f ms, p99 %.3f ms\n", sendOnly.median, sendOnly.p99);
    const Percentiles handOff = percentiles(handOffLatencies);
    std::printf("  of which the hand-off        median %.3f ms, p99 %.3f ms\n", handOff.median, handOff.p99);
    printPaints(harness.clock.paintMs, paintTimesBefore);
    std::printf("  paints with nothing new      %d\n", idlePaints);
    if (unseen > 0)
        std::printf("  batches never on the screen  %d\n", unseen);
    std::printf("  main thread busy             %.0f %% of the flood, %.0f %% in the canvas's paints\n",
        100 * busy, 100 * paintBusy);
    manager.clear();
    return { unseen > 0 ? -1 : flooded.p99, busy };
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = runInSessionOfItsOwn(argc, argv))
        return *status;
    const Options options = parseOptions(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    orvane::prepareInterfaceResources();
    Harness harness;
    if (!startHarness(harness, options))
        return 1;
    const long startKb = residentKilobytes();
    std::printf("resident memory after start    %.1f MiB\n", double(startKb) / 1024.0);

    const double singleP99 = measureSingleChords(harness, options.chords);
    if (singleP99 < 0)
        return 1;
    const FloodFigures flood = measureFlood(harness, options.floodSeconds, options.floodRate);
    spinUntil([] { return false; }, 300);
    const long endKb = residentKilobytes();
    std::printf("resident memory after flood    %.1f MiB (%+.1f MiB)\n", double(endKb) / 1024.0,
        double(endKb - startKb) / 1024.0);
    const bool met = singleP99 <= 2.5 && flood.p99 >= 0 && flood.p99 <= 4.0 && flood.busy < 0.25;
    std::printf("bounds: single p99 <= 2.5 ms, flood p99 <= 4 ms, main thread < 25 %%   %s\n",
        met ? "met" : "missed");
    harness.app->applicationWillTerminate();
    return met ? 0 : 1;
}

// Latency from an event's arrival on the receive thread to changeHandler on
// the main thread, under a steady flood of 10,000 events per second. Prints
// the median, the 99th percentile and the maximum, the largest backlog of
// hand-offs not yet run (at most one per connection: a queue that grew with
// the flood would show here), how many events one hand-off carried, and the
// allocations the receive thread made per event.
// Built twice: with the drainable queue of the terminal tool, and with
// ORVANE_FLOOD_QT over the Qt event loop as the application posts.
//
//   bench_midi_flood [events-per-second] [seconds]
// Exit status 1 when the 99th percentile is above 0.5 ms.

#include "midi/main_queue.h"
#include "midi/memory_midi_platform.h"
#include "midi/midi_manager.h"

#ifdef ORVANE_FLOOD_QT
#include "app/qt_main_queue.h"

#include <QCoreApplication>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <utility>
#include <vector>

using namespace orvane;
using Clock = std::chrono::steady_clock;

namespace {

// Allocations made on the receive thread.
thread_local bool countAllocations = false;
std::atomic<std::size_t> receiveAllocations = 0;

// Hand-offs posted and run.
std::atomic<std::size_t> handOffsPosted = 0;
std::atomic<std::size_t> handOffsRun = 0;
std::atomic<std::size_t> largestBacklog = 0;

// Wraps the manager's hand-off to count it; what the wrapping allocates is
// the benchmark's, not the manager's, and is not counted.
std::function<void()> counted(std::function<void()> work)
{
    const bool counting = std::exchange(countAllocations, false);
    const std::size_t backlog = ++handOffsPosted - handOffsRun.load();
    std::size_t largest = largestBacklog.load();
    while (backlog > largest && !largestBacklog.compare_exchange_weak(largest, backlog)) { }
    std::function<void()> wrapped = [work = std::move(work)] {
        ++handOffsRun;
        work();
    };
    countAllocations = counting;
    return wrapped;
}

} // namespace

// The replacements below pair malloc with free; GCC cannot see that through
// inlined standard containers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size)
{
    if (countAllocations)
        ++receiveAllocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

#ifdef ORVANE_FLOOD_QT
// The application's way: its own queue onto the main thread's event loop.
class FloodQueue final : public MainQueue {
public:
    void post(std::function<void()> work) override { _queue.post(counted(std::move(work))); }
    void run() { QCoreApplication::exec(); }
    void finish()
    {
        post([] { QCoreApplication::quit(); });
    }
    static constexpr const char* name = "Qt event loop";

private:
    QtMainQueue _queue;
};
#else
class FloodQueue final : public MainQueue {
public:
    void post(std::function<void()> work) override { _queue.post(counted(std::move(work))); }
    void run()
    {
        while (_queue.waitAndDrain()) { }
    }
    void finish()
    {
        _queue.post([this] { _queue.stop(); });
    }
    static constexpr const char* name = "drainable queue";

private:
    DrainableMainQueue _queue;
};
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef ORVANE_FLOOD_QT
    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
#endif
    // Options meant for Google Benchmark (scripts/run-benchmarks passes some
    // to every benchmark) are not ours and are skipped.
    std::vector<const char*> numbers;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            numbers.push_back(argv[i]);
    }
    const double rate = numbers.size() > 0 ? std::atof(numbers[0]) : 10000.0;
    const double seconds = numbers.size() > 1 ? std::atof(numbers[1]) : 3.0;
    const auto count = static_cast<std::size_t>(rate * seconds);
    if (count == 0 || rate <= 0) {
        std::fputs("usage: bench_midi_flood [events-per-second] [seconds]\n", stderr);
        return 2;
    }

    MemoryMIDIPlatform platform;
    FloodQueue queue;
    MemoryIntegerSettings settings;
    platform.addSource("Flood");
    MIDIManager manager(platform, queue, settings);

    // Event i strikes one of the 2,048 notes of the 16 channels (i % 2048)
    // in the first half of every 4,096 events and releases it in the second,
    // so the held notes tell exactly which events have been applied as long
    // as a hand-off carries fewer than 2,048.
    constexpr std::size_t keys = 16 * 128;
    std::vector<UMPEventList> lists(count);
    const auto strikes = [](std::size_t i) { return (i / keys) % 2 == 0; };
    for (std::size_t i = 0; i < count; ++i) {
        const auto channel = static_cast<uint32_t>(i % keys / 128);
        const auto note = static_cast<uint32_t>(i % 128);
        const uint32_t word = (strikes(i) ? 0x20900064u : 0x20800000u) | channel << 16 | note << 8;
        MIDIEventListInit(lists[i], MIDIProtocol::MIDI1);
        MIDIEventListAdd(lists[i], UMPEventList::unlimited, 0, std::span(&word, 1));
    }

    // Arrival times, written by the receive thread before each event is
    // enqueued and read once the event is seen applied.
    std::vector<Clock::time_point> arrivals(count);
    std::vector<double> latencies;
    latencies.reserve(count);
    std::size_t handled = 0;
    std::size_t handlerCalls = 0;
    const uint64_t connection = 1; // the source's, handed out first
    manager.setChangeHandler([&] {
        const auto now = Clock::now();
        ++handlerCalls;
        const OVMIDIChannelMap* channels = manager.channelsForConnection(connection);
        const auto held = [&](std::size_t i) {
            const auto found = channels->find(static_cast<uint8_t>(i % keys / 128));
            return found != channels->end() && found->second.held().contains(static_cast<int>(i % 128));
        };
        for (; handled < count && held(handled) == strikes(handled); ++handled)
            latencies.push_back(std::chrono::duration<double, std::micro>(now - arrivals[handled]).count());
    });

    double elapsed = 0;
    std::thread receiver([&] {
        const auto period = std::chrono::duration<double>(1.0 / rate);
        const auto start = Clock::now();
        for (std::size_t i = 0; i < count; ++i) {
            const auto due
                = start + std::chrono::duration_cast<Clock::duration>(period * static_cast<double>(i));
            // The sequencer's thread sleeps in poll between events; so does this one.
            std::this_thread::sleep_until(due);
            arrivals[i] = Clock::now();
            countAllocations = true;
            manager.enqueueEvents(lists[i], connection);
            countAllocations = false;
        }
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        queue.finish();
    });
    queue.run();
    receiver.join();
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double fraction) {
        return latencies[std::min(
            latencies.size() - 1, static_cast<std::size_t>(fraction * latencies.size()))];
    };
    const double p99 = at(0.99);
    std::printf("%s, %zu events at %.0f/s (%.0f/s achieved): arrival to changeHandler median %.1f us, "
                "p99 %.1f us, max %.1f us; largest backlog %zu hand-offs; %.2f events per hand-off, "
                "%zu changeHandler calls; %.3f allocations per event on the receive thread\n",
        FloodQueue::name, latencies.size(), rate, static_cast<double>(count) / elapsed, at(0.5), p99,
        latencies.back(), largestBacklog.load(),
        static_cast<double>(count) / static_cast<double>(std::max<std::size_t>(1, handOffsRun.load())),
        handlerCalls, static_cast<double>(receiveAllocations.load()) / static_cast<double>(count));
    const bool ok = latencies.size() == count && p99 < 500.0;
    std::printf("goal p99 < 500 us: %s\n", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}

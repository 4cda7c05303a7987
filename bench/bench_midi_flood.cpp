// Latency from an event's arrival on the receive thread to changeHandler on
// the main thread, under a steady flood of 10,000 events per second. Prints
// the median, the 99th percentile and the maximum, and the deepest the
// hand-off queue got, so that a backlog that grows without bound shows.
//
//   bench_midi_flood [events-per-second] [seconds]
// Exit status 1 when the 99th percentile is above 0.5 ms.

#include "midi/main_queue.h"
#include "midi/memory_midi_platform.h"
#include "midi/midi_manager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace orvane;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    const double rate = argc > 1 ? std::atof(argv[1]) : 10000.0;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    const auto count = static_cast<std::size_t>(rate * seconds);
    if (count == 0 || rate <= 0) {
        std::fputs("usage: bench_midi_flood [events-per-second] [seconds]\n", stderr);
        return 2;
    }

    MemoryMIDIPlatform platform;
    DrainableMainQueue queue;
    MemoryIntegerSettings settings;
    platform.addSource("Flood");
    MIDIManager manager(platform, queue, settings);
    queue.drain();

    // Arrival times, written by the receive thread before each hand-off and
    // read by the main thread after it; every event calls the handler once, in
    // order.
    std::vector<Clock::time_point> arrivals(count);
    std::vector<double> latencies;
    latencies.reserve(count);
    std::size_t handled = 0;
    manager.setChangeHandler([&] {
        latencies.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - arrivals[handled]).count());
        ++handled;
    });

    std::vector<UMPEventList> lists(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto note = static_cast<uint32_t>(36 + i % 48);
        const uint32_t word = (i % 2 ? 0x20800000u : 0x20900064u) | note << 8;
        MIDIEventListInit(lists[i], MIDIProtocol::MIDI1);
        MIDIEventListAdd(lists[i], UMPEventList::unlimited, 0, std::span(&word, 1));
    }

    std::atomic<std::size_t> deepest = 0;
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
            manager.enqueueEvents(lists[i], 1);
            deepest = std::max(deepest.load(), queue.pending());
        }
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        queue.post([&] { queue.stop(); });
    });
    while (queue.waitAndDrain()) { }
    receiver.join();

    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double fraction) {
        return latencies[std::min(
            latencies.size() - 1, static_cast<std::size_t>(fraction * latencies.size()))];
    };
    const double p99 = at(0.99);
    std::printf("events %zu at %.0f/s (%.0f/s achieved): arrival to changeHandler median %.1f us, p99 %.1f "
                "us, max %.1f us; "
                "deepest hand-off queue %zu\n",
        latencies.size(), rate, static_cast<double>(count) / elapsed, at(0.5), p99, latencies.back(),
        deepest.load());
    const bool ok = latencies.size() == count && p99 < 500.0;
    std::printf("goal p99 < 500 us: %s\n", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}

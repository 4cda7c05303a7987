// Throughput of the whole road of an event inside the MIDI layer: the
// receive-thread half (collect into records, post), the hand-off, and the
// main-thread half (apply to the connection's channel map, call the handler).

#include "midi/memory_midi_platform.h"
#include "midi/midi_manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace orvane;

namespace {

// A note on or off, or a pedal change, on one of four channels.
uint32_t wordFor(std::size_t i)
{
    const auto channel = static_cast<uint32_t>(i % 4);
    const auto note = static_cast<uint32_t>(36 + (i * 7) % 60);
    switch (i % 8) {
    case 7:
        return 0x20B04000u | channel << 16 | ((i / 8) % 2 ? 127u : 0u);
    case 1:
    case 3:
    case 5:
        return 0x20800000u | channel << 16 | note << 8;
    default:
        return 0x20900000u | channel << 16 | note << 8 | 100u;
    }
}

// One event at a time on one thread: collect, post, drain, apply.
void EventRoadOneThread(benchmark::State& state)
{
    MemoryMIDIPlatform platform;
    DrainableMainQueue queue;
    MemoryIntegerSettings settings;
    const MIDIObjectRef source = platform.addSource("Piano");
    MIDIManager manager(platform, queue, settings);
    queue.drain();
    std::size_t changes = 0;
    manager.setChangeHandler([&] { ++changes; });
    std::size_t i = 0;
    for (auto _ : state) {
        platform.send(source, { wordFor(i++) });
        queue.drain();
    }
    benchmark::DoNotOptimize(changes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(EventRoadOneThread);

// A receive thread posting as fast as it can while the main thread drains:
// events per second across the hand-off between threads. Hand-offs for one
// connection coalesce while one waits, so the counters show how many calls
// the main thread ran for the batch, and how many waited at most.
void EventRoadTwoThreads(benchmark::State& state)
{
    constexpr std::size_t batch = 10000;
    std::size_t handOffs = 0;
    std::size_t largestBacklog = 0;
    for (auto _ : state) {
        MemoryMIDIPlatform platform;
        DrainableMainQueue queue;
        MemoryIntegerSettings settings;
        platform.addSource("Piano");
        MIDIManager manager(platform, queue, settings);
        queue.drain();
        std::vector<UMPEventList> lists(batch);
        for (std::size_t i = 0; i < batch; ++i) {
            MIDIEventListInit(lists[i], MIDIProtocol::MIDI1);
            const uint32_t word = wordFor(i);
            MIDIEventListAdd(lists[i], UMPEventList::unlimited, 0, std::span(&word, 1));
        }
        const uint64_t connection = 1; // the piano's, handed out first
        std::atomic<bool> sent = false;
        std::thread receiver([&] {
            for (const UMPEventList& list : lists)
                manager.enqueueEvents(list, connection);
            sent = true;
        });
        for (;;) {
            const bool last = sent.load();
            largestBacklog = std::max(largestBacklog, queue.pending());
            handOffs += queue.drain();
            if (last)
                break;
        }
        receiver.join();
        handOffs += queue.drain();
        benchmark::DoNotOptimize(manager.activeNotes());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * batch));
    state.counters["handOffsPerBatch"] = static_cast<double>(handOffs)
        / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["largestBacklog"] = static_cast<double>(largestBacklog);
}
BENCHMARK(EventRoadTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// A flood held back from the main thread: N packets on each of three
// connections (two sources and the destination) are posted before one
// drain. The queue never holds more than one hand-off per connection.
void FloodBeforeOneDrain(benchmark::State& state)
{
    const auto packets = static_cast<std::size_t>(state.range(0));
    MemoryMIDIPlatform platform;
    DrainableMainQueue queue;
    MemoryIntegerSettings settings;
    const MIDIObjectRef a = platform.addSource("A");
    const MIDIObjectRef b = platform.addSource("B");
    MIDIManager manager(platform, queue, settings);
    queue.drain();
    std::size_t largestBacklog = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        for (std::size_t n = 0; n < packets; ++n, ++i) {
            platform.send(a, { wordFor(i) });
            platform.send(b, { wordFor(i + 3) });
            platform.sendToDestination({ wordFor(i + 5) });
        }
        largestBacklog = std::max(largestBacklog, queue.pending());
        queue.drain();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(3 * packets));
    state.counters["largestBacklog"] = static_cast<double>(largestBacklog);
}
BENCHMARK(FloodBeforeOneDrain)->Arg(1)->Arg(1000)->Arg(100000);

// The merged view the display reads on every redraw, with notes on many
// channels of three connections.
void ActiveNotesMerge(benchmark::State& state)
{
    MemoryMIDIPlatform platform;
    DrainableMainQueue queue;
    MemoryIntegerSettings settings;
    std::vector<MIDIObjectRef> sources { platform.addSource("A"), platform.addSource("B"),
        platform.addSource("C") };
    MIDIManager manager(platform, queue, settings);
    for (std::size_t s = 0; s < sources.size(); ++s) {
        for (uint32_t channel = 0; channel < 16; ++channel)
            platform.send(sources[s],
                { 0x20900000u | channel << 16 | static_cast<uint32_t>(40 + s * 12 + channel) << 8 | 1u });
    }
    queue.drain();
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.activeNotes());
        benchmark::DoNotOptimize(manager.sustain());
    }
}
BENCHMARK(ActiveNotesMerge);

} // namespace

BENCHMARK_MAIN();

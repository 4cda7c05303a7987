// Decoding cost: collecting UMP words into records on the receive thread and
// playing records into channel state on the main thread.

#include "midi/midi_events.h"
#include "midi/ump_event_list.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

namespace {

// A played passage: notes on and off over four channels with pedal changes.
std::vector<std::uint8_t> passage(std::size_t records)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(records * 4);
    for (std::size_t i = 0; i < records; ++i) {
        const auto channel = static_cast<std::uint8_t>(i % 4);
        const auto note = static_cast<std::uint8_t>(36 + (i * 7) % 60);
        switch (i % 8) {
        case 7:
            bytes.insert(bytes.end(), { 11, channel, 64, static_cast<std::uint8_t>((i / 8) % 2 ? 127 : 0) });
            break;
        case 1:
        case 3:
        case 5:
            bytes.insert(bytes.end(), { 8, channel, note, 0 });
            break;
        default:
            bytes.insert(bytes.end(), { 9, channel, note, 90 });
        }
    }
    return bytes;
}

void applyEvents(benchmark::State& state)
{
    const auto bytes = passage(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        orvane::OVMIDIChannelMap channels;
        orvane::OVApplyMIDIEvents(bytes, channels);
        benchmark::DoNotOptimize(channels);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(applyEvents)->Arg(1024)->Arg(65536);

void collectEvents(benchmark::State& state)
{
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < 256; ++i) {
        words.push_back(0x20900000u | ((i % 16) << 16) | ((36 + i % 60) << 8) | 100u);
        words.push_back(0x10F80000u); // clock, dropped
    }
    orvane::UMPEventList list;
    orvane::MIDIEventListInit(list, orvane::MIDIProtocol::MIDI1);
    // Packets of 32 words, as a busy receive callback might get them.
    for (std::size_t at = 0; at < words.size(); at += 32) {
        const std::span<const std::uint32_t> packet(words.data() + at, 32);
        if (!orvane::MIDIEventListAdd(list, orvane::UMPEventList::unlimited, at, packet)) {
            state.SkipWithError("event list rejected a packet");
            return;
        }
    }
    for (auto _ : state) {
        std::vector<std::uint8_t> buffer;
        orvane::MIDIEventListForEachEvent(list, orvane::OVCollectMIDIEvent, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
}
BENCHMARK(collectEvents);

} // namespace

BENCHMARK_MAIN();

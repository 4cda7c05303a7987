// Reading hostile-sized MIDI files and update answers: the timeline of a
// dense file straight from its bytes (the app must list 1.3 million rows in
// well under three seconds), and an update answer fed a byte at a time,
// which must cost no more than fed at once.

#include "midi/midi_timeline.h"
#include "update/http_response_parser.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A file of `changes` states, each a change of the sounding notes.
std::vector<std::uint8_t> denseFile(std::size_t changes)
{
    std::vector<std::uint8_t> data { 0x00, 0x90, 60, 100 };
    for (std::size_t i = 0; i < changes; ++i)
        data.insert(data.end(),
            { 0x01, static_cast<std::uint8_t>(64 + i % 8), static_cast<std::uint8_t>(i % 16 < 8 ? 100 : 0) });
    data.insert(data.end(), { 0x00, 0xFF, 0x2F, 0x00 });
    std::vector<std::uint8_t> file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k' };
    const auto length = static_cast<std::uint32_t>(data.size());
    for (const int shift : { 24, 16, 8, 0 })
        file.push_back(static_cast<std::uint8_t>(length >> shift));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

void timelineOfBytes(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = denseFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<orvane::OVMIDIFileState> states;
        states.reserve(static_cast<std::size_t>(state.range(0)) + 2);
        const auto read
            = orvane::OVForEachMIDIFileStateOfBytes(bytes, {}, [&](const orvane::OVMIDIFileState& found) {
                  states.push_back(found);
                  return true;
              });
        benchmark::DoNotOptimize(read.file.has_value());
        benchmark::DoNotOptimize(states.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(timelineOfBytes)->Arg(1'300'000)->Unit(benchmark::kMillisecond);

// 150 KB of body in one-byte chunks, fed `piece` bytes at a time.
void chunkedAnswer(benchmark::State& state)
{
    std::string answer
        = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 150 * 1024; ++i)
        answer += "1\r\n \r\n";
    answer += "0\r\n\r\n";
    const auto piece = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        orvane::HTTPResponseParser parser(1 << 20);
        for (std::size_t at = 0; at < answer.size(); at += piece)
            parser.feed(std::string_view(answer).substr(at, piece));
        benchmark::DoNotOptimize(parser.body().size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(answer.size()));
}
BENCHMARK(chunkedAnswer)->Arg(1)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

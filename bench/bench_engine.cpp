// How long naming and spelling a chord takes: the work of every redraw.

#include "engine/chord_analysis.h"
#include "spelling/chord_display.h"
#include "tools/chord_json.h"

#include <benchmark/benchmark.h>

#include <array>
#include <span>
#include <string>
#include <vector>

namespace {

void analyze(benchmark::State& state, std::vector<int> notes)
{
    for (auto _ : state) {
        auto chord = orvane::AnalyzeChord(std::span<const int>(notes));
        benchmark::DoNotOptimize(chord);
    }
}

BENCHMARK_CAPTURE(analyze, triad, std::vector<int> { 60, 64, 67 });
BENCHMARK_CAPTURE(analyze, sixNoteTemplate, std::vector<int> { 60, 63, 67, 70, 74, 77 });
BENCHMARK_CAPTURE(analyze, sixNotePartial, std::vector<int> { 60, 62, 64, 66, 67, 70 });
BENCHMARK_CAPTURE(
    analyze, twelvePitchClasses, std::vector<int> { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 });

// Every subset of one octave with three to six notes, as the self-test sweeps.
void subsetSweep(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t named = 0;
        for (unsigned mask = 0; mask < 4096; ++mask) {
            std::array<int, 12> notes {};
            std::size_t count = 0;
            for (int i = 0; i < 12; ++i) {
                if (mask & (1u << i)) {
                    notes[count++] = 60 + i;
                }
            }
            if (count < 3 || count > 6) {
                continue;
            }
            const auto chord = orvane::AnalyzeChord(std::span<const int>(notes.data(), count));
            named += chord ? chord->symbol.size() : 0;
        }
        benchmark::DoNotOptimize(named);
    }
}
BENCHMARK(subsetSweep)->Unit(benchmark::kMicrosecond);

void displaySymbolInKey(benchmark::State& state)
{
    const auto chord = orvane::AnalyzeChord({ 67, 70, 73, 76 });
    for (auto _ : state) {
        auto symbol = orvane::displaySymbolForChord(&*chord, "G#m");
        benchmark::DoNotOptimize(symbol);
    }
}
BENCHMARK(displaySymbolInKey);

// One batch line of orvane-chord, parsing to JSON.
void batchLine(benchmark::State& state)
{
    std::string out;
    for (auto _ : state) {
        out.clear();
        orvane::AnswerChordLine("Bb 58 62 65 69 72", out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(batchLine);

} // namespace

BENCHMARK_MAIN();

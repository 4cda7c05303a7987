// How long naming and spelling a chord takes: the work of every redraw.

#include "engine/chord_analysis.h"
#include "engine/chord_checks.h"
#include "engine/chord_table.h"
#include "spelling/chord_display.h"
#include "tools/chord_json.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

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
        orvane::ForEachOctaveSubset(3, 6, [&](std::span<const int> notes) {
            const auto chord = orvane::AnalyzeChord(notes);
            named += chord ? chord->symbol.size() : 0;
        });
        benchmark::DoNotOptimize(named);
    }
}
BENCHMARK(subsetSweep)->Unit(benchmark::kMicrosecond);

// Every (pitch-class set, bass) pair, one to twelve notes: 24,576 chords. The
// bass is the lowest note and the other pitch classes sit above it.
std::vector<std::vector<int>> everySetOverEveryBass()
{
    std::vector<std::vector<int>> voicings;
    for (unsigned mask = 1; mask < 4096; ++mask) {
        for (int bass = 0; bass < 12; ++bass) {
            if ((mask & (1u << bass)) == 0) {
                continue;
            }
            std::vector<int> notes { 48 + bass };
            for (int step = 1; step < 12; ++step) {
                if ((mask & (1u << ((bass + step) % 12))) != 0) {
                    notes.push_back(48 + bass + step);
                }
            }
            voicings.push_back(std::move(notes));
        }
    }
    return voicings;
}

void sweepOnce(const std::vector<std::vector<int>>& voicings, std::size_t& named)
{
    for (const auto& notes : voicings) {
        const auto chord = orvane::AnalyzeChord(std::span<const int>(notes));
        named += chord ? chord->symbol.size() : 0;
    }
}

// The whole sweep; "first_sweep_us" is the first pass of the process, when
// every pair is analysed for the first time.
void fullSweep(benchmark::State& state)
{
    const auto voicings = everySetOverEveryBass();
    static double firstSweep = [&] {
        std::size_t named = 0;
        const auto start = std::chrono::steady_clock::now();
        sweepOnce(voicings, named);
        benchmark::DoNotOptimize(named);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }();
    for (auto _ : state) {
        std::size_t named = 0;
        sweepOnce(voicings, named);
        benchmark::DoNotOptimize(named);
    }
    state.counters["pairs"] = static_cast<double>(voicings.size());
    state.counters["first_sweep_us"] = firstSweep;
}
BENCHMARK(fullSweep)->Unit(benchmark::kMicrosecond);

// The first sweep of a fresh process, before anything else has touched the
// analysis: this program run again with --first-sweep, which times one sweep
// right after start and prints the microseconds.
double firstSweepMicroseconds()
{
    const auto voicings = everySetOverEveryBass();
    std::size_t named = 0;
    const auto start = std::chrono::steady_clock::now();
    sweepOnce(voicings, named);
    benchmark::DoNotOptimize(named);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void fullSweepFreshProcess(benchmark::State& state)
{
    std::array<char, PATH_MAX> self {};
    if (readlink("/proc/self/exe", self.data(), self.size() - 1) <= 0) {
        state.SkipWithError("cannot find this program");
        return;
    }
    const std::string command = std::string(self.data()) + " --first-sweep";
    double total = 0;
    for (auto _ : state) {
        std::FILE* child = popen(command.c_str(), "r");
        double micros = 0;
        if (child == nullptr || std::fscanf(child, "%lf", &micros) != 1 || pclose(child) != 0) {
            state.SkipWithError("cannot run the first sweep");
            return;
        }
        state.SetIterationTime(micros * 1e-6);
        total += micros;
    }
    state.counters["first_sweep_us"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(fullSweepFreshProcess)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

// The same sweep read from the answer table directly, as the batch reads it.
void fullSweepKept(benchmark::State& state)
{
    const auto voicings = everySetOverEveryBass();
    for (auto _ : state) {
        std::size_t named = 0;
        for (const auto& notes : voicings) {
            orvane::detail::PitchMask present = 0;
            for (const int note : notes) {
                present = static_cast<orvane::detail::PitchMask>(present | (1u << (note % 12)));
            }
            named += orvane::detail::tableChord(present, notes.front() % 12).symbol.size();
        }
        benchmark::DoNotOptimize(named);
    }
}
BENCHMARK(fullSweepKept)->Unit(benchmark::kMicrosecond);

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

// Batch lines over every (set, bass) pair, each in a different key from the
// one before: distinct lines, as a batch of unseen chords gives.
void distinctBatchLines(benchmark::State& state)
{
    static constexpr std::array<const char*, 31> keys { "-", "C#", "F#", "B", "E", "A", "D", "G", "C", "F",
        "Bb", "Eb", "Ab", "Db", "Gb", "Cb", "A#m", "D#m", "G#m", "C#m", "F#m", "Bm", "Em", "Am", "Dm", "Gm",
        "Cm", "Fm", "Bbm", "Ebm", "Abm" };
    std::vector<std::string> lines;
    for (const auto& notes : everySetOverEveryBass()) {
        std::string line = keys[lines.size() % keys.size()];
        for (const int note : notes) {
            line += ' ';
            line += std::to_string(note);
        }
        lines.push_back(std::move(line));
    }
    std::string out;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            out.clear();
            orvane::AnswerChordLine(line, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
    state.counters["ns_per_line"] = benchmark::Counter(static_cast<double>(lines.size()) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(distinctBatchLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--first-sweep") {
        std::printf("%.1f\n", firstSweepMicroseconds());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

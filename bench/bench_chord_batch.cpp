// One `orvane-chord --jsonl` line, start-up included: a batch of distinct
// (voicing, key) lines is streamed through the real program, its answers to
// /dev/null or (the "Pipe" cases) read back through a pipe, and the whole
// run divided by its lines. The program is the orvane-chord next to this
// benchmark; ORVANE_CHORD_OTHER names a second one (an older build) that is
// run in turn with the same batch, so the two figures come from one run.
// The "EveryKey" case streams every (set, bass) pair in every key form
// (774,566 lines, from the batch_sweep_lines next to this benchmark);
// ORVANE_CHORD_VERSUS names a shell command that reads the same lines on
// standard input, another chord tool, timed in the same run:
//
//   ORVANE_CHORD_VERSUS='node detect.js' bench_chord_batch --benchmark_filter=EveryKey
//
//   bench_chord_batch [--benchmark_* ...]
//   bench_chord_batch --print-batch LINES   (the batch itself, for other tools)
//   bench_chord_batch --print-new-pairs LINES   (the batch of all-new pairs)
//   bench_chord_batch --print-named-batch LINES   (the batch with note names)
//   bench_chord_batch --print-random-batch LINES   (random notes anywhere)

#include "engine/pitch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::array<std::string_view, 31> keys { "-", "C#", "F#", "B", "E", "A", "D", "G", "C", "F", "Bb",
    "Eb", "Ab", "Db", "Gb", "Cb", "A#m", "D#m", "G#m", "C#m", "F#m", "Bm", "Em", "Am", "Dm", "Gm", "Cm", "Fm",
    "Bbm", "Ebm", "Abm" };

// Chord shapes as semitones above the root, from triads to thirteenths and
// clusters, so that template matches, partial names and unclassified sets
// all occur.
const std::vector<std::vector<int>> shapes {
    { 0, 4, 7 },
    { 0, 3, 7 },
    { 0, 3, 6 },
    { 0, 4, 8 },
    { 0, 5, 7 },
    { 0, 2, 7 },
    { 0, 7 },
    { 0, 4, 7, 11 },
    { 0, 4, 7, 10 },
    { 0, 3, 7, 10 },
    { 0, 3, 6, 10 },
    { 0, 3, 6, 9 },
    { 0, 4, 7, 9 },
    { 0, 2, 4, 7, 10 },
    { 0, 2, 3, 7, 10 },
    { 0, 2, 4, 7, 11 },
    { 0, 1, 4, 8, 10 },
    { 0, 3, 4, 7, 10 },
    { 0, 2, 4, 6, 7, 11 },
    { 0, 2, 4, 7, 9, 10 },
    { 0, 2, 3, 5, 7, 10 },
    { 0, 4, 6, 10, 13 },
    { 0, 1, 2 },
    { 0, 1, 5, 6 },
    { 0, 2, 4, 6, 8 },
    { 0, 4, 10, 14, 18 },
    { 0, 3, 5, 10, 14 },
};

using NoteNames = std::array<std::string_view, 12>;

// Appends " NOTE" to a line: the note's number, or with names given its name
// and octave (C3 = 60).
void appendNote(std::string& line, int note, const NoteNames* names)
{
    line += ' ';
    if (names != nullptr) {
        line += (*names)[static_cast<std::size_t>(note % 12)];
        line += std::to_string(note / 12 - 2);
    } else {
        line += std::to_string(note);
    }
}

// A batch of lines, each kept once.
class DistinctLines {
public:
    [[nodiscard]] std::size_t size() const { return seen_.size(); }
    void add(const std::string& line)
    {
        if (seen_.insert(line).second) {
            batch_ += line;
            batch_ += '\n';
        }
    }
    [[nodiscard]] std::string text() const { return batch_; }

private:
    std::set<std::string> seen_;
    std::string batch_;
};

// Distinct lines, the same on every run; with named, every note is written
// as a name with its octave (C3 = 60), as people and other chord tools write
// them, so the lines are the same voicings.
std::string distinctBatch(std::size_t count, bool named = false)
{
    static constexpr NoteNames names { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    std::mt19937 random(20240601);
    DistinctLines batch;
    while (batch.size() < count) {
        const auto& shape = shapes[random() % shapes.size()];
        const int root = 36 + static_cast<int>(random() % 24);
        std::vector<int> notes;
        for (const int step : shape) {
            notes.push_back(root + step + 12 * static_cast<int>(random() % 2));
        }
        const std::size_t inversion = random() % shape.size();
        notes[inversion] -= 12;
        if (random() % 3 == 0) {
            notes.push_back(notes[random() % notes.size()] + 12);
        }
        std::string line(keys[random() % keys.size()]);
        for (const int note : notes) {
            appendNote(line, note, named ? &names : nullptr);
        }
        batch.add(line);
    }
    return batch.text();
}

// Distinct lines whose (pitch-class set, bass) pairs are all different, so
// that no line finds its pair already named: at most 24,576.
std::string newPairBatch(std::size_t count)
{
    std::vector<std::pair<unsigned, int>> pairs;
    for (unsigned set = 1; set < 4096; ++set) {
        for (int bass = 0; bass < 12; ++bass) {
            if ((set >> bass & 1u) != 0) {
                pairs.emplace_back(set, bass);
            }
        }
    }
    std::mt19937 random(20240602);
    std::shuffle(pairs.begin(), pairs.end(), random);
    std::string batch;
    for (std::size_t i = 0; i < count && i < pairs.size(); ++i) {
        const auto [set, bass] = pairs[i];
        const int lowest = 36 + bass + 12 * static_cast<int>(random() % 2);
        std::string line(keys[random() % keys.size()]);
        line += ' ';
        line += std::to_string(lowest);
        for (int step = 1; step < 12; ++step) {
            if ((set >> ((bass + step) % 12) & 1u) != 0) {
                line += ' ';
                line += std::to_string(lowest + step + 12 * static_cast<int>(random() % 2));
            }
        }
        batch += line;
        batch += '\n';
    }
    return batch;
}

// Distinct lines of one to twelve notes drawn anywhere on a piano's 88
// keys, a third of them written as names: most are no chord at all, as
// when a cat walks on the keys, and nearly every (set, bass) pair is new.
std::string randomBatch(std::size_t count)
{
    std::mt19937 random(20240603);
    DistinctLines batch;
    while (batch.size() < count) {
        const std::size_t notes = 1 + random() % 12;
        std::string line(keys[random() % keys.size()]);
        for (std::size_t i = 0; i < notes; ++i) {
            const int note = 21 + static_cast<int>(random() % 88);
            const NoteNames* names = nullptr;
            if (random() % 3 == 0) {
                names = random() % 2 == 0 ? &orvane::sharpNames : &orvane::flatNames;
            }
            appendNote(line, note, names);
        }
        batch.add(line);
    }
    return batch.text();
}

enum class Batch { Distinct, Named, NewPairs, Random, EveryKey };

std::string ownFolder()
{
    std::array<char, PATH_MAX> path {};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    std::string text(path.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    return text.substr(0, text.rfind('/'));
}

// What `batch_sweep_lines --every-key` prints; empty when it cannot run.
std::string everyKeyBatch()
{
    const std::string command = ownFolder() + "/batch_sweep_lines --every-key";
    std::FILE* lines = popen(command.c_str(), "r");
    if (lines == nullptr) {
        return {};
    }
    std::string batch;
    std::array<char, 1 << 16> block;
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), lines)) > 0;) {
        batch.append(block.data(), got);
    }
    return pclose(lines) == 0 ? batch : std::string();
}

std::string batchOf(Batch kind, std::size_t count)
{
    switch (kind) {
    case Batch::EveryKey:
        return everyKeyBatch();
    case Batch::Named:
        return distinctBatch(count, true);
    case Batch::NewPairs:
        return newPairBatch(count);
    case Batch::Random:
        return randomBatch(count);
    case Batch::Distinct:
        break;
    }
    return distinctBatch(count);
}

// Where the answers go: thrown away by the kernel, or read through a pipe
// of the default size by this process, as `| cat` or a script would.
enum class Output { Null, Pipe };

// Reads the pipe to its end, throwing the bytes away.
void drain(int descriptor)
{
    std::array<char, 1 << 16> bytes;
    while (true) {
        const ssize_t got = read(descriptor, bytes.data(), bytes.size());
        if (got == 0 || (got < 0 && errno != EINTR)) {
            return;
        }
    }
}

// A program to time and how it is started: orvane-chord --jsonl, or a
// shell command.
struct Program {
    std::string label;
    std::vector<std::string> arguments;
};

// Runs the program with the file as standard input and the answers thrown
// away; false when it could not be run.
bool runBatch(const Program& program, const std::string& inputPath, Output output)
{
    std::array<int, 2> pipeEnds { -1, -1 };
    if (output == Output::Pipe && pipe(pipeEnds.data()) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    if (output == Output::Pipe) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> arguments;
    for (const std::string& argument : program.arguments) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output == Output::Pipe) {
        close(pipeEnds[1]);
        if (failed == 0) {
            drain(pipeEnds[0]);
        }
        close(pipeEnds[0]);
    }
    if (failed != 0) {
        return false;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

void jsonlLines(benchmark::State& state, const Program& program, Batch kind, Output output)
{
    std::string inputPath = "/tmp/orvane-bench-batch-XXXXXX";
    const int fd = mkstemp(inputPath.data());
    const std::string batch = batchOf(kind, static_cast<std::size_t>(state.range(0)));
    const auto lines = static_cast<std::size_t>(std::count(batch.begin(), batch.end(), '\n'));
    if (fd < 0 || batch.empty()
        || write(fd, batch.data(), batch.size()) != static_cast<ssize_t>(batch.size())) {
        state.SkipWithError("cannot write the batch");
        return;
    }
    close(fd);
    for (auto _ : state) {
        if (!runBatch(program, inputPath, output)) {
            state.SkipWithError(("cannot run " + program.arguments.back()).c_str());
            break;
        }
    }
    unlink(inputPath.c_str());
    state.counters["ns_per_line"] = benchmark::Counter(static_cast<double>(lines) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char** argv)
{
    const std::pair<std::string_view, Batch> printed[]
        = { { "--print-batch", Batch::Distinct }, { "--print-named-batch", Batch::Named },
              { "--print-new-pairs", Batch::NewPairs }, { "--print-random-batch", Batch::Random } };
    for (const auto& [option, kind] : printed) {
        if (argc == 3 && std::string_view(argv[1]) == option) {
            const std::string batch
                = batchOf(kind, static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10)));
            std::fwrite(batch.data(), 1, batch.size(), stdout);
            return 0;
        }
    }
    const std::string own = ownFolder() + "/orvane-chord";
    std::vector<Program> programs { { "current", { own, "--jsonl" } } };
    if (const char* other = std::getenv("ORVANE_CHORD_OTHER"); other != nullptr && *other != '\0') {
        programs.push_back({ "other", { other, "--jsonl" } });
    }
    // Each batch to /dev/null; the plain and the random one also through a pipe.
    const struct {
        Batch kind;
        std::string_view title;
        Output output;
    } batches[] = { { Batch::Distinct, "jsonlLine/", Output::Null },
        { Batch::Distinct, "jsonlLinePipe/", Output::Pipe },
        { Batch::Named, "jsonlLineNamed/", Output::Null },
        { Batch::NewPairs, "jsonlLineNewPair/", Output::Null },
        { Batch::Random, "jsonlLineRandom/", Output::Null },
        { Batch::Random, "jsonlLineRandomPipe/", Output::Pipe } };
    const auto add
        = [](const std::string& name, const Program& program, Batch kind, Output output, long lines) {
              benchmark::RegisterBenchmark(name.c_str(), jsonlLines, program, kind, output)
                  ->Arg(lines)
                  ->UseRealTime()
                  ->Unit(benchmark::kMillisecond);
          };
    for (const auto& [kind, title, output] : batches) {
        for (const long lines : { 1000, 20000 }) {
            for (const Program& program : programs) {
                add(std::string(title) + program.label, program, kind, output, lines);
            }
        }
    }
    // The whole sweep through a pipe, and another tool on the same lines.
    if (const char* versus = std::getenv("ORVANE_CHORD_VERSUS"); versus != nullptr && *versus != '\0') {
        programs.push_back({ "versus", { "/bin/sh", "-c", versus } });
    }
    for (const Program& program : programs) {
        add("jsonlEveryKeyPipe/" + program.label, program, Batch::EveryKey, Output::Pipe, 0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

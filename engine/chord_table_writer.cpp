// Writes the C++ source of AnalyzeChord's answer table (engine/chord_table.h)
// from the analysis in chord_runtime.cpp, for every (set, bass) pair.
//
//   chord_table_writer OUTPUT.cpp

#include "engine/chord_runtime.h"
#include "engine/chord_table.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using orvane::detail::ComputedChord;

class Writer {
public:
    std::uint32_t text(const std::string& value)
    {
        if (value.size() > 255) {
            fail("a text longer than 255 bytes: " + value);
        }
        // Readers copy the texts into JSON as they are.
        for (const char c : value) {
            if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
                fail("a text that is not plain printable ASCII: " + value);
            }
        }
        auto [at, added] = texts_.try_emplace(value, 0u);
        if (added) {
            if (pool_.size() + value.size() >= (1u << 24)) {
                fail("the text pool is full");
            }
            at->second
                = static_cast<std::uint32_t>(pool_.size()) << 8 | static_cast<std::uint32_t>(value.size());
            pool_ += value;
        }
        return at->second;
    }

    std::uint32_t intervals(const ComputedChord& chord)
    {
        std::vector<std::uint16_t> run;
        unsigned seen = 0;
        for (const auto& interval : chord.intervals) {
            if (interval.pc < 0 || interval.pc > 11 || (seen >> interval.pc & 1u) != 0) {
                fail("a pitch class outside 0-11 or given twice");
            }
            seen |= 1u << interval.pc;
            auto [at, added] = labels_.try_emplace(interval.label, labelTexts_.size());
            if (added) {
                labelTexts_.push_back(text(interval.label));
            }
            run.push_back(static_cast<std::uint16_t>(interval.pc + 16 * static_cast<int>(at->second)));
        }
        return static_cast<std::uint32_t>(shared(intervalRuns_, intervalList_, run));
    }

    std::uint16_t alternates(const ComputedChord& chord)
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> run;
        for (const auto& alternate : chord.alternates) {
            const bool suffix = alternate.type == orvane::AlternateType::Suffix;
            run.emplace_back(text(suffix ? alternate.suffix : alternate.symbol), suffix ? 0u : 1u);
        }
        const std::size_t first = shared(alternateRuns_, alternateList_, run);
        if (first > 0xFFFF) {
            fail("too many alternates");
        }
        return static_cast<std::uint16_t>(first);
    }

    void write(std::FILE* out, const std::vector<std::string>& entries) const
    {
        std::fputs("// Written by chord_table_writer; do not edit.\n\n#include \"engine/chord_table.h\"\n\n"
                   "namespace orvane::detail {\n\nconst char chordTextPool[] =\n",
            out);
        for (std::size_t at = 0; at < pool_.size(); at += 96) {
            std::fputs("    \"", out);
            for (const char c : pool_.substr(at, 96)) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\' || c == '?') {
                    std::fprintf(out, "\\%03o", static_cast<unsigned>(byte));
                } else {
                    std::fputc(c, out);
                }
            }
            std::fputs("\"\n", out);
        }
        std::fputs("    \"\";\n\nconst std::array<PackedChord, chordPairCount> chordTable { {\n", out);
        for (const auto& entry : entries) {
            std::fprintf(out, "    %s,\n", entry.c_str());
        }
        std::fputs("} };\n\nconst PackedInterval chordIntervalList[] = {\n", out);
        list(out, intervalList_, [](std::uint16_t value) { return std::to_string(value); });
        std::fputs("};\n\nconst PackedText chordLabels[] = {\n", out);
        list(out, labelTexts_, [](std::uint32_t value) { return std::to_string(value) + "u"; });
        std::fputs("};\n\nconst PackedAlternate chordAlternateList[] = {\n", out);
        if (alternateList_.empty()) {
            std::fputs("    { 0, 0 },\n", out);
        }
        list(out, alternateList_, [](const std::pair<std::uint32_t, std::uint32_t>& value) {
            return "{ " + std::to_string(value.first) + "u, " + std::to_string(value.second) + " }";
        });
        std::fputs("};\n\n} // namespace orvane::detail\n", out);
    }

    [[noreturn]] static void fail(const std::string& why)
    {
        std::fprintf(stderr, "chord_table_writer: %s\n", why.c_str());
        std::exit(1);
    }

private:
    // The first index of run in list, added once for equal runs.
    template <typename T>
    static std::size_t shared(
        std::map<std::vector<T>, std::size_t>& runs, std::vector<T>& list, const std::vector<T>& run)
    {
        auto [at, added] = runs.try_emplace(run, list.size());
        if (added) {
            list.insert(list.end(), run.begin(), run.end());
        }
        return at->second;
    }

    template <typename T, typename Format>
    static void list(std::FILE* out, const std::vector<T>& values, Format format)
    {
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::fputs(i % 12 == 0 ? "    " : " ", out);
            std::fputs(format(values[i]).c_str(), out);
            std::fputs(i % 12 == 11 || i + 1 == values.size() ? ",\n" : ",", out);
        }
    }

    std::string pool_;
    std::map<std::string, std::uint32_t> texts_;
    std::map<std::string, std::size_t> labels_;
    std::vector<std::uint32_t> labelTexts_;
    std::map<std::vector<std::uint16_t>, std::size_t> intervalRuns_;
    std::vector<std::uint16_t> intervalList_;
    std::map<std::vector<std::pair<std::uint32_t, std::uint32_t>>, std::size_t> alternateRuns_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> alternateList_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: chord_table_writer OUTPUT.cpp\n", stderr);
        return 2;
    }
    Writer writer;
    if (orvane::detail::pairOrdinal(orvane::detail::allPitches, 11) + 1 != orvane::detail::chordPairCount) {
        Writer::fail("the pair numbering does not cover the pairs");
    }
    std::vector<std::string> entries;
    entries.reserve(orvane::detail::chordPairCount);
    for (unsigned set = 0; set < 4096; ++set) {
        for (int bass = 0; bass < 12; ++bass) {
            if ((set >> bass & 1u) == 0) {
                continue;
            }
            const ComputedChord chord = orvane::detail::computeChord(static_cast<std::uint16_t>(set), bass);
            if (chord.root < 0 || chord.root > 11 || chord.bass < 0 || chord.bass > 11
                || chord.intervals.size() > 12 || chord.alternates.size() > 4) {
                Writer::fail("a chord outside the packed ranges");
            }
            const std::uint32_t symbol = writer.text(chord.symbol);
            const std::uint32_t name = writer.text(chord.name);
            const std::uint32_t inversion = writer.text(chord.inversion);
            const std::uint32_t intervals = writer.intervals(chord);
            const std::uint16_t alternates = writer.alternates(chord);
            entries.push_back("{ " + std::to_string(symbol) + "u, " + std::to_string(name) + "u, "
                + std::to_string(inversion) + "u, " + std::to_string(intervals) + "u, "
                + std::to_string(alternates) + ", " + std::to_string(chord.root) + ", "
                + std::to_string(chord.bass) + ", " + std::to_string(chord.intervals.size()) + ", "
                + std::to_string(chord.alternates.size()) + " }");
        }
    }
    const std::string temporary = std::string(argv[1]) + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        Writer::fail("cannot write " + temporary);
    }
    writer.write(out, entries);
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[1]) != 0) {
        Writer::fail("cannot write " + std::string(argv[1]));
    }
    return 0;
}

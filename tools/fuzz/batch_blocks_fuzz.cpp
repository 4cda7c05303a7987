// Any input read in blocks of any sizes gives the same lines, and the same
// answers, as the whole input read at once; no line longer than the limit
// is ever handed over.

#include "tools/batch_lines.h"
#include "tools/chord_json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t longest = 64;

struct Line {
    std::string text;
    bool overlong;
    bool operator==(const Line&) const = default;
};

std::vector<Line> linesOf(std::string_view input, std::string_view cuts)
{
    std::vector<Line> lines;
    const auto keep = [&](std::string_view text, bool overlong) {
        if (overlong ? !text.empty() : text.size() > longest)
            std::abort();
        lines.push_back({ std::string(text), overlong });
    };
    orvane::BatchLines reader(longest);
    std::size_t at = 0;
    for (const char cut : cuts) {
        const std::size_t size
            = std::min<std::size_t>(static_cast<unsigned char>(cut) % 97, input.size() - at);
        reader.feed(input.substr(at, size), keep);
        at += size;
    }
    reader.feed(input.substr(at), keep);
    reader.finish(keep);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first bytes say where the blocks end; the rest is the input.
    const std::size_t cutCount = size > 0 ? data[0] % 32 : 0;
    const std::size_t start = std::min(size, 1 + cutCount);
    const std::string_view cuts(reinterpret_cast<const char*>(data) + std::min<std::size_t>(size, 1),
        start - std::min<std::size_t>(size, 1));
    const std::string_view input(reinterpret_cast<const char*>(data) + start, size - start);

    const std::vector<Line> whole = linesOf(input, {});
    if (linesOf(input, cuts) != whole)
        std::abort();

    // Split by hand: what the lines must be.
    std::vector<Line> expected;
    std::size_t from = 0;
    while (from < input.size()) {
        const std::size_t newline = input.find('\n', from);
        const std::size_t end = newline == std::string_view::npos ? input.size() : newline;
        const std::string_view text = input.substr(from, end - from);
        expected.push_back(text.size() > longest ? Line { {}, true } : Line { std::string(text), false });
        from = end + 1;
    }
    if (whole != expected)
        std::abort();

    // Each accepted line has one answer line.
    for (const Line& line : whole) {
        if (line.overlong)
            continue;
        std::string out;
        (void)orvane::AnswerChordLine(line.text, out);
        if (out.empty() || out.back() != '\n' || out.find('\n') != out.size() - 1)
            std::abort();
    }
    return 0;
}

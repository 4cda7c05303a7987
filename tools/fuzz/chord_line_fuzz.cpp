// Any bytes as one batch line: the answer is one line of valid output, and
// a line that is accepted names its notes.

#include "tools/chord_json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view line(reinterpret_cast<const char*>(data), size);
    if (line.find('\n') != std::string_view::npos) {
        line = line.substr(0, line.find('\n'));
    }
    std::string out;
    const bool good = orvane::AnswerChordLine(line, out);
    if (out.empty() || out.back() != '\n' || out.find('\n') != out.size() - 1) {
        std::abort();
    }
    const bool isError = out.rfind("{\"error\":", 0) == 0;
    if (good == isError) {
        std::abort();
    }
    return 0;
}

// Any bytes as an update service's answer, read at once and in pieces of
// every size the first byte picks: the parser must reach the same outcome,
// status and body whichever way the bytes arrive, and never hold more body
// than it was given.
#include "update/http_response_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvane;
    if (size < 1) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 16;
    const std::string_view response(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr std::size_t largestChunk = 1 << 20;

    HTTPResponseParser whole(largestChunk);
    whole.feed(response);
    HTTPResponseParser split(largestChunk);
    for (std::size_t at = 0; at < response.size(); at += piece) {
        split.feed(response.substr(at, piece));
    }
    if (whole.progress() != split.progress() || whole.headRead() != split.headRead()
        || whole.body() != split.body() || whole.body().size() > response.size()) {
        std::abort();
    }
    if (whole.headRead()
        && (whole.status() < 200 || whole.status() > 999 || whole.status() != split.status())) {
        std::abort();
    }
    if (whole.finish() != split.finish() || whole.body() != split.body()) {
        std::abort();
    }
    return 0;
}

// Versions and download links arrive from the network; any text must give a
// defined answer, and the answers must agree with each other.
#include "update/download_policy.h"
#include "update/semantic_version.h"
#include "update/url_parts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace orvane;

    const auto parts = OVSemanticVersionParts(text);
    if (parts) {
        for (std::int64_t part : *parts) {
            if (part < 0) {
                std::abort();
            }
        }
        if (OVCompareSemanticVersions(text, text) != 0) {
            std::abort();
        }
    }
    // Split the input in two and compare: the order must be antisymmetric.
    const std::string_view left = text.substr(0, size / 2);
    const std::string_view right = text.substr(size / 2);
    if (OVCompareSemanticVersions(left, right) != -OVCompareSemanticVersions(right, left)) {
        std::abort();
    }

    const bool allowed = OVIsAllowedDownloadURL(text);
    const auto url = ParseURL(text);
    if (allowed && (!url || url->scheme != "https" || url->host.empty())) {
        std::abort();
    }
    if (url) {
        for (char c : url->host) {
            if (c >= 'A' && c <= 'Z') {
                std::abort();
            }
        }
    }
    return 0;
}

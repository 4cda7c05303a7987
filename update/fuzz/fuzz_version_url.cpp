// Versions, download links and release notes arrive from the network; any
// text must give a defined answer, the answers must agree with each other,
// and what a dialog would show must stay within its bounds.
#include "update/display_text.h"
#include "update/download_policy.h"
#include "update/semantic_version.h"
#include "update/url_parts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Code points of text that is valid UTF-8, or SIZE_MAX when it is not, or
// when it holds a character that may not be shown.
std::size_t shownCodePoints(std::string_view text, std::size_t& lines)
{
    std::size_t count = 0;
    lines = 1;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1
            : lead >= 0xF0                     ? 4
            : lead >= 0xE0                     ? 3
            : lead >= 0xC2                     ? 2
                                               : 0;
        if (length == 0 || at + length > text.size()) {
            return SIZE_MAX;
        }
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t index = 1; index < length; ++index) {
            const auto next = static_cast<unsigned char>(text[at + index]);
            if ((next & 0xC0) != 0x80) {
                return SIZE_MAX;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if ((c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E)
            || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F) {
            return SIZE_MAX;
        }
        lines += c == '\n';
        at += length;
        ++count;
    }
    return count;
}

} // namespace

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

    std::size_t lines = 0;
    if (shownCodePoints(StripInvisibleControls(text), lines) == SIZE_MAX) {
        std::abort();
    }
    const std::size_t versionLength = shownCodePoints(ShownUpdateVersion(text), lines);
    if (versionLength > maximumShownVersionLength || lines != 1) {
        std::abort();
    }
    const std::size_t notesLength = shownCodePoints(ShownReleaseNotes(text), lines);
    if (notesLength > maximumShownNotesLength || lines > maximumShownNotesLines) {
        std::abort();
    }

    const bool allowed = OVIsAllowedDownloadURL(text);
    const auto url = ParseURL(text);
    if (allowed && (!url || url->scheme != "https" || url->host.empty() || url->hasUserInfo)) {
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

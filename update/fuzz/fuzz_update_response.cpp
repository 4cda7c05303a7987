// The update service's answer is untrusted input: any status, content type
// and body must give exactly one defined outcome, and a record must only
// ever carry an allowed download link and a consistent force flag.
#include "update/download_policy.h"
#include "update/semantic_version.h"
#include "update/update_response.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvane;
    // Byte 0 picks the status, byte 1 the content type, byte 2 the running version.
    constexpr std::array<int, 6> statuses { 200, 200, 200, 503, 204, 0 };
    constexpr std::array<std::string_view, 5> contentTypes { "application/json",
        "application/json; charset=utf-8", "APPLICATION/JSON", "text/html", "" };
    constexpr std::array<std::string_view, 5> versions { "1.2.0", "0.0.0", "v9.9.9", "1.4", "" };
    if (size < 3) {
        return 0;
    }
    UpdateHTTPResponse response;
    const int status = statuses[data[0] % statuses.size()];
    if (status != 0) {
        response.status = status;
    }
    response.contentType = contentTypes[data[1] % contentTypes.size()];
    response.body = std::string_view(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::string_view current = versions[data[2] % versions.size()];

    const UpdateResult result = OVHandleUpdateResponse(response, current, "linux");
    if (result.info.has_value() == result.error.has_value()) {
        std::abort();
    }
    if (result.info) {
        const OVUpdateInfo& info = *result.info;
        if (!OVIsAllowedDownloadURL(info.downloadURL) || !OVSemanticVersionParts(info.latestVersion)) {
            std::abort();
        }
        if (info.forceUpdate && !info.updateAvailable) {
            std::abort();
        }
        if (info.updateAvailable != (OVCompareSemanticVersions(current, info.latestVersion) == -1)) {
            std::abort();
        }
    } else if (result.error->message.empty() || result.error->domain.empty()) {
        std::abort();
    }
    return 0;
}

/*
 * Hands out the values fixed at build time and derives a few more from them. The download domains
 * are split and lower-cased on first use and then shared by all callers, while the self-test
 * addresses are built anew on each call.
 */
#include "update/update_settings.h"

#include "update_build_settings.h"

#include <vector>

namespace orvane {

namespace {

    [[nodiscard]] std::vector<std::string> splitDomains(std::string_view list)
    {
        std::vector<std::string> domains;
        // "A.example;;b.example" gives "a.example" and "b.example": empty entries are dropped, so
        // a doubled or trailing ";" does no harm.
        while (!list.empty()) {
            const std::size_t end = list.find(';');
            std::string domain(list.substr(0, end));
            for (char& c : domain) {
                if (c >= 'A' && c <= 'Z') {
                    c = static_cast<char>(c - 'A' + 'a');
                }
            }
            if (!domain.empty()) {
                domains.push_back(std::move(domain));
            }
            // Without a further ";" the list becomes empty, which ends the loop; otherwise end + 1
            // is at most the list's size, which substr accepts.
            list = end == std::string_view::npos ? std::string_view {} : list.substr(end + 1);
        }
        return domains;
    }

} // namespace

std::string_view OVBuildVersion() { return ORVANE_BUILD_VERSION; }

std::string_view OVUpdatePlatform()
{
#if defined(__APPLE__)
    return "macos";
#elif defined(_WIN32)
    return "windows";
#else
    return "linux";
#endif
}

std::string_view UpdateServiceBaseURL() { return ORVANE_BUILD_UPDATE_BASE_URL; }

std::span<const std::string> AllowedDownloadDomains()
{
    // Built once, read-only afterwards; static initialisation is thread-safe.
    static const std::vector<std::string> domains = splitDomains(ORVANE_BUILD_DOWNLOAD_DOMAINS);
    // The returned span points into the static vector, so callers may keep it while the program
    // runs normally.
    return domains;
}

std::string SelfTestReleasePageURL() { return ORVANE_BUILD_RELEASE_PAGE_URL; }

std::string SelfTestProductPageURL() { return ORVANE_BUILD_PRODUCT_PAGE_URL; }

std::string SelfTestInsecureReleasePageURL()
{
    std::string url = SelfTestReleasePageURL();
    if (url.starts_with("https:")) {
        url.replace(0, 6, "http:");
    }
    return url;
}

std::string SelfTestUnrelatedHostURL()
{
    // ".invalid" is reserved and never a real domain, so it can never be one
    // of the configured download domains.
    return "https://updates.example.invalid/update";
}

} // namespace orvane

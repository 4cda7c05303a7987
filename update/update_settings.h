#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvane {

// Values fixed when the program is built (CMake cache variables
// ORVANE_VERSION, ORVANE_UPDATE_BASE_URL, ORVANE_DOWNLOAD_DOMAINS,
// ORVANE_RELEASE_PAGE_URL and ORVANE_PRODUCT_PAGE_URL).

// The version this build carries, e.g. "1.0.0"; may be empty.
[[nodiscard]] std::string_view OVBuildVersion();

// The platform this build runs on, as the update service names it:
// "linux", "macos" or "windows".
[[nodiscard]] std::string_view OVUpdatePlatform();

// The update service's base address: scheme https, host and optional port,
// e.g. "https://api.orvane.app".
[[nodiscard]] std::string_view UpdateServiceBaseURL();

// The lower-case domains a download link may point into: the code-hosting
// service that publishes releases first, then the publisher's own domains.
[[nodiscard]] std::span<const std::string> AllowedDownloadDomains();

// Addresses the self-test checks the download policy with, built from the
// settings above: the release page on the code-hosting service (an https
// path ending in "/releases"), the product page on the publisher's site
// (path "/lab/orvane/"), that release page over plain http, and an https
// address on a host outside the allowed domains (path "/update").
[[nodiscard]] std::string SelfTestReleasePageURL();
[[nodiscard]] std::string SelfTestProductPageURL();
[[nodiscard]] std::string SelfTestInsecureReleasePageURL();
[[nodiscard]] std::string SelfTestUnrelatedHostURL();

} // namespace orvane

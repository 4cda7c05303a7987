#pragma once

#include "update/update_settings.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

// True when a download link may be opened: it parses as a URL (see
// ParseURL), its scheme is https in any letter case, and its host, in any
// letter case, is one of AllowedDownloadDomains() or ends with "." and one of
// them, and it carries no user information. Port, path and query play no
// part. With "github.com" allowed: "https://GitHub.com/x" and
// "https://api.github.com/" pass; "http://github.com/",
// "https://notgithub.com/", "https://evil.example@github.com/x" and nothing
// fail.
[[nodiscard]] bool OVIsAllowedDownloadURL(std::optional<std::string_view> url);

// The same decision against an explicit list of lower-case domains.
[[nodiscard]] bool IsAllowedDownloadURLForDomains(
    std::optional<std::string_view> url, std::span<const std::string> domains);

// True when a lower-case host equals `domain` or ends with "." + domain.
[[nodiscard]] bool HostIsInDomain(std::string_view host, std::string_view domain);

} // namespace orvane

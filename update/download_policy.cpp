#include "update/download_policy.h"

#include "update/url_parts.h"

namespace orvane {

bool HostIsInDomain(std::string_view host, std::string_view domain)
{
    if (domain.empty() || host.size() < domain.size()) {
        return false;
    }
    if (host.size() == domain.size()) {
        return host == domain;
    }
    return host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

bool IsAllowedDownloadURLForDomains(std::optional<std::string_view> url, std::span<const std::string> domains)
{
    if (!url) {
        return false;
    }
    const auto parts = ParseURL(*url);
    // A link with user information ("https://evil.example@github.com/x")
    // reads as if it led to the name before the "@": it is never offered.
    if (!parts || parts->scheme != "https" || parts->host.empty() || parts->hasUserInfo) {
        return false;
    }
    for (const std::string& domain : domains) {
        if (HostIsInDomain(parts->host, domain)) {
            return true;
        }
    }
    return false;
}

bool OVIsAllowedDownloadURL(std::optional<std::string_view> url)
{
    return IsAllowedDownloadURLForDomains(url, AllowedDownloadDomains());
}

} // namespace orvane

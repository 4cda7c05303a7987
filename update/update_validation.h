#pragma once

#include "update/update_info.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The outcome of one check: a record or an error, never both.
struct UpdateResult {
    std::optional<OVUpdateInfo> info;
    std::optional<UpdateError> error;

    [[nodiscard]] static UpdateResult success(OVUpdateInfo record)
    {
        return { std::move(record), std::nullopt };
    }
    [[nodiscard]] static UpdateResult failure(UpdateError failure)
    {
        return { std::nullopt, std::move(failure) };
    }
    [[nodiscard]] static UpdateResult ownFailure(std::string_view message)
    {
        return failure(OrvaneUpdateError(message));
    }
};

// The members of the service's answer the client reads. A member that is
// missing or of another JSON type is absent; forceUpdate holds the truth
// value of a JSON boolean or number (any number but zero is true).
struct UpdateResponseMembers {
    std::optional<std::string> latestVersion;
    std::optional<std::string> downloadUrl;
    std::optional<std::string> releaseNotes;
    std::optional<std::string> publishedAt;
    std::optional<std::string> minimumVersion;
    std::optional<std::string> platform;
    std::optional<std::string> channel;
    std::optional<bool> forceUpdate;
};

// The MIME type of a Content-Type header value: the part before any ";",
// without surrounding spaces and tabs, lower-cased.
// UpdateMIMEType(" Application/JSON ; charset=utf-8") == "application/json".
[[nodiscard]] std::string UpdateMIMEType(std::string_view contentType);

// True for an internet date-time with seconds and a time zone and without
// fractional seconds: "2026-07-25T09:33:13Z" or "2026-07-25T11:33:13+02:00".
// The date must exist (leap years count); hours 00-23, minutes and seconds
// 00-59, zone offsets up to 23:59. Lower-case "t" or "z", a missing zone,
// fractions, spaces or any other layout give false.
[[nodiscard]] bool IsInternetDateTime(std::string_view text);

// Checks the members in a fixed order and builds the record, comparing with
// `currentVersion` (the running version) and expecting `platform` (this
// build's platform) when the answer names one. Every failure is the
// client's own "The update service returned invalid data." The first rule
// that fails decides; in order: latestVersion is a version, currentVersion
// is a version, releaseNotes is present, publishedAt is a date-time,
// downloadUrl passes the download policy, minimumVersion is absent, empty or
// a version, platform is absent, empty or `platform`, channel is absent,
// empty or "stable".
[[nodiscard]] UpdateResult ValidateUpdateMembers(
    const UpdateResponseMembers& members, std::string_view currentVersion, std::string_view platform);

// The request address for a service base address ("https://host[:port]",
// optionally with a path prefix), or nothing when the base is not an https
// address with a host and without user information, query or fragment:
// UpdateRequestURL("https://api.orvane.app", "linux") ==
// "https://api.orvane.app/update?app_id=orvane&platform=linux&channel=stable".
[[nodiscard]] std::optional<std::string> UpdateRequestURL(
    std::string_view baseURL, std::string_view platform);

// The largest answer the client reads; anything longer is invalid data.
inline constexpr std::size_t maximumUpdateResponseBytes = 1024 * 1024;

} // namespace orvane

/*
 * Decides whether the service's answer is acceptable and builds the record from it, and also
 * composes the request address. ValidateUpdateMembers runs all its checks before it fills the
 * record, so a failure never yields a half-built one. The text helpers work on ASCII only and
 * report bad input through their return value. The functions share no state and can be called in
 * any order.
 */
#include "update/update_validation.h"

#include "update/download_policy.h"
#include "update/semantic_version.h"
#include "update/url_parts.h"

#include <array>

namespace orvane {

namespace {

    [[nodiscard]] constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // The value of `count` digits at `text[position]`, or -1 when one is not a digit.
    [[nodiscard]] int digitsAt(std::string_view text, std::size_t position, std::size_t count)
    {
        int value = 0;
        // The caller must make sure that position + count lies within the text; there is no bounds
        // check here. With four digits at most, as used in this file, the value cannot overflow.
        for (std::size_t index = position; index < position + count; ++index) {
            if (!isDigit(text[index])) {
                return -1;
            }
            value = value * 10 + (text[index] - '0');
        }
        return value;
    }

    [[nodiscard]] constexpr bool isLeapYear(int year)
    {
        // 2024 and 2000 are leap years, 1900 is not: it divides by 100 but not by 400.
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    }

    [[nodiscard]] int daysInMonth(int year, int month)
    {
        // Days of January ... December in a common year.
        constexpr std::array<int, 12> days { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        if (month == 2 && isLeapYear(year)) {
            return 29;
        }
        // The month must already be known to be 1 to 12, as it is used directly as an index.
        return days[static_cast<std::size_t>(month - 1)];
    }

    [[nodiscard]] bool isEmptyOr(const std::optional<std::string>& member, bool (*valid)(const std::string&))
    {
        // For optional members an empty string means the same as a missing one, so the rule is
        // applied only to actual text.
        return !member || member->empty() || valid(*member);
    }

} // namespace

std::string UpdateMIMEType(std::string_view contentType)
{
    // Without a ";" find returns npos and substr keeps the whole value. Parameters go first, so
    // that blanks before the ";" are at the end when trimming starts.
    contentType = contentType.substr(0, contentType.find(';'));
    while (!contentType.empty() && (contentType.front() == ' ' || contentType.front() == '\t')) {
        contentType.remove_prefix(1);
    }
    while (!contentType.empty() && (contentType.back() == ' ' || contentType.back() == '\t')) {
        contentType.remove_suffix(1);
    }
    std::string type(contentType);
    for (char& c : type) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return type;
}

bool IsInternetDateTime(std::string_view text)
{
    // 2026-07-25T09:33:13 followed by Z or +hh:mm / -hh:mm.
    constexpr std::size_t dateTimeLength = 19;
    // Only 20 characters (with "Z") or 25 (with an offset) can be right. This test must stay
    // first, because the fixed positions read below depend on it.
    if (text.size() != dateTimeLength + 1 && text.size() != dateTimeLength + 6) {
        return false;
    }
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return false;
    }
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    // digitsAt's -1 for a non-digit fails these lower bounds too, so it needs no test of its own.
    // The month is checked before daysInMonth uses it. 2026-02-29 is refused since 2026 has 28
    // days in February, while 2024-02-29 passes.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) {
        return false;
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return false;
    }
    const std::string_view zone = text.substr(dateTimeLength);
    if (zone == "Z") {
        return true;
    }
    // A single character other than "Z" is stopped by the size test before zone[3] is read.
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') {
        return false;
    }
    const int zoneHours = digitsAt(zone, 1, 2);
    const int zoneMinutes = digitsAt(zone, 4, 2);
    return zoneHours >= 0 && zoneHours <= 23 && zoneMinutes >= 0 && zoneMinutes <= 59;
}

UpdateResult ValidateUpdateMembers(
    const UpdateResponseMembers& members, std::string_view currentVersion, std::string_view platform)
{
    const auto invalid = [] { return UpdateResult::ownFailure(invalidDataMessage); };
    // An empty downloadUrl is no URL at all.
    std::optional<std::string_view> downloadURL;
    // The view points into members, which outlives it within this call.
    if (members.downloadUrl && !members.downloadUrl->empty()) {
        downloadURL = *members.downloadUrl;
    }

    if (!OVSemanticVersionParts(members.latestVersion)) {
        return invalid();
    }
    if (!OVSemanticVersionParts(currentVersion)) {
        return invalid();
    }
    // Only presence is required; empty notes are accepted.
    if (!members.releaseNotes) {
        return invalid();
    }
    // The date is checked but not copied into the record.
    if (!members.publishedAt || !IsInternetDateTime(*members.publishedAt)) {
        return invalid();
    }
    if (!OVIsAllowedDownloadURL(downloadURL)) {
        return invalid();
    }
    if (!isEmptyOr(members.minimumVersion,
            [](const std::string& version) { return OVSemanticVersionParts(version).has_value(); })) {
        return invalid();
    }
    if (members.platform && !members.platform->empty() && *members.platform != platform) {
        return invalid();
    }
    if (!isEmptyOr(members.channel, [](const std::string& channel) { return channel == "stable"; })) {
        return invalid();
    }

    // The record is built only after the checks, because the dereferences below rely on them
    // having turned away absent values.
    OVUpdateInfo info;
    info.latestVersion = *members.latestVersion;
    info.releaseNotes = *members.releaseNotes;
    info.downloadURL = std::string(*downloadURL);
    // -1 means that the first version is the older one; an equal or newer running version gets no
    // update.
    info.updateAvailable = OVCompareSemanticVersions(currentVersion, info.latestVersion) == -1;
    bool force = members.forceUpdate.value_or(false);
    // A running version below the minimum forces the update whatever the service's flag says.
    // Running 1.0.0 with minimum 1.1.0 and latest 1.2.0 gives force = true; with latest 1.0.0 the
    // line below turns it back to false.
    if (members.minimumVersion && !members.minimumVersion->empty()
        && OVCompareSemanticVersions(currentVersion, *members.minimumVersion) == -1) {
        force = true;
    }
    // A running version that is already the latest is never forced.
    info.forceUpdate = force && info.updateAvailable;
    return UpdateResult::success(std::move(info));
}

std::optional<std::string> UpdateRequestURL(std::string_view baseURL, std::string_view platform)
{
    const auto base = ParseURL(baseURL);
    if (!base || base->scheme != "https" || base->host.empty() || base->hasUserInfo || base->hasQuery
        || base->hasFragment) {
        return std::nullopt;
    }
    std::string_view prefix = base->path;
    while (prefix.ends_with('/')) {
        prefix.remove_suffix(1);
    }
    // ParseURL keeps the brackets of an IPv6 host, so the host can be joined with a port as it
    // stands.
    std::string url = "https://" + base->host;
    if (base->port) {
        url += ":" + std::to_string(*base->port);
    }
    url += prefix;
    url += "/update?app_id=orvane&platform=";
    url += platform;
    url += "&channel=stable";
    return url;
}

} // namespace orvane

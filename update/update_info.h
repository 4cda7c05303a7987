#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// The answer of a successful update check.
struct OVUpdateInfo {
    // The service's latest version is newer than the running one.
    bool updateAvailable = false;
    // The update is mandatory; only ever true together with updateAvailable.
    bool forceUpdate = false;
    // As the service sent it; a leading "v" stays.
    std::string latestVersion;
    // As sent; may be empty.
    std::string releaseNotes;
    // The download page; always passes OVIsAllowedDownloadURL.
    std::string downloadURL;

    friend bool operator==(const OVUpdateInfo&, const OVUpdateInfo&) = default;
};

// Why an update check failed. The client's own failures have domain
// "OrvaneUpdate" and code 1; failures of the network layer or of the JSON
// parser keep that layer's own domain, code and text.
struct UpdateError {
    std::string domain;
    std::int64_t code = 0;
    std::string message;

    friend bool operator==(const UpdateError&, const UpdateError&) = default;
};

inline constexpr std::string_view updateErrorDomain = "OrvaneUpdate";
inline constexpr std::string_view invalidServiceURLMessage = "Invalid update service URL.";
inline constexpr std::string_view serviceUnavailableMessage = "The update service is unavailable.";
inline constexpr std::string_view invalidDataMessage = "The update service returned invalid data.";

// An error of the client's own: domain "OrvaneUpdate", code 1, `message`.
[[nodiscard]] inline UpdateError OrvaneUpdateError(std::string_view message)
{
    return UpdateError { std::string(updateErrorDomain), 1, std::string(message) };
}

} // namespace orvane

#pragma once

#include "update/update_validation.h"

#include <optional>
#include <string_view>

namespace orvane {

// What arrived from the service once the transfer itself succeeded.
struct UpdateHTTPResponse {
    std::optional<int> status; // absent when the answer was not HTTP
    std::string_view contentType; // the Content-Type header as sent, "" when missing
    std::string_view body;
    bool bodyTooLarge = false; // the body was cut off at maximumUpdateResponseBytes
};

// Domain of the errors the JSON parser reports for a body that is not JSON.
inline constexpr std::string_view jsonParseErrorDomain = "QJsonParseError";

// Handles one answer of the update service, in order: status 200, MIME type
// application/json, the body as a JSON document whose top level is an
// object, then ValidateUpdateMembers. A body that is not JSON gives the
// parser's own error (domain "QJsonParseError", its code and text); valid
// JSON of another shape, a body too large or any rule that fails give
// "The update service returned invalid data."
[[nodiscard]] UpdateResult OVHandleUpdateResponse(
    const UpdateHTTPResponse& response, std::string_view currentVersion, std::string_view platform);

} // namespace orvane

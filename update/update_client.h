#pragma once

#include "update/update_info.h"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

// Called exactly once per check, on the main thread and never from inside
// checkWithCompletion itself: either a record and no error, or no record
// and an error.
using UpdateCompletion = std::function<void(std::optional<OVUpdateInfo>, std::optional<UpdateError>)>;

// Asks whether a newer version exists. The real client is OVUpdateManager
// (update/update_manager.h, HTTPS); tests of the interface use a stub that
// answers with a chosen record or error.
class UpdateClient {
public:
    virtual ~UpdateClient() = default;

    // Starts one check and returns at once.
    virtual void checkWithCompletion(UpdateCompletion completion) = 0;

    // The version the check compares against, "0.0.0" when the build has none.
    [[nodiscard]] virtual std::string currentVersion() const = 0;
};

} // namespace orvane

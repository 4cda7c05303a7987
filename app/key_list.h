#pragma once

#include <string>
#include <vector>

namespace orvane {

// One key of the key menu: its name (what the canvas is given), tonic and
// mode, in the fixed order of the key table (fifteen major, fifteen minor).
struct MenuKey {
    std::string name;
    std::string tonic;
    bool minor = false;
};

[[nodiscard]] const std::vector<MenuKey>& menuKeys();

} // namespace orvane

#pragma once

#include <array>
#include <cstddef>

namespace orvane {

// The sizes the display is drawn at, in percent, smallest first.
inline constexpr std::array<int, 7> kZoomSteps { 100, 125, 150, 175, 200, 250, 300 };

// The step a stored percentage stands for: itself when it is one, else 100.
[[nodiscard]] constexpr int zoomStepOf(long long percent)
{
    for (const int step : kZoomSteps) {
        if (step == percent)
            return step;
    }
    return 100;
}

// The next step up (direction 1) or down (-1) from percent, staying at the
// ends: zoomedBy(100, 1) is 125, zoomedBy(300, 1) stays 300.
[[nodiscard]] constexpr int zoomedBy(int percent, int direction)
{
    std::size_t at = 0;
    while (at + 1 < kZoomSteps.size() && kZoomSteps[at] < percent)
        ++at;
    if (direction > 0)
        return kZoomSteps[kZoomSteps[at] > percent ? at : (at + 1 < kZoomSteps.size() ? at + 1 : at)];
    if (direction < 0)
        return kZoomSteps[at > 0 && kZoomSteps[at] >= percent ? at - 1 : at];
    return percent;
}

} // namespace orvane

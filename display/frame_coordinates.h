#pragma once

#include "display/layout_rect.h"

#include <cmath>

namespace orvane {

// A rectangle whose origin is the bottom-left corner of its container,
// y growing upwards: the frames of the window layout, the strip and the
// keyboard panel are all given this way.
struct BottomLeftFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const BottomLeftFrame&, const BottomLeftFrame&) = default;
};

// The same rectangle with a top-left origin and y growing downwards, as
// Qt places widgets and windows: the layout rectangle every view uses.
using TopLeftFrame = LayoutRect;

// The one conversion between the two: top = container height − y − height.
[[nodiscard]] constexpr TopLeftFrame toTopLeft(const BottomLeftFrame& frame, double containerHeight)
{
    return { frame.x, containerHeight - frame.y - frame.height, frame.width, frame.height };
}

[[nodiscard]] constexpr BottomLeftFrame toBottomLeft(const TopLeftFrame& frame, double containerHeight)
{
    return { frame.x, containerHeight - frame.y - frame.height, frame.width, frame.height };
}

} // namespace orvane

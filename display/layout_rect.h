#pragma once

namespace orvane {

// A rectangle in view points, origin top-left, y growing downwards; the pure
// layout helpers return these so they can be checked without a painter.
struct LayoutRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    [[nodiscard]] constexpr double right() const { return x + width; }
    [[nodiscard]] constexpr double bottom() const { return y + height; }
    bool operator==(const LayoutRect&) const = default;
};

} // namespace orvane

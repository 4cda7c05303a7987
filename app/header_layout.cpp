/*
 * Computes the frames of the header and of the strip interface from plain numbers, without
 * touching a widget or keeping state. Frames have a bottom-left origin, so a greater y is higher
 * up. standardLayout() chains its controls leftwards from the right edge. stripModules() divides a
 * strip among three modules, and the drag functions apply the same limits as its wide branch.
 */
#include "app/header_layout.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The position in kRow is the value of HeaderControl, which StandardLayout::control() uses as an
// index. A changed order must be changed in both.
struct RowControl {
    double width;
    double height;
    double topOffset;  // y = H − topOffset
};

// Ordered like kHeaderControlsFromRight.
constexpr std::array<RowControl, 7> kRow{{
    {22, 22, 52},
    {28, 22, 52},
    {32, 24, 53},
    {32, 24, 53},
    {42, 24, 53},
    {104, 24, 53},
    {210, 24, 53},
}};

constexpr double kGap = 12;
// Measured to the left edge of the rightmost control, which is 22 wide and so ends 8 points from
// the window's edge.
constexpr double kRightInset = 30;

}  // namespace

StandardLayout standardLayout(double width, double height, double brandWidth)
{
    StandardLayout layout;
    layout.logo = {34, height - 67, 52, 52};
    layout.brand = {106, height - 49, brandWidth, 34};
    layout.credit = {106, height - 64, 160, 16};
    // Ends flush with the right edge of the brand.
    layout.version = {106 + brandWidth - 52, height - 63, 52, 13};

    // Each control's x follows from the one to its right, the first from W.
    double x = width - kRightInset + kGap;
    // For a width of 1000 the first x is 970, the second 970 - 12 - 28 = 930 and the third 930 -
    // 12 - 32 = 886.
    for (std::size_t i = 0; i < kRow.size(); ++i) {
        const RowControl& row = kRow[i];
        x = (i == 0) ? width - kRightInset : x - kGap - row.width;
        layout.controls[i] = {x, height - row.topOffset, row.width, row.height};
    }
    layout.canvas = {0, 0, width, std::max(0.0, height - kHeaderHeight)};
    return layout;
}

StripLeftModuleLayout stripLeftModuleLayout(double moduleX, double moduleWidth, double viewHeight)
{
    const double top = std::max(0.0, std::floor((viewHeight - 100) * 0.5));
    // The scale applies to widths and fonts, not heights: a module 285 wide gives 0.95, and 300 or
    // more gives 1.
    const double s = std::min(1.0, std::max(0.86, moduleWidth / 300));
    const double menuWidth = std::max(142.0, moduleWidth - 144 * s - 10);
    const double x = moduleX;
    StripLeftModuleLayout layout;
    layout.logo = {x + 10, top + 61, 26 * s, 26};
    layout.brand = {x + 16 + 26 * s, top + 63, 94 * s, 21};
    layout.inputMenu = {x + 144 * s, top + 61, menuWidth, 26};
    layout.keyMenu = {x + 144 * s, top + 17, menuWidth, 26};
    layout.language = {x + 10, top + 17, 28 * s, 26};
    layout.keyboard = {x + 10 + 33 * s, top + 17, 28 * s, 26};
    layout.layout = {x + 10 + 66 * s, top + 17, 28 * s, 26};
    layout.pin = {x + 10 + 99 * s, top + 17, 28 * s, 26};
    layout.brandFontSize = 15 * s;
    layout.inputMenuFontSize = 11 * s;
    layout.keyMenuFontSize = 11 * s;
    return layout;
}

}  // namespace orvane

namespace orvane {

double wideStripMargin(double width)
{
    return std::max(0.0, std::floor((width - 950) * 0.5));
}

StripModules stripModules(double width, double storedLeftWidth, double storedRightWidth)
{
    StripModules modules;
    modules.storedLeftWidth = storedLeftWidth;
    modules.storedRightWidth = storedRightWidth;
    if (width < kWideStripWidth) {
        // A width of 1600 gives 300 left, 480 right and 820 for the keyboard, with no margin.
        const double left = std::min(300.0, 0.24 * width);
        const double right = std::min(500.0, std::max(400.0, 0.3 * width));
        const double centre = std::min(950.0, std::max(560.0, width - left - right));
        const double margin = std::max(0.0, std::floor((width - (left + centre + right)) * 0.5));
        modules.leftX = margin;
        modules.leftWidth = left;
        modules.keyboardX = margin + left;
        modules.keyboardScale = centre / 950;
        modules.rightX = margin + left + centre;
        modules.rightWidth = right;
        modules.contentScale = std::min(1.0, std::max(0.62, right / 560));
        return modules;
    }
    const double margin = wideStripMargin(width);
    // The inner edges stay at the keyboard, so a stored width moves the outer edge. The upper
    // bound is never below the minimum of 360.
    const double left = std::min(std::max(360.0, storedLeftWidth), std::max(360.0, margin));
    const double right = std::min(std::max(760.0, storedRightWidth), std::max(760.0, width - 950 - margin));
    modules.wide = true;
    modules.storedLeftWidth = left;
    modules.storedRightWidth = right;
    modules.leftX = margin - left;
    modules.leftWidth = left;
    modules.keyboardX = margin;
    modules.keyboardScale = 1;
    modules.rightX = margin + 950;
    modules.rightWidth = right;
    modules.contentScale = 1;
    return modules;
}

double draggedLeftModuleWidth(double width, double dragStartWidth, double delta)
{
    const double margin = wideStripMargin(width);
    // A drag to the right narrows this module: 500 with a delta of 60 gives 440, if the margin
    // allows it.
    return std::min(std::max(360.0, margin), std::max(360.0, dragStartWidth - delta));
}

double draggedRightModuleWidth(double width, double dragStartWidth, double delta)
{
    const double margin = wideStripMargin(width);
    return std::min(std::max(760.0, width - 950 - margin), std::max(760.0, dragStartWidth + delta));
}

}  // namespace orvane

/*
 * Places the header's logo, texts and controls, and the left module of the strip, as frames
 * measured up from the bottom-left corner. The standard layout hangs the header from the top and
 * chains its controls leftwards from the right edge. The strip layout takes its position, scale
 * and vertical offset ready-made from StripModules.
 */
#include "display/header_layout.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

    struct RowControl {
        double width;
        double height;
        // Both offsets centre a control 41 below the top, half of kHeaderHeight: 52 − 22 / 2 and
        // 53 − 24 / 2.
        double topOffset; // y = H − topOffset
    };

    // Ordered like kHeaderControlsFromRight.
    constexpr std::array<RowControl, 7> kRow { {
        { 22, 22, 52 },
        { 28, 22, 52 },
        { 32, 24, 53 },
        { 32, 24, 53 },
        { 42, 24, 53 },
        { 104, 24, 53 },
        { 210, 24, 53 },
    } };

    constexpr double kGap = 12;
    // Reaches to the left edge of the first control, so that one, 22 wide, leaves 8 points free.
    constexpr double kRightInset = 30;

} // namespace

StandardLayout standardLayout(double width, double height, double brandWidth)
{
    StandardLayout layout;
    layout.logo = { 34, height - 67, 52, 52 };
    layout.brand = { 106, height - 49, brandWidth, 34 };
    layout.credit = { 106, height - 64, 160, 16 };
    layout.version = { 106 + brandWidth - 52, height - 63, 52, 13 };

    // Each control's x follows from the one to its right, the first from W.
    double x = width - kRightInset + kGap;
    for (std::size_t i = 0; i < kRow.size(); ++i) {
        const RowControl& row = kRow[i];
        // At width 920 the first two land at 890 and 890 − 12 − 28 = 850.
        x = (i == 0) ? width - kRightInset : x - kGap - row.width;
        layout.controls[i] = { x, height - row.topOffset, row.width, row.height };
    }
    layout.canvas = { 0, 0, width, std::max(0.0, height - kHeaderHeight) };
    return layout;
}

StripLeftModuleLayout stripLeftModuleLayout(const StripModules& modules)
{
    // Counted from the bottom here, so the row at 61 is the upper one and the row at 17 the lower.
    const double top = modules.verticalOffset;
    const double s = modules.leftScale;
    // 144 s is where both menus start. L 300 at scale 1 gives 146; L 240 at scale 0.86 would give
    // about 106 and is held at 142.
    const double menuWidth = std::max(142.0, modules.leftWidth - 144 * s - 10);
    const double x = modules.leftX;
    StripLeftModuleLayout layout;
    layout.logo = { x + 10, top + 61, 26 * s, 26 };
    layout.brand = { x + 16 + 26 * s, top + 63, 94 * s, 21 };
    layout.inputMenu = { x + 144 * s, top + 61, menuWidth, 26 };
    layout.keyMenu = { x + 144 * s, top + 17, menuWidth, 26 };
    layout.language = { x + 10, top + 17, 28 * s, 26 };
    layout.keyboard = { x + 10 + 33 * s, top + 17, 28 * s, 26 };
    layout.layout = { x + 10 + 66 * s, top + 17, 28 * s, 26 };
    layout.pin = { x + 10 + 99 * s, top + 17, 28 * s, 26 };
    layout.brandFontSize = 15 * s;
    layout.inputMenuFontSize = 11 * s;
    layout.keyMenuFontSize = 11 * s;
    return layout;
}

} // namespace orvane

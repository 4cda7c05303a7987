// The header bar's frames, given bottom-left as the window layout is.

#include "display/header_layout.h"

#include <gtest/gtest.h>

#include <utility>

namespace orvane {
namespace {

    // Two widths show that the controls move with the right edge, while the height of 520 fixes
    // their y at 520 − 52 = 468 or 520 − 53 = 467.
    TEST(HeaderLayout, ControlRowIsChainedFromTheRightEdge)
    {
        for (const double width : { 920.0, 1400.0 }) {
            SCOPED_TRACE(width);
            const StandardLayout layout = standardLayout(width, 520, 100);
            const std::pair<HeaderControl, BottomLeftFrame> rows[] = {
                { HeaderControl::Update, { width - 30, 468, 22, 22 } },
                { HeaderControl::Language, { width - 70, 468, 28, 22 } },
                { HeaderControl::Pin, { width - 114, 467, 32, 24 } },
                { HeaderControl::Layout, { width - 158, 467, 32, 24 } },
                { HeaderControl::Keyboard, { width - 212, 467, 42, 24 } },
                { HeaderControl::KeyMenu, { width - 328, 467, 104, 24 } },
                { HeaderControl::InputMenu, { width - 550, 467, 210, 24 } },
            };
            // Reading through control() also checks that the enum's order matches the order of the
            // array.
            for (const auto& [control, frame] : rows)
                EXPECT_EQ(layout.control(control), frame) << int(control);
            EXPECT_EQ(layout.canvas, (BottomLeftFrame { 0, 0, width, 438 }));
            // The version ends flush with the brand's right edge, whatever the brand's width.
            EXPECT_EQ(layout.version.x + layout.version.width, layout.brand.x + layout.brand.width);
        }
        // A view lower than the header would give 50 − 82 = −32; the canvas must stop at 0.
        EXPECT_EQ(standardLayout(920, 50, 100).canvas.height, 0);
        // 100 − 20 − 40 = 40.
        EXPECT_EQ(toTopLeft({ 10, 20, 30, 40 }, 100), (TopLeftFrame { 10, 40, 30, 40 }));
    }

} // namespace
} // namespace orvane

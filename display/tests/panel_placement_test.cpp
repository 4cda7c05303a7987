#include "display/panel_placement.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

    // A 920 × 540 window whose content starts 20 pixels under its frame's top.
    KeyboardPanelPlacement standardWindow()
    {
        KeyboardPanelPlacement placement;
        placement.windowFrame = { 200, 100, 920, 560 };
        placement.windowClient = { 200, 120, 920, 540 };
        placement.panelWidth = 608;
        placement.panelHeight = 220;
        placement.available = ScreenBox { 0, 0, 1920, 1080 };
        return placement;
    }

    TEST(KeyboardPanelPlacement, StandardWindowUsesTheUsersOffsetElseTheDesignedPlace)
    {
        KeyboardPanelPlacement placement = standardWindow();
        // Centred, its top 246 above the frame's bottom edge.
        EXPECT_EQ(keyboardPanelPosition(placement), (ScreenPoint { 200 + 460 - 304, 660 - 246 }));
        placement.offset = ScreenPoint { 700, -500 };
        EXPECT_EQ(keyboardPanelPosition(placement), (ScreenPoint { 900, 160 }));
        // The offset of the place it went to is the offset given.
        EXPECT_EQ(
            keyboardPanelOffset(keyboardPanelPosition(placement), placement.windowClient), *placement.offset);
        // Kept within the work area, on every side.
        placement.offset = ScreenPoint { 1500, 600 };
        EXPECT_EQ(keyboardPanelPosition(placement), (ScreenPoint { 1920 - 608, 1080 - 220 }));
        placement.offset = ScreenPoint { -900, -900 };
        EXPECT_EQ(keyboardPanelPosition(placement), (ScreenPoint { 0, 0 }));
    }

    TEST(KeyboardPanelPlacement, OverTheStripItSitsJustAboveAndNeverCoversIt)
    {
        KeyboardPanelPlacement placement = standardWindow();
        placement.strip = true;
        placement.windowFrame = placement.windowClient = { 0, 980, 1920, 100 };
        placement.offset = ScreenPoint { 0, 0 }; // the standard window's; not used here
        EXPECT_EQ(keyboardPanelPosition(placement), (ScreenPoint { 656, 760 }));
        placement.stripX = 1800;
        EXPECT_EQ(keyboardPanelPosition(placement), (ScreenPoint { 1920 - 608, 760 }));
        // A work area too low for both: the panel still ends above the strip.
        placement.available = ScreenBox { 0, 900, 1920, 180 };
        EXPECT_EQ(keyboardPanelPosition(placement).y + placement.panelHeight, 980);
    }

    TEST(KeyboardPanelPlacement, StoredOffsetReadsBackOrNotAtAll)
    {
        EXPECT_EQ(keyboardPanelOffsetText({ -40, 300 }), "-40,300");
        EXPECT_EQ(keyboardPanelOffsetFromText("-40,300"), (ScreenPoint { -40, 300 }));
        for (const char* bad : { "", ",", "1,", ",2", "1;2", "1,2,3", "x,1", "1 ,2", "200000,1", "1.5,2" }) {
            SCOPED_TRACE(bad);
            EXPECT_FALSE(keyboardPanelOffsetFromText(bad));
        }
    }

} // namespace
} // namespace orvane

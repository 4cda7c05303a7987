/*
 * Pins down the canvas's fixed and moving parts, and the keys of the typing panel, as exact
 * rectangles with a top-left origin. The first test varies the view size and compares whole
 * layouts; the second takes one panel size and checks the spacing and overlap of its keys. No
 * window or painter is involved.
 */
#include "display/canvas_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

    // The expected values follow simple offsets: text lines are width − 522 wide, the piano starts
    // at height − 94 and the pedal dot at height − 119. For 920 x 438 that is 398, 344 and 319.
    TEST(CanvasGeometry, StandardLayoutKeepsTheTopAndFollowsTheRightAndBottomEdges)
    {
        struct Case {
            double width;
            double height;
            LayoutRect symbol;
            LayoutRect alternateLine;
            LayoutRect pedalDot;
            LayoutRect sustainLabel;
            LayoutRect piano;
        };
        const Case cases[] = {
            { 920, 438, { 466, 34, 398, 58 }, { 466, 184, 398, 46 }, { 64, 319, 9, 9 }, { 78, 314, 88, 18 },
                { 0, 344, 920, 92 } },
            { 1400, 600, { 466, 34, 878, 58 }, { 466, 184, 878, 46 }, { 64, 481, 9, 9 }, { 78, 476, 88, 18 },
                { 0, 506, 1400, 92 } },
            // Narrower than the lines need: their width goes negative and
            // the text draws nothing rather than overlapping the panel.
            { 400, 200, { 466, 34, -122, 58 }, { 466, 184, -122, 46 }, { 64, 81, 9, 9 }, { 78, 76, 88, 18 },
                { 0, 106, 400, 92 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
            const CanvasLayout layout = canvasLayoutFor(c.width, c.height);
            // These three stand outside the case table because they must be the same at every
            // size.
            EXPECT_EQ(layout.chordPanel, (LayoutRect { 68, 28, 342, 248 }));
            EXPECT_EQ(layout.noteStrip, (LayoutRect { 92, 52, 294, 30 }));
            EXPECT_EQ(layout.staff, (LayoutRect { 120, 98, 268, 166 }));
            EXPECT_EQ(layout.symbol, c.symbol);
            // The text lines share one column, so their widths are taken from the symbol's.
            EXPECT_EQ(layout.nameLine, (LayoutRect { 466, 96, c.symbol.width, 22 }));
            EXPECT_EQ(layout.intervalLine, (LayoutRect { 466, 132, c.symbol.width, 28 }));
            EXPECT_EQ(layout.alternateLine, c.alternateLine);
            EXPECT_EQ(layout.pedalDot, c.pedalDot);
            EXPECT_EQ(layout.sustainLabel, c.sustainLabel);
            EXPECT_EQ(layout.piano, c.piano);
            // The chord panel holds the chips and the staff.
            EXPECT_LE(layout.chordPanel.x, layout.noteStrip.x);
            // Unlike the exact values, these comparisons state the relations that must survive if
            // the numbers are changed on purpose.
            EXPECT_LE(layout.staff.bottom(), layout.chordPanel.bottom());
            EXPECT_LE(layout.chordPanel.right(), layout.symbol.x);
        }
    }

    TEST(CanvasGeometry, TypingPanelKeysSitOnAThirtyEightPointPitch)
    {
        // The upper-row keys of W E T Y U O P sit right of these home-row keys.
        const std::array<int, 7> after { 0, 1, 3, 4, 5, 7, 8 };
        // The surface keeps 12 points free at the left, right and bottom and 20 at the top: 608 −
        // 24 = 584 and 198 − 32 = 166.
        const TypingPanelLayout layout = typingPanelLayoutFor(608, 198, after);
        EXPECT_EQ(layout.surface, (LayoutRect { 12, 20, 584, 166 }));
        EXPECT_EQ(layout.pedalButton, (LayoutRect { 24, 48, 100, 34 }));
        EXPECT_EQ(layout.octaveDown.right() + 8, layout.octaveUp.x);
        EXPECT_EQ(layout.octaveUp.right(), layout.pedalButton.right());
        struct Key {
            std::size_t index;
            LayoutRect white;
        };
        // Keys 0 and 10 are enough to fix the pitch: (526 − 146) / 10 = 38, which is a 35-point
        // key and a gap of 3.
        for (const Key& k : { Key { 0, { 146, 48, 35, 102 } }, Key { 10, { 526, 48, 35, 102 } } }) {
            SCOPED_TRACE(k.index);
            EXPECT_EQ(layout.whiteKeys[k.index], k.white);
            EXPECT_EQ(layout.whiteLabels[k.index], (LayoutRect { k.white.x + 6, 126, 26, 16 }));
        }
        // Each is the left edge of its home-row key plus 26.6: the third follows key 3, at 146 + 3
        // × 38 = 260, and so starts at 286.6. The tolerance is there because such fractions have
        // no exact binary form.
        const double blackLefts[] = { 172.6, 210.6, 286.6, 324.6, 362.6, 438.6, 476.6 };
        for (std::size_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(layout.blackKeys[i].x, blackLefts[i], 1e-9);
            EXPECT_EQ(layout.blackKeys[i].height, 52);
            EXPECT_EQ(layout.blackLabels[i].x, layout.blackKeys[i].x);
            // Each straddles the right edge of the home-row key it follows.
            const LayoutRect& white = layout.whiteKeys[static_cast<std::size_t>(after[i])];
            EXPECT_LT(layout.blackKeys[i].x, white.right());
            EXPECT_GT(layout.blackKeys[i].right(), white.right());
        }
    }

} // namespace
} // namespace orvane

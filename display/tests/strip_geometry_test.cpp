#include "display/strip_geometry.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

    TEST(StripModules, CompactScreensCentreTheThreeModules)
    {
        struct Case {
            double width;
            double left, keyboard, right, margin;
        };
        const Case cases[] = {
            // L = min(300, 0.24 W), R = min(500, max(400, 0.3 W)), C = min(950, max(560, W - L - R)).
            { 1440, 300, 708, 432, 0 }, { 1280, 300, 580, 400, 0 }, { 2000, 300, 950, 500, 125 },
            { 1000, 240, 560, 400, 0 }, // the group is wider than the strip: it starts at 0
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.width);
            const StripModules m = stripModulesForSize(c.width, 100, 360, 760);
            EXPECT_DOUBLE_EQ(m.leftWidth, c.left);
            EXPECT_DOUBLE_EQ(m.keyboardWidth, c.keyboard);
            EXPECT_DOUBLE_EQ(m.rightWidth, c.right);
            EXPECT_DOUBLE_EQ(m.leftX, c.margin);
            EXPECT_DOUBLE_EQ(m.keyboardX, c.margin + c.left);
            EXPECT_DOUBLE_EQ(m.rightX, c.margin + c.left + c.keyboard);
            EXPECT_DOUBLE_EQ(m.keyboardScale, c.keyboard / 950);
            EXPECT_DOUBLE_EQ(m.contentScale, std::min(1.0, std::max(0.62, c.right / 560)));
            EXPECT_FALSE(m.handlesVisible);
            // Compact screens neither use nor change the stored widths.
            EXPECT_DOUBLE_EQ(m.storedLeftWidth, 360);
            EXPECT_DOUBLE_EQ(m.storedRightWidth, 760);
        }
    }

    TEST(StripModules, WideScreensKeepTheKeyboardFullAndClampTheOuterModules)
    {
        const StripModules m = stripModulesForSize(2560, 100, 360, 760);
        EXPECT_DOUBLE_EQ(m.keyboardX, 805);
        EXPECT_DOUBLE_EQ(m.keyboardWidth, 950);
        EXPECT_DOUBLE_EQ(m.leftWidth, 360);
        EXPECT_DOUBLE_EQ(m.leftX, 445);
        EXPECT_DOUBLE_EQ(m.rightX, 1755);
        EXPECT_DOUBLE_EQ(m.rightWidth, 760);
        EXPECT_DOUBLE_EQ(m.keyboardScale, 1);
        EXPECT_DOUBLE_EQ(m.contentScale, 1);
        EXPECT_TRUE(m.handlesVisible);
        EXPECT_EQ(m.leftHandle, (LayoutRect { 440, 0, 10, 100 }));
        EXPECT_EQ(m.rightHandle, (LayoutRect { 2510, 0, 10, 100 }));

        // Stored widths beyond the room are cut back and kept that way.
        const StripModules wide = stripModulesForSize(2560, 100, 2000, 100);
        EXPECT_DOUBLE_EQ(wide.storedLeftWidth, 805);
        EXPECT_DOUBLE_EQ(wide.leftX, 0);
        EXPECT_DOUBLE_EQ(wide.storedRightWidth, 760);
    }

    TEST(StripModules, TallStripsCentreTheContentAndNarrowModulesShrinkTheControls)
    {
        EXPECT_DOUBLE_EQ(stripModulesForSize(1440, 180, 360, 760).verticalOffset, 40);
        EXPECT_DOUBLE_EQ(stripModulesForSize(1440, 96, 360, 760).verticalOffset, 0);
        EXPECT_DOUBLE_EQ(stripModulesForSize(1440, 100, 360, 760).leftScale, 1);
        EXPECT_DOUBLE_EQ(stripModulesForSize(1000, 100, 360, 760).leftScale, 0.86);
    }

    TEST(StripModules, HandleDragsMeasureFromMouseDownAndStayInRange)
    {
        // 2560 wide: margin 805.
        EXPECT_DOUBLE_EQ(resizedLeftModuleWidth(2560, 360, -100), 460);
        EXPECT_DOUBLE_EQ(resizedLeftModuleWidth(2560, 360, -1000), 805);
        EXPECT_DOUBLE_EQ(resizedLeftModuleWidth(2560, 360, 50), 360);
        EXPECT_DOUBLE_EQ(resizedLeftModuleWidth(2560, 460, 0), 460); // out 50 and back 50
        EXPECT_DOUBLE_EQ(resizedRightModuleWidth(2560, 760, 40), 800);
        EXPECT_DOUBLE_EQ(resizedRightModuleWidth(2560, 760, 5000), 805);
        EXPECT_DOUBLE_EQ(resizedRightModuleWidth(2560, 760, -40), 760);
    }

    TEST(StripLayout, UnsetValuesCentreAFullSizeKeyboardModule)
    {
        const StripLayout l = stripLayoutFor(1440, 100, {});
        EXPECT_DOUBLE_EQ(l.keyboardScale, 1);
        EXPECT_DOUBLE_EQ(l.keyboardX, 245);
        EXPECT_DOUBLE_EQ(l.keyboardRight, 1195);
        EXPECT_TRUE(l.fullSize);
        EXPECT_DOUBLE_EQ(l.rightWidth, 245); // what is left of the view
        EXPECT_EQ(l.piano, (LayoutRect { 275, 4, 920, 92 }));
        EXPECT_DOUBLE_EQ(l.textX, 1211);
        EXPECT_DOUBLE_EQ(l.staffPanelWidth, 150);

        // A strip narrower than the module puts it at 0.
        EXPECT_DOUBLE_EQ(stripLayoutFor(900, 100, {}).keyboardX, 0);
        EXPECT_DOUBLE_EQ(stripLayoutFor(900, 100, {}).rightWidth, 0);
    }

    TEST(StripLayout, HalfScaleKeyboardKeepsItsMinimumSizes)
    {
        const StripLayout l = stripLayoutFor(1440, 100, { 100, 0.5, 1, 760 });
        EXPECT_DOUBLE_EQ(l.keyboardWidth, 475);
        EXPECT_EQ(l.piano, (LayoutRect { 115, 27, 460, 46 }));
        EXPECT_EQ(l.pedalDot, (LayoutRect { 100 + 5, 27, 5, 5 }));
        EXPECT_DOUBLE_EQ(l.pedalLetterFontSize, 7);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(
                l.pedalLetters[static_cast<std::size_t>(i)], (LayoutRect { 100, 27 + 8 + 8.0 * i, 15, 10 }));
        }
    }

    TEST(StripLayout, ReducedContentShrinksTheChordModule)
    {
        // The 1440 strip: content scale 432 / 560.
        const StripModules modules = stripModulesForSize(1440, 100, 360, 760);
        const StripLayout l = stripLayoutFor(1440, 100, stripCanvasValuesFor(modules));
        EXPECT_FALSE(l.fullSize);
        EXPECT_DOUBLE_EQ(l.keyboardRight, 1008);
        EXPECT_DOUBLE_EQ(l.rightWidth, 432);
        EXPECT_DOUBLE_EQ(l.textX, 1016);
        EXPECT_DOUBLE_EQ(l.staffPanelWidth, 99.36);
        EXPECT_DOUBLE_EQ(l.sizes.symbolFontSize, 21);
        EXPECT_DOUBLE_EQ(l.sizes.nameFontSize, 7.5);

        const StripSymbolBox box = stripSymbolBoxFor(l, 60);
        EXPECT_DOUBLE_EQ(box.width, 0.34 * 432);
        EXPECT_DOUBLE_EQ(box.fontSize, 21);
        const StripChordColumns c = stripChordColumnsFor(l, box.width, 100);
        EXPECT_DOUBLE_EQ(c.staffPanel.x, 1016 + 0.34 * 432 + 5);
        EXPECT_DOUBLE_EQ(c.noteStrip.x, c.staffPanel.right() + 6);
        EXPECT_DOUBLE_EQ(c.noteStrip.width, 1008 + 432 - c.noteStrip.x - 6);
        EXPECT_EQ(c.staff, (LayoutRect { c.staffPanel.x + 8, 4, 99.36 - 16, 92 }));
        EXPECT_DOUBLE_EQ(c.alternateLine.y, 80);
    }

    TEST(StripLayout, SymbolBoxFollowsTheSymbolWithinItsLimits)
    {
        const StripLayout full = stripLayoutFor(2560, 100, { 805, 1, 1, 760 });
        EXPECT_DOUBLE_EQ(stripSymbolBoxFor(full, 10).width, 210);
        EXPECT_DOUBLE_EQ(stripSymbolBoxFor(full, 250.2).width, 275);
        EXPECT_DOUBLE_EQ(stripSymbolBoxFor(full, 900).width, 300);
        EXPECT_DOUBLE_EQ(stripSymbolBoxFor(full, 900).fontSize, 27);

        const StripLayout reduced = stripLayoutFor(1440, 100, { 300, 708.0 / 950, 0.7, 432 });
        const double box = 0.34 * 432;
        const StripSymbolBox shrunk = stripSymbolBoxFor(reduced, 180);
        EXPECT_DOUBLE_EQ(shrunk.fontSize, (box - 8) * 21 / 200);
        // Never below 12.5 points however long the symbol.
        EXPECT_DOUBLE_EQ(stripSymbolBoxFor(reduced, 2000).fontSize, 12.5);

        // An 800-point strip shows 48 points of its chord module: the box
        // stays inside them, as narrow as 36 points at the least.
        const StripModules narrow = stripModulesForSize(800, 100, 300, 760);
        const StripLayout cut = stripLayoutFor(800, 100, stripCanvasValuesFor(narrow));
        EXPECT_DOUBLE_EQ(cut.rightWidth, 48);
        EXPECT_DOUBLE_EQ(stripSymbolBoxFor(cut, 400).width, 48 - cut.sizes.textGap - 4);
        EXPECT_DOUBLE_EQ(stripSymbolBoxFor(cut, 400).fontSize, 12.5);
        const StripLayout sliver
            = stripLayoutFor(720, 100, stripCanvasValuesFor(stripModulesForSize(720, 100, 300, 760)));
        EXPECT_DOUBLE_EQ(stripSymbolBoxFor(sliver, 400).width, kStripNarrowestSymbolBox);
    }

    TEST(StripLayout, LowStripsHaveSquareStaffPanels)
    {
        EXPECT_DOUBLE_EQ(stripLayoutFor(1440, 108, {}).staffPanelRadius, 0);
        EXPECT_DOUBLE_EQ(stripLayoutFor(1440, 109, {}).staffPanelRadius, 8);
    }

    TEST(StripLayout, LinesKeepTheirMinimumWidthPastTheViewEdge)
    {
        const StripLayout l = stripLayoutFor(1200, 100, { 100, 1, 1, 760 });
        ASSERT_DOUBLE_EQ(l.rightWidth, 150);
        const StripChordColumns c = stripChordColumnsFor(l, 210, 100);
        EXPECT_DOUBLE_EQ(c.noteStrip.width, 220);
    }

} // namespace
} // namespace orvane

namespace orvane {
namespace {

    // At 200 % a 1920 x 200 strip is laid out as a 960 x 100 one, and its
    // modules stand twice as wide; the controls keep their size, centred.
    TEST(StripGeometry, ModulesScaledByTheZoom)
    {
        const StripModules logical = stripModulesForSize(960, 100, 360, 760);
        const StripModules shown = stripModulesScaled(logical, 2, 200);
        EXPECT_EQ(shown.leftX, 2 * logical.leftX);
        EXPECT_EQ(shown.leftWidth, 2 * logical.leftWidth);
        EXPECT_EQ(shown.keyboardX, 2 * logical.keyboardX);
        EXPECT_EQ(shown.rightX, 2 * logical.rightX);
        EXPECT_EQ(shown.rightWidth, 2 * logical.rightWidth);
        EXPECT_EQ(shown.keyboardScale, logical.keyboardScale);
        EXPECT_EQ(shown.verticalOffset, 50);
        EXPECT_EQ(shown.leftScale, 1);
        EXPECT_EQ(shown.rightHandle, (LayoutRect { shown.rightX + shown.rightWidth - 5, 0, 10, 200 }));
        // At 100 % nothing moves.
        const StripModules same = stripModulesScaled(stripModulesForSize(1440, 100, 360, 760), 1, 100);
        EXPECT_EQ(same.rightX, 1008);
        EXPECT_EQ(same.leftScale, 1);
    }

} // namespace
} // namespace orvane

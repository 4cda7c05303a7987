/*
 * Checks the numbering of the white keys and the rectangles built on it, at both ends of the
 * keyboard, around middle C and just outside the range. A last case covers a keyboard so narrow
 * that the minimum black key width applies.
 */
#include "display/piano_geometry.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

    TEST(PianoGeometry, WhiteKeyIndexCoversTheEightyEightKeys)
    {
        EXPECT_EQ(WhiteKeyIndexForNote(21), 0);
        EXPECT_EQ(WhiteKeyIndexForNote(22), 0); // A#0 lies after A0
        // A0, B0 and C1 count 0, 1 and 2; the black key between the first two is passed over.
        EXPECT_EQ(WhiteKeyIndexForNote(24), 2);
        EXPECT_EQ(WhiteKeyIndexForNote(60), 23);
        EXPECT_EQ(WhiteKeyIndexForNote(108), 51);
        EXPECT_FALSE(WhiteKeyIndexForNote(20));
        EXPECT_FALSE(WhiteKeyIndexForNote(109));
        EXPECT_FALSE(WhiteKeyIndexForNote(-1));
    }

    TEST(PianoGeometry, KeyRectangles)
    {
        const LayoutRect keyboard { 0, 344, 920, 92 };
        const double w = 920.0 / 52;
        struct Case {
            int midi;
            LayoutRect expected;
        };
        const Case cases[] = {
            { 21, { 0, 344, w, 92 } },
            { 60, { 23 * w, 344, w, 92 } },
            { 108, { 51 * w, 344, w, 92 } },
            { 61, { 24 * w - 0.29 * w, 344, 0.58 * w, 0.67 * 92 } },
            { 22, { w - 0.29 * w, 344, 0.58 * w, 0.67 * 92 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.midi);
            const auto rect = pianoKeyRect(c.midi, keyboard);
            // Ends the test here, since the lines below dereference the optional.
            ASSERT_TRUE(rect);
            EXPECT_NEAR(rect->x, c.expected.x, 1e-9);
            EXPECT_DOUBLE_EQ(rect->y, c.expected.y);
            EXPECT_NEAR(rect->width, c.expected.width, 1e-9);
            EXPECT_DOUBLE_EQ(rect->height, c.expected.height);
        }
        EXPECT_FALSE(pianoKeyRect(20, keyboard));
        EXPECT_FALSE(pianoKeyRect(109, keyboard));
    }

    TEST(PianoGeometry, NarrowKeyboardsKeepBlackKeysSevenPointsWide)
    {
        // A white key is 300 / 52, about 5.8, so 0.58 of it falls well under 7. The origin of 10
        // shows that the keyboard's own x is added.
        const LayoutRect narrow { 10, 0, 300, 40 };
        const auto black = pianoKeyRect(61, narrow);
        ASSERT_TRUE(black);
        EXPECT_DOUBLE_EQ(black->width, 7);
        EXPECT_DOUBLE_EQ(black->x, 10 + 24 * 300.0 / 52 - 3.5);
    }

} // namespace
} // namespace orvane

#include "display/zoom_steps.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

    TEST(ZoomSteps, StepUpAndDownThroughTheStepsAndStayAtTheEnds)
    {
        int percent = 100;
        for (const int step : { 125, 150, 175, 200, 250, 300, 300 }) {
            percent = zoomedBy(percent, 1);
            EXPECT_EQ(percent, step);
        }
        for (const int step : { 250, 200, 175, 150, 125, 100, 100 }) {
            percent = zoomedBy(percent, -1);
            EXPECT_EQ(percent, step);
        }
        // From between two steps, to the neighbour in that direction.
        EXPECT_EQ(zoomedBy(160, 1), 175);
        EXPECT_EQ(zoomedBy(160, -1), 150);
    }

    TEST(ZoomSteps, AStoredValueIsAStepOrActualSize)
    {
        for (const int step : kZoomSteps)
            EXPECT_EQ(zoomStepOf(step), step);
        for (const long long other : { 0LL, -100LL, 99LL, 101LL, 400LL, 1LL << 40 })
            EXPECT_EQ(zoomStepOf(other), 100) << other;
    }

} // namespace
} // namespace orvane

/*
 * Checks LiveValues' steppers and switches: brightness moves in fixed steps and refuses a step
 * that would leave its range, zoom stays between 0 and 8, child mode forces zoom 6 and switching
 * it off goes back to 0, and the colour and edge cycles wrap to 0.
 */
#include "live/LiveValues.h"

#include <gtest/gtest.h>

namespace {

TEST(LiveValues, BrightnessStepsStopInsideOneTo511) {
    LiveValues v;
    for (int i = 0; i < 10; ++i) {
        v.StepBrightness(-1);
    }
    EXPECT_EQ(v.brightness, 6);
    v.StepBrightness(-1);
    EXPECT_EQ(v.brightness, 6);  // 6 - 25 would not stay above 0

    LiveValues up;
    for (int i = 0; i < 12; ++i) {
        up.StepBrightness(+1);
    }
    // With steps of 25 the walk up stops at 506, since the next step to 531 would pass 511.
    EXPECT_EQ(up.brightness, 506);
}

TEST(LiveValues, ZoomStaysBetweenZeroAndEight) {
    LiveValues v;
    v.StepZoom(-1);
    EXPECT_EQ(v.zoomStep, 0);
    for (int i = 0; i < 12; ++i) {
        v.StepZoom(+1);
    }
    EXPECT_EQ(v.zoomStep, 8);
    // A zero step changes nothing, even at the top.
    v.StepZoom(0);
    EXPECT_EQ(v.zoomStep, 8);
}

TEST(LiveValues, ChildModeSetsZoomSixEvenAfterZooming) {
    LiveValues v;
    v.StepZoom(+1);
    v.ToggleChildMode();
    EXPECT_EQ(v.childMode, 1);
    EXPECT_EQ(v.zoomStep, 6);
    v.StepZoom(+1);
    v.ToggleChildMode();
    EXPECT_EQ(v.childMode, 0);
    // Leaving child mode returns zoom to 0, not to the zoom before it.
    EXPECT_EQ(v.zoomStep, 0);
}

TEST(LiveValues, CyclesWrapAround) {
    LiveValues v;
    const int colours[] = {1, 2, 0, 1};
    for (int expected : colours) {
        v.CycleColourMode();
        EXPECT_EQ(v.colourMode, expected);
    }
    const int edges[] = {1, 2, 3, 0};
    for (int expected : edges) {
        v.CycleEdgeLevel();
        EXPECT_EQ(v.edgeLevel, expected);
    }
}

}  // namespace

// The plain geometry of the viewer: the picture's letterbox and the progress bar.

#include <gtest/gtest.h>

#include "viewer/FitRect.h"
#include "viewer/ProgressBar.h"

namespace {

TEST(FitRect, KeepsProportionsCentred) {
    const struct {
        int pw, ph, cw, ch;
        QRect fit;
    } cases[] = {
        {1280, 720, 1680, 1080, {0, 67, 1680, 945}},    // bands of 67 above and 68 below
        {640, 480, 1680, 1080, {120, 0, 1440, 1080}},   // 4:3
        {2560, 1080, 1680, 1080, {0, 186, 1680, 708}},  // 21:9
        {1680, 1080, 1680, 1080, {0, 0, 1680, 1080}},   // the same proportions
        {0, 480, 1680, 1080, {0, 0, 1680, 1080}},       // no picture: the whole area
        {640, -1, 800, 600, {0, 0, 800, 600}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitRect(c.pw, c.ph, QRect(0, 0, c.cw, c.ch)), c.fit) << c.pw << "x" << c.ph;
    }
}

TEST(ProgressBar, KnobMovesWithTheSecondsPlayed) {
    const struct {
        int clientWidth, seconds, length;
        int barLeft, barWidth, knobLeft;
    } cases[] = {
        {1650, 0, 10, 25, 1600, 25},    {1650, 5, 10, 25, 1600, 815},
        {1650, 10, 10, 25, 1600, 1605}, {1650, 30, 10, 25, 1600, 1605},
        {1650, 1, 0, 25, 1600, 1605},   {100, 0, 10, 0, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clientWidth << " " << c.seconds << "/" << c.length);
        const ProgressBarPlace place =
            PlaceProgressBar(QSize(c.clientWidth, 1080), c.seconds, c.length);
        EXPECT_EQ(place.bar, QRect(c.barLeft, 1040, c.barWidth, 20));
        EXPECT_EQ(place.track, QRect(c.barLeft, 1045, c.barWidth, 10));
        EXPECT_EQ(place.knob, QRect(c.knobLeft, 1045, 20, 10));
    }
    EXPECT_TRUE(PlaceProgressBar(QSize(99, 1080), 0, 10).bar.isEmpty());
}

}  // namespace

// A press on the bar goes to the clip point under the knob's centre, the ends
// clamped: the knob's travel is the bar less one knob.
TEST(ProgressBar, PressGoesToThePointUnderTheKnobsCentre) {
    const struct {
        int clientWidth, length, x, milliseconds;
    } cases[] = {
        {1650, 10, 1220, 7500},  {1650, 10, 825, 5000},   {1650, 10, 35, 0},     {1650, 10, 0, 0},
        {1650, 10, 1615, 10000}, {1650, 10, 1649, 10000}, {1650, 0, 1615, 1000}, {99, 10, 50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clientWidth << " " << c.length << "s x=" << c.x);
        EXPECT_EQ(ProgressBarMilliseconds(QSize(c.clientWidth, 1080), c.length, c.x),
                  c.milliseconds);
    }
}

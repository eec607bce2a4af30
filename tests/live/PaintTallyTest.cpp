#include "live/PaintTally.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

// Repaints of the same picture (a notice blinking, the clock) and paints with
// no picture are not new pictures; a report falls due every five seconds.
TEST(PaintTally, CountsNewPicturesOnlyAndReportsEveryFiveSeconds) {
    const PaintTally::Clock::time_point t0{};
    PaintTally tally;
    tally.Restart(t0);
    EXPECT_FALSE(tally.Painted(0, t0 + milliseconds(10)));
    EXPECT_FALSE(tally.Painted(7, t0 + milliseconds(20)));
    EXPECT_FALSE(tally.Painted(7, t0 + milliseconds(30)));
    EXPECT_FALSE(tally.Painted(8, t0 + milliseconds(40)));
    EXPECT_FALSE(tally.Painted(7, t0 + milliseconds(4999)));
    EXPECT_EQ(tally.Pictures(), 3);

    EXPECT_TRUE(tally.Painted(9, t0 + milliseconds(5000)));
    EXPECT_EQ(tally.Pictures(), 4);
    EXPECT_DOUBLE_EQ(tally.Seconds(t0 + milliseconds(5000)), 5.0);
    EXPECT_FALSE(tally.Painted(9, t0 + milliseconds(9999)));
    EXPECT_TRUE(tally.Painted(9, t0 + milliseconds(10000)));

    // A new live run counts from nothing, even the picture shown last.
    tally.Restart(t0 + milliseconds(20000));
    EXPECT_FALSE(tally.Painted(9, t0 + milliseconds(20001)));
    EXPECT_EQ(tally.Pictures(), 1);
}

}  // namespace

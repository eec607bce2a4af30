/*
 * Checks the info window's clock: FormatClockLines splits a time into a date line and a time line,
 * and CInfoShow's clock runs only between ShowWithClock and HideClock.
 */
#include "app/InfoShow.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>

namespace {

TEST(InfoShow, FormatsLocalDateAboveTime) {
    // With TZ set to UTC, local time equals the timegm value on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    std::tm when{};
    when.tm_year = 119;  // 2019
    when.tm_mon = 1;     // February
    when.tm_mday = 1;
    when.tm_hour = 8;
    when.tm_min = 5;
    when.tm_sec = 3;
    const auto lines = FormatClockLines(timegm(&when));
    EXPECT_EQ(lines[0], "2019/02/01");
    EXPECT_EQ(lines[1], "08:05:03");
}

TEST(InfoShow, ClockRunsOnlyWhileShownAndStartsWithEmptyLines) {
    QWidget parent;
    parent.resize(1920, 1080);
    CInfoShow info(&parent);
    EXPECT_FALSE(info.ClockRunning());

    info.ShowWithClock(parent.rect());
    EXPECT_TRUE(info.ClockRunning());
    // 180 x 80, 20 pixels in from the right edge (1920 - 180 - 20 = 1720) and 30 down.
    EXPECT_EQ(info.geometry(), QRect(1720, 30, 180, 80));
    EXPECT_TRUE(info.Line(0).isEmpty());  // filled at the first tick

    info.HideClock();
    EXPECT_FALSE(info.ClockRunning());
    EXPECT_TRUE(info.isHidden());
    info.ShowWithClock(parent.rect());
    EXPECT_TRUE(info.ClockRunning());
}

}  // namespace

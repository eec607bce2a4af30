// The control strip's button places on three screens.

#include "camera/CtrlLayout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    QSize screen;
    int stripHeight;
    QRect home, zoomIn, snapshot, mode;
};

// The main window fills the screen; the strip is as high as its client area.
const LayoutCase kCases[] = {
    // The column is the resource's 874 px: gap 29, buttons 80 high, 220 / 100 wide.
    {{1920, 1080},
     1080,
     {10, 50, 220, 80},
     {120, 159, 100, 80},
     {120, 377, 100, 80},
     {10, 595, 220, 80}},
    // The same column on a narrower screen: the buttons are narrower.
    {{1280, 800}, 800, {10, 50, 140, 80}, {80, 159, 60, 80}, {80, 377, 60, 80}, {10, 595, 140, 80}},
    // 874 px would put the mode row at 595 to 675, below the strip: the column
    // becomes the strip's 600 px (gap 20, buttons 50 high).
    {{1024, 600}, 600, {10, 50, 108, 50}, {64, 120, 44, 50}, {64, 260, 44, 50}, {10, 400, 108, 50}},
};

TEST(CtrlLayout, ButtonPlacesOnThreeScreens) {
    EXPECT_EQ(CtrlResourceHeight(), 874);
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        const CtrlLayout layout = ComputeCtrlLayout(c.screen, CtrlResourceHeight(), c.stripHeight);
        EXPECT_EQ(layout.home, c.home);
        EXPECT_EQ(layout.zoomIn, c.zoomIn);
        EXPECT_EQ(layout.snapshot, c.snapshot);
        EXPECT_EQ(layout.mode, c.mode);
        // The nine visible buttons lie inside the strip and do not overlap.
        const QRect strip(0, 0, c.screen.width() / 8, c.stripHeight);
        const QRect visible[] = {layout.home,           layout.zoomOut,      layout.zoomIn,
                                 layout.brightnessDown, layout.brightnessUp, layout.record,
                                 layout.snapshot,       layout.playback,     layout.mode};
        for (std::size_t i = 0; i < std::size(visible); ++i) {
            EXPECT_TRUE(strip.contains(visible[i])) << i;
            for (std::size_t j = i + 1; j < std::size(visible); ++j) {
                EXPECT_FALSE(visible[i].intersects(visible[j])) << i << " " << j;
            }
        }
        EXPECT_EQ(layout.logo, QRect(0, 10, 240, 80));
        EXPECT_EQ(layout.edge, QRect(140, 50, 100, 80));
    }
}

// A window not yet placed (height 0) keeps the resource geometry.
TEST(CtrlLayout, UnplacedStripKeepsTheResourceColumn) {
    const CtrlLayout layout = ComputeCtrlLayout({1024, 600}, CtrlResourceHeight(), 0);
    EXPECT_EQ(layout.mode, QRect(10, 595, 108, 80));
}

}  // namespace

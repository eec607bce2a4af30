/*
 * Checks the pure layout arithmetic of the live window: ComputeVideoRects is driven through a
 * table of client areas, aspect choices, dual modes and picture sizes, comparing both returned
 * rectangles, and SnapshotSize is checked for which picture sizes are enlarged.
 */
#include "live/VideoLayout.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print a PixelRect as its corners when an EXPECT_EQ on rectangles fails.
std::ostream& operator<<(std::ostream& os, const PixelRect& r) {
    return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

const PixelRect kFullHd{0, 0, 1920, 1080};

// One row of the table: ratio and dual are the codes passed to ComputeVideoRects, pw × ph the
// picture size, and second stays empty when the layout has no second picture.
struct LayoutCase {
    const char* name;
    PixelRect client;
    int ratio;
    int dual;
    int pw, ph;
    PixelRect main;
    PixelRect second;
};

// A 1280 × 960 picture in 1920 × 1080 gives the area 1440 × 1080 at x = 240 for its own
// aspect and for 4:3, the whole client for 16:9; the dual layouts split that area.
const LayoutCase kCases[] = {
    {"own aspect", kFullHd, 0, 0, 1280, 960, {240, 0, 1680, 1080}, {}},
    {"16:9 fills", kFullHd, 1, 0, 1280, 960, {0, 0, 1920, 1080}, {}},
    {"4:3", kFullHd, 2, 0, 1280, 960, {240, 0, 1680, 1080}, {}},
    {"unknown ratio is own aspect", kFullHd, 7, 0, 1280, 960, {240, 0, 1680, 1080}, {}},
    {"dual 2 live left", kFullHd, 0, 2, 1280, 960, {240, 270, 960, 810}, {960, 270, 1680, 810}},
    {"dual 3 live right", kFullHd, 0, 3, 1280, 960, {960, 270, 1680, 810}, {240, 270, 960, 810}},
    {"dual 4 stored inset",
     kFullHd,
     0,
     4,
     1280,
     960,
     {240, 0, 1680, 1080},
     {1392, 864, 1680, 1080}},
    {"dual 5 live inset", kFullHd, 0, 5, 1280, 960, {1392, 864, 1680, 1080}, {240, 0, 1680, 1080}},
    {"dual 1 is single", kFullHd, 0, 1, 1280, 960, {240, 0, 1680, 1080}, {}},
    {"dual 4 on 16:9", kFullHd, 1, 4, 1280, 960, {0, 0, 1920, 1080}, {1536, 864, 1920, 1080}},
    {"narrow client fills width", {0, 0, 800, 1000}, 0, 0, 1280, 720, {0, 275, 800, 725}, {}},
    {"16:9 in a tall client", {0, 0, 1600, 1200}, 1, 0, 640, 480, {0, 150, 1600, 1050}, {}},
    {"no picture size", kFullHd, 0, 0, 0, 0, {0, 0, 1920, 1080}, {}},
    {"stored inset of 1600 x 900 area",
     {0, 0, 1600, 900},
     1,
     4,
     1280,
     720,
     {0, 0, 1600, 900},
     {1280, 720, 1600, 900}},
};

TEST(ComputeVideoRects, LayoutTable) {
    for (const LayoutCase& c : kCases) {
        const VideoRects r = ComputeVideoRects(c.client, c.ratio, c.dual, c.pw, c.ph);
        // The case name is streamed so a failing row can be identified.
        EXPECT_EQ(r.main, c.main) << c.name;
        EXPECT_EQ(r.second, c.second) << c.name;
    }
}

// Worked example: the 16:9 area fills the 1600 × 900 client, and a fifth of it gives 1600 / 5 =
// 320 by 900 / 5 = 180.
TEST(ComputeVideoRects, StoredInsetIsAFifthOfTheArea) {
    const VideoRects r = ComputeVideoRects({0, 0, 1600, 900}, 1, 4, 1280, 720);
    EXPECT_EQ(r.second.Width(), 320);
    EXPECT_EQ(r.second.Height(), 180);
}

TEST(SnapshotSize, OnlyTwelveEightyBySevenTwentyIsEnlarged) {
    EXPECT_EQ(SnapshotSize(1280, 720), (PictureSize{2960, 1680}));
    EXPECT_EQ(SnapshotSize(640, 480), (PictureSize{640, 480}));
    EXPECT_EQ(SnapshotSize(1280, 960), (PictureSize{1280, 960}));
    // The portrait 720 × 1280 shows the match is on width and height in that order, not on the
    // pair in any order.
    EXPECT_EQ(SnapshotSize(720, 1280), (PictureSize{720, 1280}));
}

}  // namespace

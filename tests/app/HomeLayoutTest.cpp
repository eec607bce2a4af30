#include "app/HomeLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(HomeLayout, FullHdTilesAndLabels) {
    const HomeLayout l = ComputeHomeLayout(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(l.labelPoints, 16);
    for (int i = 0; i < kHomeTileCount; ++i) {
        const HomeTile& t = l.tiles[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.tile, QRect(432 + i * 288, 394, 192, 192)) << i;
        EXPECT_EQ(t.label, QRect(t.tile.x() - 25, 394 + 192 + 16, 242, 80)) << i;
    }
    // The patient's line spans the labels, 32 pixels below them.
    EXPECT_EQ(l.patient, QRect(407, 394 + 192 + 128, 1106, 48));
}

TEST(HomeLayout, NarrowClientKeepsHundredPixelTiles) {
    const HomeLayout l = ComputeHomeLayout(QRect(0, 0, 800, 600));
    EXPECT_EQ(l.tiles[0].tile, QRect(125, 200, 100, 100));
    EXPECT_EQ(l.tiles[1].tile.left() - l.tiles[0].tile.right() - 1, 50);
    EXPECT_EQ(l.labelPoints, 8);
}

}  // namespace

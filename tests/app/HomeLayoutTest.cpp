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

// The home screen's keys: the arrows move the frame round the four tiles
// (from none to an end), Enter opens the framed tile, 1 to 4 a tile directly.
TEST(HomeKey, ArrowsMoveEnterAndDigitsOpen) {
    const struct {
        int key, focus;
        HomeKeyResult result;
    } cases[] = {
        {Qt::Key_Right, -1, {0, -1, true}}, {Qt::Key_Right, 2, {3, -1, true}},
        {Qt::Key_Right, 3, {0, -1, true}},  {Qt::Key_Left, -1, {3, -1, true}},
        {Qt::Key_Left, 0, {3, -1, true}},   {Qt::Key_Return, 2, {2, 2, true}},
        {Qt::Key_Enter, 1, {1, 1, true}},   {Qt::Key_Return, -1, {-1, -1, true}},
        {Qt::Key_1, -1, {-1, 0, true}},     {Qt::Key_4, 1, {1, 3, true}},
        {Qt::Key_5, 1, {1, -1, false}},     {Qt::Key_Up, 1, {1, -1, false}},
    };
    for (const auto& c : cases) {
        const HomeKeyResult r = HomeKey(c.key, c.focus);
        EXPECT_EQ(r.focus, c.result.focus) << c.key << " " << c.focus;
        EXPECT_EQ(r.open, c.result.open) << c.key << " " << c.focus;
        EXPECT_EQ(r.used, c.result.used) << c.key << " " << c.focus;
    }
}

}  // namespace

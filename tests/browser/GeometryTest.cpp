// The plain geometry of the browser: the thumbnail's placement and the
// browser panel's layout.

#include <gtest/gtest.h>

#include "browser/PlayPanelLayout.h"
#include "browser/ThumbMaker.h"

namespace {

TEST(PlaceThumb, ScalesTo117RowsAndCentres) {
    const struct {
        int width, height;
        ThumbPlacement place;
    } cases[] = {
        {1280, 960, {26, 156}},    // 4:3: transparent bands at both sides
        {1280, 720, {0, 208}},     // 16:9 fills the thumbnail
        {2560, 1080, {-35, 277}},  // 21:9 is cut at both sides (-34.5 rounds down)
        {2960, 1680, {1, 206}},   {100, 50, {-13, 234}}, {0, 10, {0, 0}},
    };
    for (const auto& c : cases) {
        const ThumbPlacement place = PlaceThumb(c.width, c.height);
        EXPECT_EQ(place.x, c.place.x) << c.width << "x" << c.height;
        EXPECT_EQ(place.width, c.place.width) << c.width << "x" << c.height;
    }
}

// From 240 pixels up the layout is the same at every width; below, the
// buttons and gaps shrink so that both button columns stay inside the strip.
TEST(PlayPanelLayout, ButtonsFitTheStrip) {
    const QSize button(90, 72);
    const QSize arrow(140, 56);
    const PlayPanelLayout full = LayOutPlayPanel(QSize(240, 1080), button, arrow);
    EXPECT_EQ(full.choose, QRect(20, 968, 90, 72));
    EXPECT_EQ(full.back, QRect(150, 968, 90, 72));
    EXPECT_EQ(full.edit, QRect(20, 876, 90, 72));
    EXPECT_EQ(full.del, QRect(150, 876, 90, 72));
    EXPECT_EQ(full.down, QRect(50, 800, 140, 56));
    EXPECT_EQ(full.up, QRect(50, 20, 140, 56));
    EXPECT_EQ(full.column, QRect(20, 86, 200, 704));
    EXPECT_EQ(full.column.bottom() + 11, full.down.top()) << "10 pixels above the down arrow";

    const PlayPanelLayout wide = LayOutPlayPanel(QSize(320, 1080), button, arrow);
    EXPECT_EQ(wide.back, full.back);
    EXPECT_EQ(wide.up, QRect(90, 20, 140, 56));

    for (const int width : {160, 170, 200, 239}) {
        SCOPED_TRACE(width);
        const PlayPanelLayout narrow = LayOutPlayPanel(QSize(width, 800), button, arrow);
        const QRect strip(0, 0, width, 800);
        for (const QRect& r :
             {narrow.up, narrow.down, narrow.del, narrow.edit, narrow.choose, narrow.back}) {
            EXPECT_TRUE(strip.contains(r)) << r.x() << "," << r.y() << " " << r.width();
        }
        EXPECT_FALSE(narrow.choose.intersects(narrow.back));
        EXPECT_FALSE(narrow.edit.intersects(narrow.del));
        EXPECT_FALSE(narrow.down.intersects(narrow.del) || narrow.down.intersects(narrow.edit));
        EXPECT_LT(narrow.column.bottom(), narrow.down.top());
        EXPECT_GT(narrow.column.top(), narrow.up.bottom());
    }
    const PlayPanelLayout strip160 = LayOutPlayPanel(QSize(160, 800), button, arrow);
    EXPECT_EQ(strip160.choose, QRect(13, 726, 60, 48));
    EXPECT_EQ(strip160.back, QRect(100, 726, 60, 48));
}

}  // namespace

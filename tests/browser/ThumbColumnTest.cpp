// The thumbnail column's model and the thumbnail cache, without windows.

#include <gtest/gtest.h>

#include "browser/ThumbCache.h"
#include "browser/ThumbColumn.h"

namespace {

// A column as wide as a full-size thumbnail.
ThumbColumn Column(int height, int count, int width = ThumbColumn::kThumbWidth) {
    ThumbColumn column;
    column.SetClientSize(QSize(width, height));
    std::vector<MediaFile> files(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        files[static_cast<size_t>(i)].path = "/p/default/VX" + std::to_string(i) + ".jpg";
    }
    column.SetItems(std::move(files));
    return column;
}

// Steps: D scroll down, U scroll up, R renumber, C clear.
TEST(ThumbColumn, FirstShownRow) {
    const struct {
        const char* what;
        int height, count;
        const char* steps;
        int top;
    } cases[] = {
        {"500 high shows 4 rows; with 10 items down stops at 7", 500, 10, "DDDDDDDDDD", 7},
        {"a renumbering then moves it to 6 (500 / 117 = 4)", 500, 10, "DDDDDDDDDDR", 6},
        {"560 high with 4 items: down does nothing", 560, 4, "D", 0},
        {"up stops at row 0", 500, 10, "DDUUUU", 0},
        {"all fit: renumbering shows from the first", 1200, 8, "R", 0},
        {"a single item never scrolls", 500, 1, "DDD", 0},
        {"cleared: no first row", 500, 10, "DDC", -1},
        {"empty: no first row", 500, 0, "DUR", -1},
    };
    for (const auto& c : cases) {
        ThumbColumn column = Column(c.height, c.count);
        for (const char* step = c.steps; *step != '\0'; ++step) {
            switch (*step) {
                case 'D':
                    column.ScrollDown();
                    break;
                case 'U':
                    column.ScrollUp();
                    break;
                case 'R':
                    column.Renumber();
                    break;
                case 'C':
                    column.Clear();
                    break;
            }
        }
        EXPECT_EQ(column.TopIndex(), c.top) << c.what;
    }
    EXPECT_EQ(Column(500, 10).VisibleRows(), 4) << "the fourth cut after 80 pixels";
    EXPECT_EQ(Column(500, 10).WholeRows(), 3);
}

// Only the thumbnails are sensitive: not the name labels, not the gaps, not
// the right or bottom edge, not the rows without items.
TEST(ThumbColumn, HitTest) {
    ThumbColumn column = Column(500, 10);
    column.ScrollDown();  // row 0 shows item 1
    const struct {
        QPoint at;
        int index;
    } cases[] = {
        {{100, 50}, 1},   {{0, 0}, 1},     {{207, 116}, 1}, {{208, 50}, -1},  {{100, 117}, -1},
        {{100, 139}, -1}, {{100, 140}, 2}, {{100, 480}, 4}, {{100, 560}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(column.HitTest(c.at), c.index) << c.at.x() << "," << c.at.y();
    }
    ThumbColumn two = Column(500, 2);
    EXPECT_EQ(two.HitTest({100, 300}), -1) << "a row without an item";
    two.Clear();
    EXPECT_EQ(two.HitTest({100, 50}), -1);
}

TEST(ThumbColumn, ChoosingAndRemoving) {
    ThumbColumn column = Column(500, 5);
    EXPECT_FALSE(column.Select(5));
    EXPECT_FALSE(column.Select(-1));
    EXPECT_TRUE(column.Select(4));
    EXPECT_FALSE(column.Select(4)) << "the chosen item again sends no notice";

    column.Remove(4);  // the last of five, chosen
    EXPECT_EQ(column.Count(), 4);
    EXPECT_EQ(column.Chosen(), -1);
    EXPECT_TRUE(column.Select(3));

    column.Remove(0);  // an item above the chosen one
    EXPECT_EQ(column.Chosen(), 2);
    EXPECT_EQ(FileNameLabel(column.Item(2).path), QStringLiteral("VX3.jpg"));
    EXPECT_EQ(FileNameLabel("no-folder.jpg"), QStringLiteral("no-folder.jpg"));
    column.Remove(7);  // no such item
    EXPECT_EQ(column.Count(), 3);
    EXPECT_EQ(column.Find("/p/default/VX3.jpg"), 2);
    EXPECT_EQ(column.Find("/p/default/VX0.jpg"), -1);
}

// A column narrower than a thumbnail (the strip of a 1920- or 1280-pixel
// screen) shrinks its thumbnails to its width in their shape, and its rows
// with them: every thumbnail and label lies inside the column, rows follow
// each other without overlapping, and the rows that fit are counted anew.
TEST(ThumbColumn, ThumbnailsFitANarrowColumn) {
    const struct {
        int width;
        QSize thumb;
        int pitch;
        int wholeRows;  // in 600 pixels
    } cases[] = {
        {240, {208, 117}, 140, 4},
        {208, {208, 117}, 140, 4},
        {200, {200, 112}, 135, 4},
        {134, {134, 75}, 98, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ThumbColumn column = Column(600, 10, c.width);
        EXPECT_EQ(column.ThumbSize(), c.thumb);
        EXPECT_EQ(column.RowPitch(), c.pitch);
        EXPECT_EQ(column.WholeRows(), c.wholeRows);
        const QRect inside(0, 0, c.width, 600);
        for (int row = 0; row < c.wholeRows; ++row) {
            EXPECT_TRUE(inside.contains(column.ThumbRect(row))) << row;
            EXPECT_TRUE(inside.contains(column.LabelRect(row))) << row;
            EXPECT_EQ(column.LabelRect(row).top(), column.ThumbRect(row).bottom() + 1);
            EXPECT_LT(column.LabelRect(row).bottom(), column.ThumbRect(row + 1).top());
            EXPECT_EQ(column.HitTest(column.ThumbRect(row).center()), row);
        }
    }
}

// Loading starts with the shown rows, goes on below them and ends above them.
TEST(ThumbColumn, LoadOrderAndShowingARow) {
    ThumbColumn column = Column(500, 1000);
    for (int i = 0; i < 100; ++i) {
        column.ScrollDown();
    }
    ASSERT_EQ(column.TopIndex(), 100);
    const std::vector<int> order = column.LoadOrder();
    ASSERT_EQ(order.size(), 4u + ThumbColumn::kLoadAhead + ThumbColumn::kLoadBehind);
    EXPECT_LT(order.size(), ThumbCache::kDefaultCapacity);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 5),
              (std::vector<int>{100, 101, 102, 103, 104}));
    EXPECT_EQ(order[4 + ThumbColumn::kLoadAhead - 1], 487);
    EXPECT_EQ(order[4 + ThumbColumn::kLoadAhead], 99);
    EXPECT_EQ(order.back(), 36);

    column.ShowRow(900);
    EXPECT_EQ(column.TopIndex(), 898) << "the item lands in the last whole row";
    column.ShowRow(10);
    EXPECT_EQ(column.TopIndex(), 10);
    EXPECT_TRUE(Column(500, 0).LoadOrder().empty());
}

ThumbKey Key(int i) {
    return {"/p/" + std::to_string(i) + ".jpg", i, 100};
}

// The cache holds at most its capacity, dropping the least recently used;
// a file written anew is another entry.
TEST(ThumbCache, DropsTheLeastRecentlyUsed) {
    ThumbCache cache(3);
    QImage thumb(208, 117, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 3; ++i) {
        cache.Insert(Key(i), thumb);
    }
    cache.Touch(Key(0));
    cache.Insert(Key(3), thumb);  // drops 1, the least recently used
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_TRUE(cache.Contains(Key(0)));
    EXPECT_FALSE(cache.Contains(Key(1)));
    ASSERT_NE(cache.Find(Key(3)), nullptr);
    EXPECT_FALSE(cache.Find(Key(3))->isNull());

    cache.Insert(Key(2), QImage());  // unreadable: a null image, still an entry
    ASSERT_NE(cache.Find(Key(2)), nullptr);
    EXPECT_TRUE(cache.Find(Key(2))->isNull());

    ThumbKey rewritten = Key(0);
    rewritten.timeNs += 1;
    EXPECT_EQ(cache.Find(rewritten), nullptr);
    cache.Remove(Key(0));
    EXPECT_FALSE(cache.Contains(Key(0)));
    EXPECT_EQ(cache.Size(), 2u);
}

}  // namespace

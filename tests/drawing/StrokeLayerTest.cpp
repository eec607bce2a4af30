// The stroke layer: brush masks, segment stamps, stroke by stroke against a
// full rebuild, undo, text and the layer's failure cases.

#include "drawing/StrokeLayer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include "drawing/AnnotatedPicture.h"

#include <random>
#include <string>
#include <vector>

namespace {

// The mask as rows of '#' and '.', for comparing with the brush table.
std::vector<std::string> Rows(const BrushMask& mask) {
    // Rows are indexed [row][column], so the outer loop runs down the mask.
    std::vector<std::string> rows;
    for (int j = 0; j < mask.height; ++j) {
        std::string row;
        for (int i = 0; i < mask.width; ++i) {
            row += mask.rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

int CountBrushPixels(const BrushMask& mask) {
    int n = 0;
    for (const std::string& row : Rows(mask)) {
        n += static_cast<int>(std::count(row.begin(), row.end(), '#'));
    }
    return n;
}

// A shape 1 stroke keeps its RGB but takes kMarkerAlpha as its alpha byte, making it translucent;
// other shapes keep the colour as given.
Stroke PenAt(QPoint p, int shape, int size, std::uint32_t colour = 0xFF000000) {
    Stroke s;
    s.type = StrokePen;
    s.shape = shape;
    s.size = size;
    s.colour = shape == 1 ? (colour & 0x00FFFFFF) | (kMarkerAlpha << 24) : colour;
    s.points = {p};
    return s;
}

Stroke EraserAt(QPoint p, int size) {
    Stroke s;
    s.type = StrokeEraser;
    s.size = size;
    s.colour = 0;
    s.points = {p};
    return s;
}

// The set pixels of a layer as points.
std::vector<QPoint> Marked(const QImage& layer) {
    std::vector<QPoint> marked;
    for (int y = 0; y < layer.height(); ++y) {
        for (int x = 0; x < layer.width(); ++x) {
            if (qAlpha(layer.pixel(x, y)) != 0) {
                marked.emplace_back(x, y);
            }
        }
    }
    return marked;
}

// Eraser masks are squares of 2, 4, 8 and 12 for sizes 0 to 3; pen shape 2 is a diagonal with one
// pixel per row, so n x n has n pixels.
TEST(BrushMasks, SizesShapesAndRanges) {
    const struct {
        const BrushMask* mask;
        int width, height, pixels;
    } cases[] = {
        {EraserMask(0), 2, 2, 4},     {EraserMask(1), 4, 4, 16}, {EraserMask(2), 8, 8, 60},
        {EraserMask(3), 12, 12, 140}, {PenMask(0, 0), 1, 1, 1},  {PenMask(0, 1), 2, 2, 4},
        {PenMask(0, 2), 3, 3, 5},     {PenMask(0, 3), 4, 4, 12}, {PenMask(1, 0), 2, 2, 4},
        {PenMask(1, 1), 4, 4, 12},    {PenMask(1, 2), 8, 8, 52}, {PenMask(1, 3), 12, 12, 106},
        {PenMask(2, 0), 2, 2, 2},     {PenMask(2, 1), 3, 3, 3},  {PenMask(2, 2), 4, 4, 4},
        {PenMask(2, 3), 5, 5, 5},
    };
    int index = 0;
    for (const auto& c : cases) {
        ASSERT_NE(c.mask, nullptr) << index;
        EXPECT_EQ(c.mask->width, c.width) << index;
        EXPECT_EQ(c.mask->height, c.height) << index;
        EXPECT_EQ(CountBrushPixels(*c.mask), c.pixels) << index;
        ++index;
    }
    EXPECT_EQ(
        Rows(*PenMask(1, 3)),
        (std::vector<std::string>{"....####....", "..#######...", ".#########..", ".##########.",
                                  "############", "############", "############", "############",
                                  ".##########.", "..########..", "...######...", "....####...."}));
    EXPECT_EQ(Rows(*PenMask(2, 2)), (std::vector<std::string>{"#...", ".#..", "..#.", "...#"}));
    // A shape or size outside 0 to 2 or 0 to 3, negative included, gives no mask.
    EXPECT_EQ(PenMask(3, 0), nullptr);
    EXPECT_EQ(PenMask(0, 4), nullptr);
    EXPECT_EQ(PenMask(-1, 0), nullptr);
    EXPECT_EQ(EraserMask(4), nullptr);
}

// Stamps start at the new point and step one pixel at a time toward the previous point along the
// longer axis, stopping before reaching it. (0, 0) to (3, 1) gives x 0, 1, 2 with y 0; on a tie y
// is the stepping axis, and equal points give none.
TEST(SegmentStamps, RunFromTheNewPointAndStopShortOfThePrevious) {
    const struct {
        QPoint p, q;
        std::vector<QPoint> stamps;
    } cases[] = {
        {{20, 5}, {10, 5}, {}},  // filled below
        {{0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 0}}},
        {{0, 0}, {-1, -3}, {{0, 0}, {0, -1}, {0, -2}}},
        {{5, 5}, {2, 8}, {{5, 5}, {4, 6}, {3, 7}}},  // |dx| == |dy|: along y
        {{7, 7}, {7, 7}, {}},
    };
    for (const auto& c : cases) {
        std::vector<QPoint> stamps;
        ForEachSegmentStamp(c.p, c.q, [&](QPoint at) { stamps.push_back(at); });
        // This case's ten stamps, x 20 down to 11, are checked by count and ends rather than
        // listed.
        if (c.p == QPoint(20, 5)) {
            ASSERT_EQ(stamps.size(), 10u);
            EXPECT_EQ(stamps.front(), QPoint(20, 5));
            EXPECT_EQ(stamps.back(), QPoint(11, 5));
        } else {
            EXPECT_EQ(stamps, c.stamps) << c.p.x() << "," << c.p.y();
        }
    }
}

TEST(StrokeLayer, StampsPlaceTheMaskAndClipAtTheEdges) {
    StrokeLayer layer;
    ASSERT_TRUE(layer.Reset({40, 30}));
    // Shape 0 size 3: the 4 x 4 rounded block from one left of and one above the point.
    EXPECT_EQ(layer.Begin(PenAt({10, 10}, 0, 3)), QRect(9, 9, 4, 4));
    layer.Extend({10, 10});
    layer.Commit();
    const std::vector<QPoint> block = Marked(layer.Image());
    EXPECT_EQ(block.size(), 12u);
    // The block's top corners are empty, so the first marked pixel is (10, 9), not (9, 9).
    EXPECT_EQ(block.front(), QPoint(10, 9));
    EXPECT_EQ(qAlpha(layer.Image().pixel(9, 9)), 0) << "corners are left out";
    // At the corner only what lies inside is touched.
    EXPECT_EQ(layer.Begin(PenAt({0, 0}, 1, 3)), QRect(0, 0, 7, 7));
    // A stamp wholly outside the layer touches nothing and returns an empty rectangle.
    EXPECT_TRUE(layer.Begin(PenAt({-50, -50}, 0, 0)).isEmpty());
}

TEST(StrokeLayer, PressThenReleaseStampsBothEndsAndTheLineBetween) {
    StrokeLayer layer;
    ASSERT_TRUE(layer.Reset({40, 20}));
    // The 1 x 1 pen sits one right of and one below its point (x0 = px - w/2 + 1).
    layer.Begin(PenAt({10, 5}, 0, 0, 0xFF112233));
    // Stamps at x 20 down to 11 each mark px + 1, so Extend covers x 12 to 21 on row 6; Begin
    // already marked (11, 6), giving 11 pixels in all.
    EXPECT_EQ(layer.Extend({20, 5}), QRect(12, 6, 10, 1));
    layer.Commit();
    const std::vector<QPoint> marked = Marked(layer.Image());
    ASSERT_EQ(marked.size(), 11u);
    EXPECT_EQ(marked.front(), QPoint(11, 6));
    EXPECT_EQ(marked.back(), QPoint(21, 6));
    EXPECT_EQ(layer.Image().pixel(16, 6), 0xFF112233u);
}

TEST(StrokeLayer, MarkerIsTranslucentAndEraserClearsUntilUndone) {
    StrokeLayer layer;
    ASSERT_TRUE(layer.Reset({40, 40}));
    layer.Begin(PenAt({10, 10}, 1, 2, 0xFFFF0000));
    layer.Extend({20, 10});
    layer.Commit();
    // Kept premultiplied: 0x50FF0000 as 0x50500000.
    EXPECT_EQ(layer.Image().pixel(15, 10), qPremultiply(0x50FF0000u));
    EXPECT_EQ(layer.Image().pixelColor(15, 10).rgba(), 0x50FF0000u);
    const QImage marked = layer.Image().copy();

    // The size 3 eraser's 12 x 12 square covers the whole marked spot at (15, 10).
    layer.Begin(EraserAt({15, 10}, 3));
    layer.Commit();
    EXPECT_EQ(layer.Image().pixel(15, 10), 0u);
    // Each Undo removes the last committed stroke and redraws what remains.
    ASSERT_TRUE(layer.Undo());
    EXPECT_EQ(layer.Image(), marked) << "undoing the eraser brings the marks back";
    ASSERT_TRUE(layer.Undo());
    EXPECT_TRUE(Marked(layer.Image()).empty());
    EXPECT_FALSE(layer.Undo()) << "nothing left to undo";
}

TEST(StrokeLayer, UndoAndReleaseDropTheStrokeInProgress) {
    StrokeLayer layer;
    ASSERT_TRUE(layer.Reset({40, 40}));
    layer.Begin(PenAt({5, 5}, 0, 2));
    layer.Commit();
    const QImage one = layer.Image().copy();
    layer.Begin(PenAt({30, 30}, 0, 2));
    layer.Extend({30, 20});
    // Undo during a stroke drops only the stroke in progress; the committed one stays.
    ASSERT_TRUE(layer.Undo());
    EXPECT_FALSE(layer.InProgress());
    EXPECT_EQ(layer.Image(), one) << "its marks go with it";
    EXPECT_EQ(layer.Strokes().size(), 1u);

    layer.Begin(PenAt({30, 30}, 0, 2));
    // Release drops the committed stroke as well as the one in progress.
    layer.Release();
    EXPECT_FALSE(layer.InProgress());
    EXPECT_TRUE(layer.Strokes().empty());
    ASSERT_TRUE(layer.Reset({40, 40}));
    // Commit with nothing in progress adds no stroke.
    layer.Commit();
    EXPECT_TRUE(layer.Strokes().empty()) << "a released stroke is never committed later";
}

// Drawing stroke by stroke, point by point, gives what the full rebuild gives.
TEST(StrokeLayer, IncrementalDrawingEqualsRedrawAll) {
    // A fixed seed keeps the run repeatable; coordinates from -20 to 219, with y scaled by 3/4,
    // overshoot the 200 x 150 layer so clipping is exercised.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> coordinate(-20, 219);
    std::uniform_int_distribution<int> small(0, 3);
    StrokeLayer layer;
    ASSERT_TRUE(layer.Reset({200, 150}));
    for (int s = 0; s < 40; ++s) {
        const QPoint start(coordinate(random), coordinate(random) * 3 / 4);
        // Every fifth stroke is an eraser; pen shapes come from 0 to 3 modulo 3, so only 0 to 2.
        const bool erase = s % 5 == 4;
        layer.Begin(erase ? EraserAt(start, small(random))
                          : PenAt(start, small(random) % 3, small(random),
                                  0xFF000000u | static_cast<std::uint32_t>(random() & 0xFFFFFF)));
        const int points = 1 + static_cast<int>(random() % 30);
        for (int k = 0; k < points; ++k) {
            layer.Extend({coordinate(random), coordinate(random) * 3 / 4});
        }
        layer.Commit();
    }
    const QImage incremental = layer.Image().copy();
    layer.RedrawAll();
    // Redrawing every stroke from scratch must match the incremental result bit for bit.
    EXPECT_EQ(layer.Image(), incremental);
    EXPECT_FALSE(Marked(incremental).empty());
}

TEST(StrokeLayer, LongStrokesAreKeptWhole) {
    StrokeLayer layer;
    ASSERT_TRUE(layer.Reset({100, 100}));
    layer.Begin(PenAt({0, 0}, 0, 0));
    // 999 further points after the first give 1000, all expected in the one stroke.
    for (int k = 1; k < 1000; ++k) {
        layer.Extend({k % 100, k / 10});
    }
    layer.Commit();
    ASSERT_EQ(layer.Strokes().size(), 1u);
    EXPECT_EQ(layer.Strokes()[0].points.size(), 1000u);
}

TEST(StrokeLayer, TextIsDrawnInItsRectangleAndEmptyTextAddsNothing) {
    StrokeLayer layer;
    ASSERT_TRUE(layer.Reset({200, 100}));
    Stroke empty;
    empty.type = StrokeText;
    empty.textRect = QRect(10, 10, 100, 30);
    // Empty text returns an empty rectangle and records no stroke.
    EXPECT_TRUE(layer.AddText(empty).isEmpty());
    EXPECT_TRUE(layer.Strokes().empty());

    Stroke text = empty;
    text.text = QStringLiteral("Left drum");
    text.colour = 0xFF0566D3;
    // Text returns its own rectangle, and every marked pixel must lie inside it.
    EXPECT_EQ(layer.AddText(text), QRect(10, 10, 100, 30));
    const std::vector<QPoint> marked = Marked(layer.Image());
    ASSERT_FALSE(marked.empty());
    for (const QPoint& p : marked) {
        EXPECT_TRUE(QRect(10, 10, 100, 30).contains(p)) << p.x() << "," << p.y();
    }
    const QImage drawn = layer.Image().copy();
    layer.RedrawAll();
    EXPECT_EQ(layer.Image(), drawn);
}

TEST(StrokeLayer, WithoutALayerNothingIsDrawnOrKept) {
    StrokeLayer layer;
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer stops at an impossible allocation
    // A 2^20 x 2^20 layer cannot be allocated, so Reset returns false and leaves no layer.
    EXPECT_FALSE(layer.Reset({1 << 20, 1 << 20})) << "the layer's memory cannot be had";
#endif
    EXPECT_FALSE(layer.HasLayer());
    // With no layer, Begin returns an empty rectangle and starts no stroke.
    EXPECT_TRUE(layer.Begin(PenAt({1, 1}, 0, 0)).isEmpty());
    EXPECT_FALSE(layer.InProgress());
    ASSERT_TRUE(layer.Reset({10, 10}));
    EXPECT_TRUE(layer.Begin(PenAt({1, 1}, 3, 0)).isEmpty()) << "no mask for shape 3";
    EXPECT_FALSE(layer.InProgress());
}

// A save blends the layer as QPainter's source-over would, without touching
// the picture it was given.
TEST(BlendLayer, MatchesSourceOver) {
    QImage picture(4, 1, QImage::Format_RGB32);
    picture.fill(qRgb(128, 60, 200));
    QImage layer(4, 1, QImage::Format_ARGB32_Premultiplied);
    // Transparent, translucent red, opaque blue and half-alpha white cover the blend's cases.
    const QRgb marks[] = {0, qPremultiply(0x50FF0100), 0xFF0566D3, qPremultiply(0x80FFFFFF)};
    for (int x = 0; x < 4; ++x) {
        layer.setPixel(x, 0, marks[x]);
    }
    const QImage blended = BlendLayer(picture, layer);
    QImage expected = picture.copy();
    // QPainter's default composition mode is source-over, so this is the reference result.
    QPainter(&expected).drawImage(0, 0, layer);
    for (int x = 0; x < 4; ++x) {
        // Blue, green and red bytes may differ by 1 to allow for rounding.
        for (const int shift : {0, 8, 16}) {
            EXPECT_NEAR(static_cast<int>((blended.pixel(x, 0) >> shift) & 0xFF),
                        static_cast<int>((expected.pixel(x, 0) >> shift) & 0xFF), 1)
                << x;
        }
    }
    // The picture passed in is left unchanged.
    EXPECT_EQ(picture.pixel(1, 0), qRgb(128, 60, 200));
    // A layer whose size differs from the picture gives a null image.
    EXPECT_TRUE(BlendLayer(picture, QImage(3, 1, QImage::Format_ARGB32_Premultiplied)).isNull());
}

}  // namespace

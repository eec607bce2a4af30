// RLB_CreatDewapMap (edge margin, the two halves) and RLB_CteatDewapMap180 (mirror, odd heights).

#include <gtest/gtest.h>

#include <cmath>

#include "tests/rectilib/MapFixture.h"

namespace {

// Leading and trailing (0, 0) entries of a row.
std::pair<int, int> EmptyEnds(const MapBuffer& map, int width, int row) {
    int lead = 0;
    while (lead < width && map.At(lead, row) == Entry{}) {
        ++lead;
    }
    int trail = 0;
    while (trail < width && map.At(width - 1 - trail, row) == Entry{}) {
        ++trail;
    }
    return {lead, trail};
}

// The margin of a row, computed independently: m = trunc((1 − r / Rc) × W) / 5.
int ExpectedMargin(int k, int halfH) {
    const double degrees = 20.0 + (70.0 - 20.0) * k / halfH;
    const double r = 200.0 * std::cos(degrees * M_PI / 180);
    const double rim = 200.0 * std::cos(20.0 * M_PI / 180);
    return static_cast<int>((1.0 - r / rim) * 400) / 5;
}

TEST(CreatDewapMap, EdgeMarginEmptiesBothEndsOfEachRowAndGrowsTowardAngleB) {
    TDewapDataFormat p = MakeParams(0, 0, 400, 400, 20, 70, 200);
    p.nEdgeMargin = 1;
    MapBuffer map(400, 400);
    ASSERT_EQ(RLB_CreatDewapMap(&p, map.data()), 1);
    for (int row = 0; row < 400; ++row) {
        const int k = row < 200 ? 200 - row : 400 - row;
        const int m = ExpectedMargin(k, 200);
        EXPECT_EQ(EmptyEnds(map, 400, row), std::make_pair(m, m)) << "row " << row;
    }
    // Angle B is at the top of each half, angle A toward the middle and the bottom.
    EXPECT_EQ(ExpectedMargin(200, 200), 50);
    EXPECT_EQ(EmptyEnds(map, 400, 0).first, 50);
    EXPECT_EQ(EmptyEnds(map, 400, 200).first, 50);
    EXPECT_EQ(EmptyEnds(map, 400, 199).first, 0);
    EXPECT_EQ(EmptyEnds(map, 400, 399).first, 0);
    EXPECT_TRUE(map.GuardsIntact());
}

TEST(CreatDewapMap, HalvesFollowTheUpperAndLowerHalfCircles) {
    const TDewapDataFormat p = MakeParams(0, 0, 400, 400, 20, 70, 200);
    MapBuffer map(400, 400);
    ASSERT_EQ(RLB_CreatDewapMap(&p, map.data()), 1);
    for (int row = 0; row < 400; ++row) {
        EXPECT_EQ(EmptyEnds(map, 400, row).first, 0) << "no margin without nEdgeMargin";
    }
    // Row 0 and row 200 both use angle B = 70°: radius 68.40, left end (132, 200).
    EXPECT_EQ(map.At(0, 0), (Entry{132, 200}));
    EXPECT_EQ(map.At(0, 200), (Entry{132, 200}));
    // Their middles lie on the circle's top and bottom.
    EXPECT_EQ(map.At(200, 0), (Entry{200, 132}));
    EXPECT_EQ(map.At(200, 200), (Entry{200, 268}));
}

TEST(CteatDewapMap180, LowerHalfMirrorsTheUpperHalf) {
    const TDewapDataFormat p = MakeParams(0, 0, 64, 100, 0, 0, 40, 2, 3);
    MapBuffer map(64, 100);
    ASSERT_EQ(RLB_CteatDewapMap180(&p, map.data()), 1);
    // φ = 0 in the top row: every column samples the top of the lens circle, (R + 2, 3).
    EXPECT_EQ(map.At(0, 0), (Entry{42, 3}));
    EXPECT_EQ(map.At(63, 0), (Entry{42, 3}));
    for (int row = 50; row < 100; ++row) {
        for (int column = 0; column < 64; ++column) {
            const Entry upper = map.At(column, 99 - row);
            const int mirrored = 2 * (40 + 3) - upper.row;
            const Entry expected{upper.column, static_cast<std::uint16_t>(
                                                   mirrored >= 0 && mirrored <= 99 ? mirrored : 0)};
            ASSERT_EQ(map.At(column, row), expected) << column << "," << row;
        }
    }
    EXPECT_TRUE(map.GuardsIntact());
}

TEST(CteatDewapMap180, OddHeightLeavesTheLastRowWithoutSource) {
    for (const int height : {1, 3, 101}) {
        const TDewapDataFormat p = MakeParams(0, 0, 64, height, 10, 20, 30);
        MapBuffer map(64, height);
        ASSERT_EQ(RLB_CteatDewapMap180(&p, map.data()), 1);
        EXPECT_TRUE(map.AllWritten());
        for (int column = 0; column < 64; ++column) {
            ASSERT_EQ(map.At(column, height - 1), (Entry{})) << height;
        }
        EXPECT_TRUE(map.GuardsIntact());
    }
}

TEST(PanoramaMaps, EmptySizesWriteNothing) {
    for (const auto& [width, height] : {std::pair{0, 10}, {10, 0}, {-4, 10}, {10, -4}}) {
        const TDewapDataFormat p = MakeParams(0, 0, width, height, 10, 20, 30);
        MapBuffer map(width, height);
        EXPECT_EQ(RLB_CreatDewapMap(&p, map.data()), 1);
        EXPECT_EQ(RLB_CteatDewapMap180(&p, map.data()), 1);
        EXPECT_TRUE(map.GuardsIntact());
    }
}

}  // namespace

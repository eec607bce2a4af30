// RLB_CreateDewap2Map, RLB_CreatDewap2Map180 and RLB_CreatDewap2Map360: the values the live
// window relies on, the rounding the maps define, and the parameter checks.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/rectilib/MapFixture.h"

namespace {

using MapFunction = int (*)(const TDewapDataFormat*, std::uint16_t*);

TEST(CreateDewap2Map, ProgramValuesCentreMapsToItselfAndCutsAtRadius524) {
    const TDewapDataFormat p = ProgramParams();
    MapBuffer map(1280, 960);
    ASSERT_EQ(RLB_CreateDewap2Map(&p, map.data()), 1);

    EXPECT_EQ(map.At(640, 480), (Entry{640, 480}));
    for (const auto& [column, row] : {std::pair{0, 0}, {1279, 0}, {0, 959}, {1279, 959}}) {
        EXPECT_EQ(map.At(column, row), (Entry{})) << column << "," << row;
    }
    // rmax = trunc(500 × K × 60 + 1) = 524: an output pixel has a source exactly when it lies
    // less than 524 pixels from the centre (no source ever lands on column 0).
    int mismatches = 0;
    for (int row = 0; row < 960; ++row) {
        for (int column = 0; column < 1280; ++column) {
            const int x = 640 - column;
            const int y = 480 - row;
            const bool inside = x * x + y * y < 524 * 524;
            mismatches += inside != (map.At(column, row) != Entry{});
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_NE(map.At(640 - 523, 480), (Entry{}));
    EXPECT_EQ(map.At(640 - 524, 480), (Entry{}));
    EXPECT_NE(map.At(640 + 523, 480), (Entry{}));
    EXPECT_EQ(map.At(640 + 524, 480), (Entry{}));
    EXPECT_TRUE(map.GuardsIntact());
}

TEST(CreateDewap2Map, SourceRadiusIsRTimesSineWithTheMapsRounding) {
    const TDewapDataFormat p = ProgramParams();
    MapBuffer map(1280, 960);
    ASSERT_EQ(RLB_CreateDewap2Map(&p, map.data()), 1);
    // r = 300: ρ = 500 × sin(0.6) = 282.32.
    EXPECT_EQ(map.At(340, 480), (Entry{358, 480}));
    EXPECT_EQ(map.At(640, 180), (Entry{640, 198}));
    // x = −200, y = 150, ρ = 239.71: dx = trunc(−191.77 + 0.5) = −191, not −192.
    EXPECT_EQ(map.At(840, 330), (Entry{831, 336}));
}

struct OutsideCase {
    const char* name;
    int srcHeight;
    int offsetX;
    int offsetY;
    int column;
    int row;
    Entry expected;
};

void PrintTo(const OutsideCase& c, std::ostream* out) {
    *out << c.name;
}

class CreateDewap2MapOutside : public testing::TestWithParam<OutsideCase> {};

// A source column outside the picture gives (0, 0); a source row outside it gives (column, 0).
TEST_P(CreateDewap2MapOutside, FollowsTheMapsRule) {
    const OutsideCase& c = GetParam();
    const TDewapDataFormat p =
        MakeParams(100, c.srcHeight, 100, 100, 60, 60, 500, c.offsetX, c.offsetY);
    MapBuffer map(100, 100);
    ASSERT_EQ(RLB_CreateDewap2Map(&p, map.data()), 1);
    EXPECT_EQ(map.At(c.column, c.row), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateDewap2MapOutside,
    testing::Values(
        // cy = −10; y = −10, ρ = 9.9993: dy = trunc(−9.4993) = −9, so the row is −1.
        OutsideCase{"RowAbove", 100, 0, -60, 50, 0, {50, 0}},
        OutsideCase{"ColumnLeft", 100, -60, 0, 0, 50, {0, 0}},
        // A source half as high: cy = 25, y = −55, dy = −54, so the row is 79.
        OutsideCase{"RowBelow", 50, 0, 0, 50, 80, {50, 0}},
        OutsideCase{"ShiftedCentre", 100, 10, -5, 60, 45, {60, 45}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(CreatDewap2Map180, SourcesBeyondWhatAnEntryHoldsHaveNone) {
    // A source 200000 pixels wide with the centre at column 67000: the source column of
    // output column 50 lies near 67000, which a 16-bit entry cannot hold.
    const TDewapDataFormat p = MakeParams(200000, 100, 100, 100, 60, 60, 500, -33000);
    MapBuffer map(100, 100);
    ASSERT_EQ(RLB_CreatDewap2Map180(&p, map.data()), 1);
    EXPECT_EQ(map.At(50, 50), (Entry{}));
}

TEST(CreatDewap2Map180, HasNoLimitRadiusAndScalesByTheOutputWidth) {
    const TDewapDataFormat p = ProgramParams();
    MapBuffer map(1280, 960);
    ASSERT_EQ(RLB_CreatDewap2Map180(&p, map.data()), 1);
    EXPECT_EQ(map.At(640, 480), (Entry{640, 480}));
    // r = 300: ρ = 500 × sin(30 × 300 × K / 1280) = 61.21.
    EXPECT_EQ(map.At(340, 480), (Entry{579, 480}));
    // The corner, 800 pixels out: ρ = 160.72.
    EXPECT_EQ(map.At(0, 0), (Entry{511, 384}));
    EXPECT_TRUE(map.AllWritten());
    EXPECT_TRUE(map.GuardsIntact());
}

struct RejectCase {
    const char* name;
    std::function<void(TDewapDataFormat&)> change;
    int expected;
};

void PrintTo(const RejectCase& c, std::ostream* out) {
    *out << c.name;
}

class TwoMapChecks : public testing::TestWithParam<std::tuple<MapFunction, RejectCase>> {};

TEST_P(TwoMapChecks, RejectedParametersLeaveTheMapUntouched) {
    const auto& [function, c] = GetParam();
    TDewapDataFormat p = MakeParams(32, 24, 32, 24, 60, 60, 500);
    c.change(p);
    MapBuffer map(32, 24);
    EXPECT_EQ(function(&p, map.data()), c.expected);
    if (c.expected == 0) {
        EXPECT_TRUE(map.Untouched());
    } else {
        EXPECT_TRUE(map.AllWritten());
    }
    EXPECT_TRUE(map.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoMapChecks,
    testing::Combine(
        testing::Values(&RLB_CreateDewap2Map, &RLB_CreatDewap2Map180),
        testing::Values(
            RejectCase{"RadiusZero", [](TDewapDataFormat& p) { p.wRadius = 0; }, 0},
            RejectCase{"WidthZero", [](TDewapDataFormat& p) { p.nDstWidth = 0; }, 0},
            RejectCase{"HeightZero", [](TDewapDataFormat& p) { p.nDstHeight = 0; }, 0},
            RejectCase{"WidthNegative", [](TDewapDataFormat& p) { p.nDstWidth = -32; }, 0},
            RejectCase{"AngleA91", [](TDewapDataFormat& p) { p.wAngleA = 91; }, 0},
            RejectCase{"AngleB91", [](TDewapDataFormat& p) { p.wAngleB = 91; }, 0},
            RejectCase{"AnglesAt90", [](TDewapDataFormat& p) { p.wAngleA = p.wAngleB = 90; }, 1},
            RejectCase{"BBelowA", [](TDewapDataFormat& p) { p.wAngleB = 0; }, 1})),
    [](const auto& testInfo) {
        const bool create = std::get<0>(testInfo.param) == &RLB_CreateDewap2Map;
        return std::string(create ? "Create_" : "Map180_") + std::get<1>(testInfo.param).name;
    });

TEST(CreatDewap2Map360, RejectsItsParameters) {
    const std::function<void(TDewapDataFormat&)> changes[] = {
        [](TDewapDataFormat& p) { p.wAngleB = p.wAngleA - 1; },
        [](TDewapDataFormat& p) { p.wRadius = 0; },
        [](TDewapDataFormat& p) { p.nDstWidth = 0; },
        [](TDewapDataFormat& p) { p.nDstHeight = -1; },
    };
    for (const auto& change : changes) {
        TDewapDataFormat p = MakeParams(200, 200, 36, 10, 30, 60, 100);
        change(p);
        MapBuffer map(36, 10);
        EXPECT_EQ(RLB_CreatDewap2Map360(&p, map.data()), 0);
        EXPECT_TRUE(map.Untouched());
    }
}

TEST(CreatDewap2Map360, EachRowRunsOnceAroundItsCircle) {
    // Row j has angle 60 × (10 − j) / 10 degrees and radius 100 × cos of it about (100, 100).
    const TDewapDataFormat p = MakeParams(200, 200, 360, 10, 0, 60, 100);
    MapBuffer map(360, 10);
    ASSERT_EQ(RLB_CreatDewap2Map360(&p, map.data()), 1);
    EXPECT_EQ(map.At(0, 0), (Entry{50, 100}));
    EXPECT_EQ(map.At(90, 0), (Entry{100, 50}));
    EXPECT_EQ(map.At(180, 0), (Entry{150, 100}));
    EXPECT_EQ(map.At(270, 0), (Entry{100, 150}));
    EXPECT_EQ(map.At(0, 9), (Entry{1, 100}));
    for (int row = 0; row < 10; ++row) {
        const double radius = 100.0 * std::cos(60.0 * (10 - row) / 10 * M_PI / 180);
        for (int column = 0; column < 360; ++column) {
            const Entry e = map.At(column, row);
            const double distance = std::hypot(e.column - 100.0, e.row - 100.0);
            ASSERT_NEAR(distance, radius, 1.0) << column << "," << row;
        }
    }
    EXPECT_TRUE(map.GuardsIntact());
}

TEST(CreatDewap2Map360, SourcesOutsideThePictureHaveNone) {
    const TDewapDataFormat p = MakeParams(120, 120, 40, 4, 0, 0, 100, -60, 0);
    MapBuffer map(40, 4);
    ASSERT_EQ(RLB_CreatDewap2Map360(&p, map.data()), 1);
    // The circle about (40, 100) of radius 100 leaves the 120 × 120 source on the left.
    EXPECT_EQ(map.At(0, 0), (Entry{}));
    EXPECT_EQ(map.At(20, 0), (Entry{}));  // θ = π: column 140
    EXPECT_EQ(map.At(10, 0), (Entry{40, 0}));
}

TEST(GetTextHAngle, ReturnsZero) {
    EXPECT_EQ(RLB_GetTextHAngle(), 0);
}

}  // namespace

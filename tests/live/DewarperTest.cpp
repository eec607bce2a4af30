// Dewarper: the live window's map built once for 1280 × 960 cameras, its switch, and the
// dewarped picture of a fish-eye test chart.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "live/Dewarper.h"

namespace {

// The chart and every check put the centre at (640, 480) and the lens radius at 500, so they hold
// only because the map is 1280 × 960, the one size BuildDewarpMap builds for.
constexpr int kWidth = Dewarper::kMapWidth;
constexpr int kHeight = Dewarper::kMapHeight;
// Both colours are fully opaque and differ from the opaque black the dewarper writes outside the
// lens circle, so each output pixel tells which of the three it came from.
constexpr std::uint32_t kRing = 0xFFFFFFFF;
constexpr std::uint32_t kGround = 0xFF404040;

// A picture through a lens whose distance from the centre is 500 × sin(viewing angle): a
// white ring at every 10° of viewing angle (±1°) on grey, so rings crowd toward the rim.
std::vector<std::uint32_t> FishEyeChart() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, kGround);
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            const double rho = std::hypot(column - 640.0, row - 480.0);
            if (rho >= 500.0) {
                continue;
            }
            // Inverts rho = 500 × sin θ: at rho 250, asin(0.5) gives 30°, which is 0° from the
            // nearest multiple of 10, so the pixel is ring.
            const double degrees = std::asin(rho / 500.0) * 180.0 / M_PI;
            const double toRing = std::abs(degrees - 10.0 * std::round(degrees / 10.0));
            // Without degrees > 5 the centre would be painted too: at 0.5°, round gives 0 and
            // toRing 0.5 falls within the ±1° band.
            if (degrees > 5.0 && toRing <= 1.0) {
                pixels[static_cast<std::size_t>(row) * kWidth + column] = kRing;
            }
        }
    }
    return pixels;
}

const std::uint8_t* Bytes(const std::vector<std::uint32_t>& v) {
    return reinterpret_cast<const std::uint8_t*>(v.data());
}
std::uint8_t* Bytes(std::vector<std::uint32_t>& v) {
    return reinterpret_cast<std::uint8_t*>(v.data());
}

TEST(Dewarper, BuildsTheProgramMapOnceAndOnlyFor1280x960) {
    Dewarper dewarper;
    // Any size but 1280 × 960 builds nothing, and without a map ToggleDewarp leaves the switch
    // off.
    dewarper.BuildDewarpMap(640, 480);
    EXPECT_FALSE(dewarper.HasMap());
    dewarper.ToggleDewarp();
    EXPECT_FALSE(dewarper.IsDewarping()) << "no map, nothing to switch on";

    dewarper.BuildDewarpMap(1280, 960);
    ASSERT_TRUE(dewarper.HasMap());
    const TDewapDataFormat& p = dewarper.Params();
    EXPECT_EQ(
        std::vector<int>({p.nReserved, p.nEdgeMargin, p.nSrcWidth, p.nSrcHeight, p.nDstWidth,
                          p.nDstHeight, p.nOffsetX, p.nOffsetY, p.wAngleA, p.wAngleB, p.wRadius}),
        std::vector<int>({0, 0, 1280, 960, 1280, 960, 0, 0, 60, 60, 500}));
    EXPECT_FALSE(dewarper.IsDewarping()) << "off by default";
    const std::uint16_t* map = dewarper.Map();
    // The map holds a (column, row) pair of uint16 per output pixel, row by row; the centre pixel
    // at index 2 × 615040 maps to itself.
    EXPECT_EQ(map[2 * (480 * 1280 + 640)], 640);
    EXPECT_EQ(map[2 * (480 * 1280 + 640) + 1], 480);

    dewarper.ToggleDewarp();
    EXPECT_TRUE(dewarper.IsDewarping());
    // A build of another size clears the switch but keeps the map already built, at the same
    // address.
    dewarper.BuildDewarpMap(1920, 1080);
    EXPECT_FALSE(dewarper.IsDewarping()) << "every build clears the switch";
    EXPECT_EQ(dewarper.Map(), map) << "another size keeps the map";
    dewarper.ToggleDewarp();
    dewarper.BuildDewarpMap(1280, 960);
    EXPECT_FALSE(dewarper.IsDewarping());
    EXPECT_EQ(dewarper.Map(), map) << "one map per life";
}

TEST(Dewarper, AppliesOnlyWhileSwitchedOnAndToPicturesOfTheMapsSize) {
    Dewarper dewarper;
    dewarper.BuildDewarpMap(1280, 960);
    const std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth) * kHeight, kRing);
    std::vector<std::uint32_t> out(picture.size(), 0);

    // With the switch off, Apply returns false and leaves out as it was.
    EXPECT_FALSE(dewarper.Apply(Bytes(picture), Bytes(out), kWidth, kHeight));
    dewarper.ToggleDewarp();
    EXPECT_FALSE(dewarper.Apply(Bytes(picture), Bytes(out), 640, 480));
    EXPECT_EQ(out[0], 0u) << "a picture of another size is left alone";
    EXPECT_TRUE(dewarper.Apply(Bytes(picture), Bytes(out), kWidth, kHeight));
    // A wholly white picture shows where the lens circle ends: corners become opaque black, the
    // centre copies white.
    EXPECT_EQ(out[0], 0xFF000000) << "corners lie outside the lens circle";
    EXPECT_EQ(out[480 * kWidth + 640], kRing);
    dewarper.ToggleDewarp();
    EXPECT_FALSE(dewarper.Apply(Bytes(picture), Bytes(out), kWidth, kHeight));
}

TEST(Dewarper, SpreadsFishEyeRingsEvenlyByViewingAngle) {
    Dewarper dewarper;
    dewarper.BuildDewarpMap(1280, 960);
    dewarper.ToggleDewarp();
    const std::vector<std::uint32_t> chart = FishEyeChart();
    std::vector<std::uint32_t> out(chart.size(), 0);
    ASSERT_TRUE(dewarper.Apply(Bytes(chart), Bytes(out), kWidth, kHeight));

    // After dewarping, viewing angle θ lies 500 × θ from the centre: ring k at 87.3 × k.
    const double step = 500.0 * 10.0 * M_PI / 180.0;
    // step is 500 × 10° in radians, about 87.27 pixels, so ring k is expected at 87.27 × k, up to
    // 436 for k = 5.
    for (int k = 1; k <= 5; ++k) {
        for (int direction = 0; direction < 8; ++direction) {
            // The 0.3-radian offset keeps all eight directions off the rows, columns and diagonals
            // through the centre.
            const double angle = direction * M_PI / 4 + 0.3;
            const auto at = [&](double radius) {
                const int column = static_cast<int>(std::lround(640 + radius * std::cos(angle)));
                // Subtracting the sine turns the upward angle into a row index, since rows grow
                // downward.
                const int row = static_cast<int>(std::lround(480 - radius * std::sin(angle)));
                return out[static_cast<std::size_t>(row) * kWidth + column];
            };
            EXPECT_EQ(at(k * step), kRing) << "ring " << k << " direction " << direction;
            // Halfway between rings, e.g. 1.5 × 87.27 ≈ 131 pixels for k = 1, the chart angle is
            // 15°, 5° from the nearest ring and outside its ±1° band.
            EXPECT_EQ(at((k + 0.5) * step), kGround) << "between rings " << k << ", " << k + 1;
        }
    }
    EXPECT_EQ(out[0], 0xFF000000);
    // Column 110 on the centre row lies 530 pixels from the centre.
    EXPECT_EQ(out[480 * kWidth + 640 - 530], 0xFF000000) << "beyond the limit radius 524";
}

}  // namespace

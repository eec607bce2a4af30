// Playback's colours are the first-frame reader's, for every Y with U and V
// in steps of 5 (0 to 255), and its rows come out bottom-up in red, green, blue.

#include <gtest/gtest.h>

#include <vector>

#include "ext/decode/Picture.h"
#include "record/FirstFrameReader.h"

namespace {

TEST(PlaybackColours, MatchTheFirstFrameReaderExactly) {
    // One row per U, V pair: every Y twice, sharing that chroma sample.
    constexpr int kWidth = 512;
    std::vector<uint8_t> y(kWidth);
    for (int x = 0; x < kWidth; ++x) {
        y[x] = static_cast<uint8_t>(x / 2);
    }
    std::vector<uint8_t> u(kWidth / 2);
    std::vector<uint8_t> v(kWidth / 2);
    std::vector<uint8_t> rgb(kWidth * 3);
    std::vector<uint8_t> bgra(kWidth * 4);
    int mismatches = 0;
    for (int cb = 0; cb < 256; cb += 5) {
        for (int cr = 0; cr < 256; cr += 5) {
            std::fill(u.begin(), u.end(), static_cast<uint8_t>(cb));
            std::fill(v.begin(), v.end(), static_cast<uint8_t>(cr));
            decode::Yuv420ToRgbBottomUp(y.data(), kWidth, u.data(), kWidth / 2, v.data(),
                                        kWidth / 2, rgb.data(), kWidth, 1);
            Yuv420ToBgra(y.data(), kWidth, u.data(), kWidth / 2, v.data(), kWidth / 2, bgra.data(),
                         kWidth, 1);
            for (int x = 0; x < kWidth; ++x) {
                mismatches += rgb[x * 3] != bgra[x * 4 + 2] || rgb[x * 3 + 1] != bgra[x * 4 + 1] ||
                              rgb[x * 3 + 2] != bgra[x * 4];
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(PlaybackColours, RowsBottomUpWithOddSizes) {
    // 3 x 3: chroma 2 x 2, rounded up. Row 0 white, row 1 black, row 2 red.
    const uint8_t y[9] = {235, 235, 235, 16, 16, 16, 81, 81, 81};
    const uint8_t u[4] = {128, 128, 90, 90};
    const uint8_t v[4] = {128, 128, 240, 240};
    uint8_t rgb[27] = {};
    decode::Yuv420ToRgbBottomUp(y, 3, u, 2, v, 2, rgb, 3, 3);
    // Memory row 0 is the picture's bottom row (red), row 2 its top (white).
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(rgb[x * 3 + 0], 255);
        EXPECT_EQ(rgb[x * 3 + 1], 0);
        EXPECT_EQ(rgb[2 * 9 + x * 3 + 0], 255);
        EXPECT_EQ(rgb[2 * 9 + x * 3 + 2], 255);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "frames/FrameConvert.h"
#include "frames/FrameMailbox.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A slot with its own buffer, sized for width x height.
struct TestSlot {
    explicit TestSlot(int width, int height) : buffer(std::size_t(width) * height * 4, 0xEE) {
        slot.data = buffer.data();
        slot.capacity = static_cast<std::int32_t>(buffer.size());
    }
    Bytes Pixel(int x, int y, int width) const {
        const std::uint8_t* p = buffer.data() + 3 * (std::size_t(y) * width + x);
        return {p[0], p[1], p[2]};
    }
    Bytes buffer;
    FrameSlot slot;
};

Bytes ToBgra(const Bytes& yuv) {
    Bytes out(yuv.size() / 3 * 4);
    Yuv444ToBgra(yuv.data(), out.data(), static_cast<std::int64_t>(yuv.size() / 3));
    return out;
}

// Grey, white, black and the reds a clinician judges come back as they went in.
TEST(FrameConvert, GreysAndRedsBothWays) {
    struct Case {
        Bytes bgr;
        Bytes yuv;
        Bytes bgra;
    } cases[] = {
        {{128, 128, 128}, {126, 128, 128}, {128, 128, 128, 255}},
        {{255, 255, 255}, {234, 128, 128}, {255, 255, 255, 255}},
        {{0, 0, 0}, {16, 128, 128}, {0, 0, 0, 255}},
        {{0, 0, 255}, {82, 91, 240}, {2, 0, 255, 255}},
        {{16, 16, 235}, {86, 96, 224}, {17, 16, 235, 255}},  // the test pattern's red bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bgr));
        TestSlot out(1, 1);
        ASSERT_TRUE(BgrToYuv444(c.bgr.data(), out.slot, 1, 1, ColourParams{}));
        const Bytes yuv = out.Pixel(0, 0, 1);
        EXPECT_EQ(yuv, c.yuv);
        EXPECT_EQ(ToBgra(yuv), c.bgra);
    }
}

TEST(FrameConvert, GainsAreNotClampedBeforeTheFormulasAndShiftsRoundDown) {
    // Red 200 with gain 512 enters as 400: Y 119 (not 82 as with 255), V clamps
    // to 255, and U's negative intermediate -58.3 shifts down to -59.
    const Bytes bgr = {0, 0, 200};
    const Bytes rgb = {200, 0, 0};
    ColourParams params;
    params.gainR = 512;
    TestSlot fromBgr(1, 1);
    TestSlot fromRgb(1, 1);
    ASSERT_TRUE(BgrToYuv444(bgr.data(), fromBgr.slot, 1, 1, params));
    ASSERT_TRUE(RgbToYuv444(rgb.data(), fromRgb.slot, 1, 1, params));
    EXPECT_EQ(fromBgr.Pixel(0, 0, 1), (Bytes{119, 69, 255}));
    EXPECT_EQ(fromRgb.Pixel(0, 0, 1), (Bytes{119, 69, 255}));
    // The means are of the source before the gain.
    EXPECT_FLOAT_EQ(fromBgr.slot.meanR, 200.0f);
    EXPECT_FLOAT_EQ(fromRgb.slot.meanR, 200.0f);
}

// A 3 x 2 source stored bottom-up whose pixels, numbered 1..6 in stored order,
// differ in their first byte. Each output pixel must equal its source pixel
// converted alone (a single pixel has no row or pixel order).
TEST(FrameConvert, FlipAndMirrorFollowEachConvertersSense) {
    struct Case {
        const char* name;
        bool rgb;
        std::int32_t flip;
        std::int32_t mirror;
        std::array<int, 6> shown;  // stored pixel number at each output pixel, top-down
    } cases[] = {
        {"BGR upright", false, 0, 0, {4, 5, 6, 1, 2, 3}},
        {"BGR mirrored", false, 0, 1, {6, 5, 4, 3, 2, 1}},
        {"BGR flipped", false, 1, 0, {1, 2, 3, 4, 5, 6}},
        {"BGR flipped and mirrored", false, 1, 1, {3, 2, 1, 6, 5, 4}},
        {"BGR negative mirror is none", false, -1, -1, {4, 5, 6, 1, 2, 3}},
        {"RGB mirror 0 is right-to-left", true, 0, 0, {6, 5, 4, 3, 2, 1}},
        {"RGB mirror 1 is left-to-right", true, 0, 1, {4, 5, 6, 1, 2, 3}},
        {"RGB mirror -1 is left-to-right", true, 1, -1, {1, 2, 3, 4, 5, 6}},
    };
    const auto convert = [](bool rgb, const std::uint8_t* src, FrameSlot& slot, int w, int h,
                            const ColourParams& params) {
        return rgb ? RgbToYuv444(src, slot, w, h, params) : BgrToYuv444(src, slot, w, h, params);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes source;
        for (int n = 1; n <= 6; ++n) {
            source.insert(source.end(), {static_cast<std::uint8_t>(40 * n), 50, 60});
        }
        ColourParams params;
        params.flip = c.flip;
        params.mirror = c.mirror;
        TestSlot out(3, 2);
        ASSERT_TRUE(convert(c.rgb, source.data(), out.slot, 3, 2, params));
        for (int i = 0; i < 6; ++i) {
            TestSlot single(1, 1);
            ASSERT_TRUE(convert(c.rgb, &source[3 * (c.shown[i] - 1)], single.slot, 1, 1, params));
            EXPECT_EQ(out.Pixel(i % 3, i / 3, 3), single.Pixel(0, 0, 1)) << "output pixel " << i;
        }
    }
}

TEST(FrameConvert, MeansCoverTheWholePicture) {
    // Two pixels: B,G,R = (10, 20, 30) and (30, 60, 90).
    const Bytes bgr = {10, 20, 30, 30, 60, 90};
    TestSlot out(2, 1);
    ColourParams params;
    params.gainB = 1024;  // the means of R, G, B do not see the gains
    ASSERT_TRUE(BgrToYuv444(bgr.data(), out.slot, 2, 1, params));
    EXPECT_FLOAT_EQ(out.slot.meanB, 20.0f);
    EXPECT_FLOAT_EQ(out.slot.meanG, 40.0f);
    EXPECT_FLOAT_EQ(out.slot.meanR, 60.0f);
    const Bytes a = out.Pixel(0, 0, 2);
    const Bytes b = out.Pixel(1, 0, 2);
    EXPECT_FLOAT_EQ(out.slot.meanY, (a[0] + b[0]) / 2.0f);
    EXPECT_FLOAT_EQ(out.slot.meanU, (a[1] + b[1]) / 2.0f);
    EXPECT_FLOAT_EQ(out.slot.meanV, (a[2] + b[2]) / 2.0f);
}

TEST(FrameConvert, MissingOrTooSmallBuffersWriteNothing) {
    const Bytes bgr(4 * 4 * 3, 100);
    TestSlot out(4, 4);
    out.slot.meanR = 7.0f;
    const Bytes before = out.buffer;
    EXPECT_FALSE(BgrToYuv444(nullptr, out.slot, 4, 4, ColourParams{}));
    EXPECT_FALSE(BgrToYuv444(bgr.data(), out.slot, 0, 4, ColourParams{}));
    EXPECT_FALSE(RgbToYuv444(bgr.data(), out.slot, 4, -2, ColourParams{}));
    EXPECT_FALSE(BgrToYuv444(bgr.data(), out.slot, 8, 8, ColourParams{}));  // capacity too small
    FrameSlot empty;
    EXPECT_FALSE(RgbToYuv444(bgr.data(), empty, 4, 4, ColourParams{}));
    EXPECT_EQ(out.buffer, before);
    EXPECT_EQ(out.slot.meanR, 7.0f);
}

// Bands of any height, in every orientation and with gains, leave the slot
// exactly as the whole-picture converter does on the same picture stored
// bottom-up: the same bytes and bit-identical means (which white balance reads).
TEST(FrameConvert, BandsGiveTheWholePicturesBytesAndMeans) {
    constexpr int kW = 37;  // odd and past a vector block, so the scalar tail runs too
    constexpr int kH = 23;
    Bytes topDown(std::size_t(kW) * kH * 3);
    std::mt19937 random(7);
    for (auto& byte : topDown) {
        byte = static_cast<std::uint8_t>(random());
    }
    Bytes bottomUp(topDown.size());
    for (int y = 0; y < kH; ++y) {
        std::copy_n(topDown.begin() + std::ptrdiff_t(y) * kW * 3, kW * 3,
                    bottomUp.begin() + std::ptrdiff_t(kH - 1 - y) * kW * 3);
    }
    for (int bandRows : {1, 5, 16, kH}) {
        for (int flip : {0, 1}) {
            for (int mirror : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "band " << bandRows << " flip " << flip << " mirror " << mirror);
                const ColourParams params{flip, mirror, 300, 200};
                TestSlot whole(kW, kH);
                ASSERT_TRUE(BgrToYuv444(bottomUp.data(), whole.slot, kW, kH, params));
                TestSlot banded(kW, kH);
                BgrBandsToYuv444 converter;
                ASSERT_TRUE(converter.Start(banded.slot, kW, kH, params));
                for (int first = 0; first < kH; first += bandRows) {
                    const int rows = std::min(bandRows, kH - first);
                    ASSERT_TRUE(
                        converter.Band(topDown.data() + std::size_t(first) * kW * 3, first, rows));
                }
                converter.Finish();
                EXPECT_EQ(banded.buffer, whole.buffer);
                const FrameSlot& a = banded.slot;
                const FrameSlot& b = whole.slot;
                EXPECT_EQ((std::array{a.meanR, a.meanG, a.meanB, a.meanY, a.meanU, a.meanV}),
                          (std::array{b.meanR, b.meanG, b.meanB, b.meanY, b.meanU, b.meanV}));
            }
        }
    }
}

TEST(FrameConvert, BandsOutsideThePictureOrWithoutRoomWriteNothing) {
    const Bytes bgr(4 * 4 * 3, 100);
    TestSlot out(4, 4);
    const Bytes before = out.buffer;
    BgrBandsToYuv444 converter;
    EXPECT_FALSE(converter.Start(out.slot, 8, 8, ColourParams{}));  // capacity too small
    EXPECT_FALSE(converter.Band(bgr.data(), 0, 4));
    ASSERT_TRUE(converter.Start(out.slot, 4, 4, ColourParams{}));
    EXPECT_FALSE(converter.Band(bgr.data(), 2, 3));   // past the last row
    EXPECT_FALSE(converter.Band(bgr.data(), -1, 1));  // before the first
    EXPECT_FALSE(converter.Band(bgr.data(), 0, 0));
    EXPECT_FALSE(converter.Band(nullptr, 0, 1));
    EXPECT_EQ(out.buffer, before);
}

}  // namespace

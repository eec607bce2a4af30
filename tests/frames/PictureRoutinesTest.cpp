/*
 * Runs the picture routines on small hand-built pictures of packed Y,U,V bytes, and BGRA for the
 * colour modes, comparing whole output buffers so any changed byte fails, colour bytes included.
 * Flat and LumaAt build and edit pictures. Coordinates packs each pixel's x and y into its own
 * bytes, so a zoomed output shows which source pixel each output pixel came from. Expected values
 * in each table row are worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frames/FrameMailbox.h"
#include "frames/PictureRoutines.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A packed Y,U,V picture of one colour.
Bytes Flat(int width, int height, std::uint8_t y, std::uint8_t u = 90, std::uint8_t v = 170) {
    // Every pixel holds the same three bytes, so a picture of width × height pixels has 3 × width
    // × height bytes.
    Bytes picture;
    for (int i = 0; i < width * height; ++i) {
        picture.insert(picture.end(), {y, u, v});
    }
    return picture;
}

// Luma is the first byte of each three-byte pixel.
std::uint8_t& LumaAt(Bytes& picture, int width, int x, int y) {
    return picture[3 * (std::size_t(y) * width + x)];
}

// A gain of 256 keeps the value: 128 × 300 / 256 = 150, while 200 × 512 / 256 = 400 saturates to
// 255 and any negative gain gives 0.
TEST(ApplyBrightness, ScalesLumaAndSaturates) {
    struct Case {
        std::uint8_t y;
        std::int32_t gain;
        std::uint8_t expected;
    } cases[] = {
        {100, 256, 100}, {128, 300, 150}, {200, 512, 255},   {255, 257, 255},
        {255, 0, 0},     {10, -5, 0},     {1, 1 << 30, 255}, {0, 1 << 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.y) << " x " << c.gain);
        const Bytes source = Flat(3, 1, c.y);
        // Comparing against Flat with the same default U and V also proves the colour bytes pass
        // through untouched.
        Bytes out(source.size());
        ApplyBrightness(source.data(), out.data(), 3, 1, c.gain);
        EXPECT_EQ(out, Flat(3, 1, c.expected));
    }
}

// With no edges there is nothing to enhance at any level, so the output must equal the input byte
// for byte.
TEST(SharpenLuma, FlatPictureIsUnchanged) {
    for (int level = 0; level <= 3; ++level) {
        const Bytes source = Flat(7, 5, 137);
        Bytes out(source.size());
        SharpenLuma(source.data(), out.data(), 7, 5, level, 30);
        EXPECT_EQ(out, source);
    }
}

TEST(SharpenLuma, LoneBrightOrDarkPixelIsEnhancedAndItsNeighboursAreNot) {
    struct Case {
        std::uint8_t background;
        std::uint8_t centre;
        std::int32_t level;
        std::int32_t threshold;
        std::uint8_t expected;
    } cases[] = {
        {100, 110, 3, 30, 158},  // L = 80: +48
        {100, 110, 2, 30, 142},  // +32
        {100, 110, 1, 30, 126},  // +16
        {100, 110, 0, 30, 110},
        {100, 90, 3, 30, 43},    // L = -80: -48.0000019 + 0.5 truncates to -47
        {100, 104, 3, 32, 104},  // L = 32 is not above the threshold
        {100, 104, 3, 31, 123},  // 19.2 + 0.5 truncates to 19
        {200, 230, 3, 30, 255},  // L = 240: +144, clamped
        {60, 30, 3, 30, 0},      // L = -240: -143, clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.centre) << " in " << int(c.background) << " level " << c.level);
        // The spike sits at (2, 2), the middle of a 5 × 5 picture, so all its neighbours are
        // background. With L = 80, levels 1 to 3 add 16, 32 and 48, and level 0 adds nothing.
        Bytes source = Flat(5, 5, c.background);
        LumaAt(source, 5, 2, 2) = c.centre;
        Bytes out(source.size());
        SharpenLuma(source.data(), out.data(), 5, 5, c.level, c.threshold);
        Bytes expected = source;
        LumaAt(expected, 5, 2, 2) = c.expected;
        EXPECT_EQ(out, expected);  // neighbours (L = -10) and colours unchanged
    }
}

TEST(SharpenLuma, BorderRowsAndColumnsAreCopied) {
    struct Case {
        int width, height;
    } cases[] = {{6, 4}, {1, 5}, {2, 2}, {5, 1}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Bytes source = Flat(c.width, c.height, 100);
        // Spikes on every border pixel: a copied border keeps them.
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                if (x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1) {
                    // The spikes run from 200 up to 200 + 5 + 3 = 208, so they still fit a byte,
                    // and each is 100 or more away from the background.
                    LumaAt(source, c.width, x, y) = static_cast<std::uint8_t>(200 + x + y);
                }
            }
        }
        Bytes out(source.size());
        // Level 3 with threshold 30 would alter a spike that size if the routine touched it.
        SharpenLuma(source.data(), out.data(), c.width, c.height, 3, 30);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                if (x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1) {
                    EXPECT_EQ(LumaAt(out, c.width, x, y), LumaAt(source, c.width, x, y))
                        << x << "," << y;
                }
            }
        }
    }
}

// Each pixel carries its own coordinates so a zoomed picture shows where each
// of its pixels came from.
Bytes Coordinates(int width, int height) {
    Bytes picture;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // x goes in 12 bits, the low byte plus the low half of the second byte; y goes in 12
            // bits, the high half of the second byte plus the third. Example: (959, 719) is stored
            // as 0xBF, 0xF3, 44.
            picture.insert(picture.end(), {static_cast<std::uint8_t>(x & 255),
                                           static_cast<std::uint8_t>((x >> 8) | ((y & 15) << 4)),
                                           static_cast<std::uint8_t>(y >> 4)});
        }
    }
    return picture;
}

std::pair<int, int> CoordinatesAt(const Bytes& picture, int width, int x, int y) {
    const std::uint8_t* p = &picture[3 * (std::size_t(y) * width + x)];
    return {p[0] | ((p[1] & 15) << 8), (p[1] >> 4) | (p[2] << 4)};
}

// Step 4 on 1280 × 960 shows the 640 × 480 rectangle from (320, 240), each source pixel covering 2
// × 2 outputs. The last output pixel, (1279, 959), maps to (320 + 639, 240 + 479) = (959, 719).
TEST(DigitalZoom, StepFourDoublesTheCentreRectangle) {
    const int width = 1280;
    const int height = 960;
    const Bytes source = Coordinates(width, height);
    Bytes out(source.size());
    DigitalZoom(source.data(), out.data(), width, height, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(CoordinatesAt(out, width, x, y), std::make_pair(320 + x / 2, 240 + y / 2))
                << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(CoordinatesAt(out, width, width - 1, height - 1), std::make_pair(959, 719));
}

TEST(DigitalZoom, StepZeroAndOutOfRangeStepsStayInsideThePicture) {
    const Bytes source = Coordinates(37, 23);
    Bytes out(source.size());
    DigitalZoom(source.data(), out.data(), 37, 23, 0);
    // A step of 0 or below is no zoom, so the output equals the source.
    EXPECT_EQ(out, source);
    DigitalZoom(source.data(), out.data(), 37, 23, -3);
    EXPECT_EQ(out, source);
    Bytes strongest(source.size());
    DigitalZoom(source.data(), strongest.data(), 37, 23, 8);
    // Steps above 8 give the same picture as step 8.
    DigitalZoom(source.data(), out.data(), 37, 23, 99);
    EXPECT_EQ(out, strongest);
    // Factor 4 on 37 x 23: x0 = trunc((37 - 9.25) / 2) = 13, y0 = trunc((23 - 5.75) / 2) = 8.
    EXPECT_EQ(CoordinatesAt(strongest, 37, 0, 0), std::make_pair(13, 8));
    // The far corner (36, 22) maps back by 36 / 4 = 9 and 22 / 4 = 5, counted from the rectangle's
    // origin.
    EXPECT_EQ(CoordinatesAt(strongest, 37, 36, 22), std::make_pair(13 + 9, 8 + 5));
}

TEST(ColourModes, NbiClearsRedAndGreyMakesBgraInPlace) {
    const Bytes bgra = {10, 20, 30, 40, 50, 60, 70, 80};
    Bytes nbi(bgra.size());
    // Two BGRA pixels: byte 2 of each, red, becomes 0, and the other bytes are copied.
    ApplyNbi(bgra.data(), nbi.data(), 2);
    EXPECT_EQ(nbi, (Bytes{10, 20, 0, 40, 50, 60, 0, 80}));

    const int width = 3;
    const int height = 2;
    // MakeGrey works in place and its output takes four bytes a pixel, so the buffer is sized for
    // BGRA while the Y,U,V input fills only its first 18 bytes.
    Bytes buffer(4 * width * height, 0);
    const Bytes yuv = {16, 1, 2, 50, 3, 4, 100, 5, 6, 150, 7, 8, 200, 9, 10, 235, 11, 12};
    std::copy(yuv.begin(), yuv.end(), buffer.begin());
    MakeGrey(buffer.data(), width, height);
    Bytes expected;
    for (std::uint8_t y : {16, 50, 100, 150, 200, 235}) {
        expected.insert(expected.end(), {y, y, y, 255});
    }
    // Blue, green and red all take the pixel's Y, U and V are dropped, and alpha is 255.
    EXPECT_EQ(buffer, expected);
}

// Gains are scaled so 256 means × 1: red gain 256 × 128 / 64 = 512, blue gain 256 × 128 / 100 =
// 327.68, rounded to 328. A red mean of 0.5 against 255 gives 130560. Zero or tiny means give no
// gains.
TEST(ComputeWhiteBalance, GrayWorldGainsFromTheMeans) {
    struct Case {
        float meanR, meanG, meanB;
        bool hasGains;
        std::int32_t gainR, gainB;
    } cases[] = {
        {64, 128, 100, true, 512, 328},  // 327.68 + 0.5 truncates to 328
        {128, 128, 128, true, 256, 256},     {0, 128, 100, false, 0, 0},
        {100, 128, 0, false, 0, 0},          {0.0001f, 128, 100, false, 0, 0},
        {0.5f, 255, 255, true, 130560, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.meanR << "," << c.meanG << "," << c.meanB);
        // A default slot with only its three colour means set.
        FrameSlot slot;
        slot.meanR = c.meanR;
        slot.meanG = c.meanG;
        slot.meanB = c.meanB;
        const auto gains = ComputeWhiteBalance(slot);
        ASSERT_EQ(gains.has_value(), c.hasGains);
        if (gains) {
            EXPECT_EQ(gains->gainR, c.gainR);
            EXPECT_EQ(gains->gainB, c.gainB);
        }
    }
}

}  // namespace

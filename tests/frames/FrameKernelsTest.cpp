// Every vector kernel against the scalar reference, byte for byte, on random
// pictures of awkward sizes (tails of every length, tiles of the sharpening).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "frames/FrameKernels.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fk = frame_kernels;

struct Size {
    std::int32_t width, height;
};

// Widths just under, at and over 32, and several odd larger widths, leave tails of many lengths
// after whole vector blocks, and height 1 checks a single row.
constexpr Size kSizes[] = {{1, 1},  {2, 3},   {3, 3},  {31, 7},  {32, 4},
                           {33, 5}, {65, 17}, {97, 3}, {515, 6}, {1031, 9}};

// Random bytes with flat patches, so both sides of the sharpening threshold
// and both skipping and computing vector blocks occur.
Bytes RandomPicture(std::size_t bytes, std::uint32_t seed) {
    // Each picture is seeded from its size, so a failure repeats with the same bytes.
    std::mt19937 random(seed);
    Bytes picture(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        // Every third run of 300 bytes is a flat 120, 121, 122 pattern. For example, byte 905
        // falls in run 3, which is flat, and gets the value 122.
        picture[i] = (i / 300) % 3 == 0 ? static_cast<std::uint8_t>(120 + (i % 3))
                                        : static_cast<std::uint8_t>(random());
    }
    return picture;
}

// Every test in this fixture calls avx2 or avxvnni builds, so a CPU without AVX2 skips it rather
// than running unsupported instructions.
class FrameKernels : public testing::Test {
  protected:
    void SetUp() override {
        if (!fk::avx2::Available()) {
            GTEST_SKIP() << "this CPU has no AVX2; only the reference runs";
        }
    }
};

std::string Describe(Size s) {
    return std::to_string(s.width) + " x " + std::to_string(s.height);
}

// The converter's vector builds that this CPU runs.
struct Converter {
    const char* name;
    // The scalar and vector converters share this signature, so the round trip test can mix them
    // in one list.
    void (*toYuv444)(const fk::YuvJob&, fk::ChannelSums&);
};
// AVX2 is listed unconditionally because every caller first checks avx2::Available, while AVX-VNNI
// is added only when the CPU reports it.
std::vector<Converter> VectorConverters() {
    std::vector<Converter> converters = {{"AVX2", fk::avx2::ToYuv444}};
    if (fk::avxvnni::Available()) {
        converters.push_back({"AVX-VNNI", fk::avxvnni::ToYuv444});
    }
    return converters;
}

TEST_F(FrameKernels, ToYuv444MatchesForEveryOrientationAndGain) {
    // The gains include zero, negatives and values beyond 16 bits such as 32768 and 70000, so the
    // vector paths must match the reference outside the normal range too.
    const std::int32_t gains[][2] = {{256, 256}, {0, 32767}, {300, 97}, {32768, 256}, {-5, 70000}};
    for (Size size : kSizes) {
        const std::size_t bytes = std::size_t(3) * size.width * size.height;
        // The seed follows the size, for example 31 x 7 gives 31 * 31 + 7 = 968.
        const Bytes source = RandomPicture(bytes, size.width * 31u + size.height);
        // The three low bits of variant set the job's three flags, so all eight combinations run.
        for (int variant = 0; variant < 8; ++variant) {
            for (const auto& gain : gains) {
                SCOPED_TRACE(Describe(size) + " variant " + std::to_string(variant) + " gains " +
                             std::to_string(gain[0]) + "," + std::to_string(gain[1]));
                // Seven guard bytes of 0xAB after the picture are compared too, so a write past
                // the end shows as a mismatch.
                Bytes expected(bytes + 7, 0xAB);
                fk::YuvJob job{source.data(),
                               expected.data(),
                               size.width,
                               size.height,
                               (variant & 1) != 0,
                               (variant & 2) != 0,
                               (variant & 4) != 0,
                               gain[0],
                               gain[1]};
                fk::ChannelSums expectedSums;
                // The reference fills expected first, and the same job is reused for each vector
                // build with only dst changed.
                fk::scalar::ToYuv444(job, expectedSums);
                for (const Converter& converter : VectorConverters()) {
                    SCOPED_TRACE(converter.name);
                    Bytes actual(bytes + 7, 0xAB);
                    job.dst = actual.data();
                    fk::ChannelSums actualSums;
                    converter.toYuv444(job, actualSums);
                    // ASSERT stops at the first byte mismatch, before six sum comparisons repeat
                    // the failure.
                    ASSERT_EQ(actual, expected);
                    EXPECT_EQ(actualSums.r, expectedSums.r);
                    EXPECT_EQ(actualSums.g, expectedSums.g);
                    EXPECT_EQ(actualSums.b, expectedSums.b);
                    EXPECT_EQ(actualSums.y, expectedSums.y);
                    EXPECT_EQ(actualSums.u, expectedSums.u);
                    EXPECT_EQ(actualSums.v, expectedSums.v);
                }
            }
        }
    }
}

// Rows wider than one flush of the 16-bit sums (1024 pixels), with every
// byte 255 and gains that saturate Y, U and V: each sum word then grows by its
// largest step, so a flush that comes too late wraps it.
TEST_F(FrameKernels, ToYuv444SumsSurviveWideSaturatedRows) {
    // Every width exceeds 1024 pixels, and 1025 is one past it, so each row needs at least one
    // flush of the 16-bit sums.
    const Size sizes[] = {{2100, 2}, {1025, 3}, {4096, 1}};
    for (Size size : sizes) {
        const std::size_t bytes = std::size_t(3) * size.width * size.height;
        for (std::int32_t gain : {256, 32767}) {
            SCOPED_TRACE(Describe(size) + " gain " + std::to_string(gain));
            const Bytes source(bytes, 255);
            Bytes expected(bytes);
            fk::YuvJob job{source.data(), expected.data(), size.width, size.height, false,
                           false,         false,           gain,       gain};
            fk::ChannelSums expectedSums;
            fk::scalar::ToYuv444(job, expectedSums);
            for (const Converter& converter : VectorConverters()) {
                SCOPED_TRACE(converter.name);
                Bytes actual(bytes);
                job.dst = actual.data();
                fk::ChannelSums actualSums;
                converter.toYuv444(job, actualSums);
                ASSERT_EQ(actual, expected);
                EXPECT_EQ(actualSums.y, expectedSums.y);
                EXPECT_EQ(actualSums.u, expectedSums.u);
                EXPECT_EQ(actualSums.v, expectedSums.v);
                // Green is checked against a direct count rather than the reference, for example
                // 255 * 2100 * 2 = 1071000.
                EXPECT_EQ(actualSums.g, std::uint64_t{255} * size.width * size.height);
                EXPECT_EQ(actualSums.r, expectedSums.r);
                EXPECT_EQ(actualSums.b, expectedSums.b);
            }
        }
    }
}

// The 32-bit outputs start with a few scalar pixels up to a 32-byte boundary;
// buffers at every offset (also ones no pixel count can align) give the same bytes.
TEST_F(FrameKernels, ThirtyTwoBitOutputsMatchAtEveryBufferOffset) {
    constexpr std::int64_t kPixels = 77;
    const Bytes yuv = RandomPicture(3 * kPixels, 5);
    // Offsets 0 to 31 start the output at every position relative to a 32-byte boundary, so each
    // count of leading scalar pixels occurs.
    for (std::size_t offset = 0; offset < 32; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        // The 4 * 77 + 32 + 5 = 345 byte buffer leaves 0xCD guard bytes both before and after the
        // written area at every offset.
        Bytes expected(4 * kPixels + 32 + 5, 0xCD);
        Bytes actual = expected;
        fk::scalar::Yuv444ToBgra(yuv.data(), expected.data() + offset, kPixels);
        fk::avx2::Yuv444ToBgra(yuv.data(), actual.data() + offset, kPixels);
        EXPECT_EQ(actual, expected) << "Yuv444ToBgra";

        // MakeGrey works in place, so the YUV bytes are copied into a zeroed buffer at the offset,
        // and actual starts as an exact copy.
        expected.assign(4 * kPixels + 32, 0);
        std::copy(yuv.begin(), yuv.end(), expected.begin() + offset);
        actual = expected;
        fk::scalar::MakeGrey(expected.data() + offset, kPixels);
        fk::avx2::MakeGrey(actual.data() + offset, kPixels);
        EXPECT_EQ(actual, expected) << "MakeGrey";
    }
}

TEST_F(FrameKernels, PixelRoutinesMatch) {
    for (Size size : kSizes) {
        SCOPED_TRACE(Describe(size));
        // The pixel count is 64-bit so that 3 * pixels and 4 * pixels cannot overflow an int.
        const std::int64_t pixels = std::int64_t{size.width} * size.height;
        const Bytes yuv = RandomPicture(3 * pixels, size.width + size.height * 7u);
        const Bytes bgra = RandomPicture(4 * pixels, size.width * 3u);

        Bytes expected(4 * pixels + 5, 0xCD);
        Bytes actual = expected;
        fk::scalar::Yuv444ToBgra(yuv.data(), expected.data(), pixels);
        fk::avx2::Yuv444ToBgra(yuv.data(), actual.data(), pixels);
        EXPECT_EQ(actual, expected) << "Yuv444ToBgra";

        // The gains run from zero through 256 up to 65535, so both small and saturating products
        // are compared.
        for (std::int32_t gain : {0, 1, 255, 256, 300, 4095, 65535}) {
            expected.assign(3 * pixels + 5, 0xCD);
            actual = expected;
            fk::scalar::ApplyBrightness(yuv.data(), expected.data(), pixels, gain);
            fk::avx2::ApplyBrightness(yuv.data(), actual.data(), pixels, gain);
            EXPECT_EQ(actual, expected) << "ApplyBrightness gain " << gain;
        }

        expected.assign(4 * pixels + 5, 0xCD);
        actual = expected;
        fk::scalar::ApplyNbi(bgra.data(), expected.data(), pixels);
        fk::avx2::ApplyNbi(bgra.data(), actual.data(), pixels);
        EXPECT_EQ(actual, expected) << "ApplyNbi";

        // Here too, MakeGrey rewrites the YUV copy inside a buffer sized for 32-bit pixels.
        expected.assign(4 * pixels, 0);
        std::copy(yuv.begin(), yuv.end(), expected.begin());
        actual = expected;
        fk::scalar::MakeGrey(expected.data(), pixels);
        fk::avx2::MakeGrey(actual.data(), pixels);
        EXPECT_EQ(actual, expected) << "MakeGrey";
    }
}

// Random bytes, and bytes of only 0 and 255, which reach the extreme Laplacians.
TEST_F(FrameKernels, SharpenLumaMatchesForEveryLevelAndThreshold) {
    for (Size size : kSizes) {
        const std::int64_t pixels = std::int64_t{size.width} * size.height;
        const Bytes random = RandomPicture(3 * pixels, size.height * 13u + size.width);
        Bytes extremes = random;
        // Bytes forced to 0 or 255 make neighbouring luma differ as much as possible.
        for (std::uint8_t& byte : extremes) {
            byte = byte < 128 ? 0 : 255;
        }
        for (const Bytes* yuv : {&random, static_cast<const Bytes*>(&extremes)}) {
            for (std::int32_t level = 0; level <= 3; ++level) {
                // The thresholds run from below zero up to 2040, so every block is sharpened at
                // one end and none at the other.
                for (std::int32_t threshold : {-1, 0, 30, 200, 2040}) {
                    SCOPED_TRACE(Describe(size) + " level " + std::to_string(level) +
                                 " threshold " + std::to_string(threshold));
                    Bytes expected(3 * pixels + 5, 0xCD);
                    Bytes actual = expected;
                    fk::scalar::SharpenLuma(yuv->data(), expected.data(), size.width, size.height,
                                            level, threshold);
                    fk::avx2::SharpenLuma(yuv->data(), actual.data(), size.width, size.height,
                                          level, threshold);
                    ASSERT_EQ(actual, expected);
                }
            }
        }
    }
}

TEST_F(FrameKernels, DigitalZoomMatchesForEveryStep) {
    for (Size size : kSizes) {
        const std::int64_t pixels = std::int64_t{size.width} * size.height;
        const Bytes yuv = RandomPicture(3 * pixels, size.width * 5u + size.height);
        // Every table step is tried, and the kernels take the reciprocal of the factor.
        for (float factor : fk::kZoomFactor) {
            SCOPED_TRACE(Describe(size) + " factor " + std::to_string(factor));
            const float k = 1.0f / factor;
            Bytes expected(3 * pixels + 5, 0xCD);
            Bytes actual = expected;
            fk::scalar::DigitalZoom(yuv.data(), expected.data(), size.width, size.height, k);
            fk::avx2::DigitalZoom(yuv.data(), actual.data(), size.width, size.height, k);
            ASSERT_EQ(actual, expected);
        }
    }
}

// Every 8-bit colour, converted for the live view and back to 32 bits for the
// screen, comes back within 2 levels, through the reference and every vector
// path this CPU runs (a red that comes back darker misleads a clinician).
TEST(FrameKernelsRoundTrip, EveryColourComesBackWithinTwoLevels) {
    // The scalar reference is always part of both lists, so the round trip runs even without AVX2.
    std::vector<Converter> forward = {{"scalar", fk::scalar::ToYuv444}};
    struct Backward {
        const char* name;
        void (*toBgra)(const std::uint8_t*, std::uint8_t*, std::int64_t);
    };
    std::vector<Backward> backward = {{"scalar", fk::scalar::Yuv444ToBgra}};
    if (fk::avx2::Available()) {
        for (const Converter& c : VectorConverters()) {
            forward.push_back(c);
        }
        backward.push_back({"AVX2", fk::avx2::Yuv444ToBgra});
    }
    // One picture per red level: blue across, green down.
    constexpr std::int32_t kSide = 256;
    // 256 x 256 pixels times 256 red levels cover all 16777216 8-bit colours.
    constexpr std::int64_t kPixels = kSide * kSide;
    Bytes bgr(3 * kPixels);
    Bytes yuv(3 * kPixels);
    Bytes bgra(4 * kPixels);
    for (const Converter& to : forward) {
        for (const Backward& back : backward) {
            SCOPED_TRACE(std::string(to.name) + " then " + back.name);
            int worst[3] = {0, 0, 0};
            for (int red = 0; red < 256; ++red) {
                for (std::int64_t i = 0; i < kPixels; ++i) {
                    // Blue is the column and green the row, so pixel 515 gets blue 3 and green 2.
                    bgr[3 * i] = static_cast<std::uint8_t>(i % kSide);
                    bgr[3 * i + 1] = static_cast<std::uint8_t>(i / kSide);
                    bgr[3 * i + 2] = static_cast<std::uint8_t>(red);
                }
                // Pixel i of the output is compared with pixel i of the input below, so these
                // flags must leave every pixel in place.
                fk::YuvJob job{bgr.data(), yuv.data(), kSide, kSide, false, true, false, 256, 256};
                fk::ChannelSums sums;
                to.toYuv444(job, sums);
                back.toBgra(yuv.data(), bgra.data(), kPixels);
                for (std::int64_t i = 0; i < kPixels; ++i) {
                    for (int c = 0; c < 3; ++c) {
                        // The bytes are promoted to int before subtracting, so abs receives the
                        // signed difference.
                        worst[c] = std::max(worst[c], std::abs(bgra[4 * i + c] - bgr[3 * i + c]));
                    }
                    // Every output pixel must be opaque.
                    ASSERT_EQ(bgra[4 * i + 3], 255);
                }
            }
            EXPECT_LE(worst[0], 2) << "blue";
            EXPECT_LE(worst[1], 2) << "green";
            EXPECT_LE(worst[2], 2) << "red";
        }
    }
}

}  // namespace

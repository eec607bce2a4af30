// Every sample, whatever its format, must reach the mailbox exactly as
// BgrToYuv444 makes it from the same picture as 24-bit BGR bottom-up.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

#include "capture/SampleGrabberCB.h"
#include "tests/capture/CaptureTestUtil.h"

namespace {

// Every sample and every reference is 48 x 32, so a tight B,G,R row is 144 bytes.
constexpr int kW = 48;
constexpr int kH = 32;

// Runs one sample through a grabber; the Ready picture, or nothing.
std::optional<ConvertedPicture> Deliver(const RawFrame& frame, const ColourParams& params,
                                        bool enabled = true) {
    // A fresh grabber per sample keeps cases apart; it gets its size, prepared slots, enabled
    // state and colour parameters before the one frame, and a frame it drops leaves no slot to
    // read.
    CSampleGrabberCB grabber;
    grabber.SetStreamSize(kW, kH);
    EXPECT_TRUE(grabber.Mailbox().PrepareSlots(kW, kH));
    grabber.SetEnabled(enabled);
    grabber.SetColourParams(params);
    grabber.OnFrame(frame);
    FrameSlot* slot = grabber.Mailbox().AcquireForRead();
    if (!slot) {
        return std::nullopt;
    }
    EXPECT_EQ(slot->format, kFormatPackedYuv444);
    EXPECT_EQ(slot->width, kW);
    EXPECT_EQ(slot->height, kH);
    return FromSlot(*slot);
}

// How a test sample is made from the top-down reference picture, and the
// bottom-up B,G,R picture the reference converter gets for it.
struct SampleKind {
    const char* name;
    int code;
    // make builds the sample and sets its row stride, 0 for JPEG; bottomUp gives the picture the
    // reference conversion should see for that sample.
    std::vector<std::uint8_t> (*make)(const std::vector<std::uint8_t>& bgr, int& stride);
    std::vector<std::uint8_t> (*bottomUp)(const std::vector<std::uint8_t>& sample);
};

std::vector<std::uint8_t> Same(const std::vector<std::uint8_t>& bgr, int& stride) {
    stride = kW * 3;
    return bgr;
}

std::vector<std::uint8_t> PaddedRows(const std::vector<std::uint8_t>& bgr, int& stride) {
    // Rows of 160 bytes, the 16 extra bytes filled with AB, so reading padding as pixels would
    // change the result.
    stride = kW * 3 + 16;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * kH, 0xAB);
    for (int y = 0; y < kH; ++y) {
        std::memcpy(&out[y * stride], &bgr[y * kW * 3], kW * 3);
    }
    return out;
}

std::vector<std::uint8_t> WithAlpha(const std::vector<std::uint8_t>& bgr, int& stride) {
    stride = kW * 4;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH * 4);
    for (int i = 0; i < kW * kH; ++i) {
        std::memcpy(&out[i * 4], &bgr[i * 3], 3);
        out[i * 4 + 3] = static_cast<std::uint8_t>(i);  // X byte: must be ignored
    }
    return out;
}

template <int Subsampling, bool StripTables>
std::vector<std::uint8_t> Jpeg(const std::vector<std::uint8_t>& bgr, int& stride) {
    // A JPEG has no row stride, so it is reported as 0.
    stride = 0;
    std::vector<std::uint8_t> jpeg = EncodeJpeg(bgr, kW, kH, Subsampling);
    return StripTables ? StripHuffmanTables(jpeg) : jpeg;
}

// Raw formats carry the reference pixels exactly, so their bottom-up picture is rebuilt from the
// reference and the sample itself is ignored.
std::vector<std::uint8_t> BottomUpOfReference(const std::vector<std::uint8_t>&) {
    return ReverseRows(MakeBgrPicture(kW, kH), kW, kH);
}

// An independent route: libjpeg-turbo writing the picture bottom-up itself.
std::vector<std::uint8_t> DecodeBottomUp(const std::vector<std::uint8_t>& jpeg) {
    // JPEG loses detail, so the reference must be the decoded pixels; TJFLAG_BOTTOMUP writes the
    // last picture row first.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH * 3);
    tjhandle tj = tjInitDecompress();
    EXPECT_EQ(tjDecompress2(tj, jpeg.data(), jpeg.size(), out.data(), kW, 0, kH, TJPF_BGR,
                            TJFLAG_BOTTOMUP),
              0);
    tjDestroy(tj);
    return out;
}

// Crossed with the four parameter sets below, these six kinds give 24 test cases.
const SampleKind kKinds[] = {
    {"Rgb24", kFormatRgb24, Same, BottomUpOfReference},
    {"Rgb24PaddedRows", kFormatRgb24, PaddedRows, BottomUpOfReference},
    {"Rgb32", kFormatRgb32, WithAlpha, BottomUpOfReference},
    {"Mjpg422", kFormatMjpg, Jpeg<TJSAMP_422, false>, DecodeBottomUp},
    {"Mjpg420", kFormatMjpg, Jpeg<TJSAMP_420, false>, DecodeBottomUp},
    {"MjpgWithoutHuffmanTables", kFormatMjpg, Jpeg<TJSAMP_422, true>, DecodeBottomUp},
};

// Fields in order flip, mirror, red gain, blue gain, with 256 as unity gain.
const ColourParams kParams[] = {
    {0, 0, 256, 256},  // upright, as cameras deliver
    {1, 0, 256, 256},  // flipped
    {0, 1, 300, 200},  // mirrored, with white-balance gains
    {1, 1, 512, 100},  // both, red gain beyond unity
};

// Each test gets one kind and one parameter set from the combined list.
class SampleFormats : public testing::TestWithParam<std::tuple<SampleKind, ColourParams>> {};

TEST_P(SampleFormats, ReachMailboxExactlyAsBottomUpBgrConversion) {
    const auto& [kind, params] = GetParam();
    int stride = 0;
    std::vector<std::uint8_t> sample = kind.make(MakeBgrPicture(kW, kH), stride);
    // A failed JPEG encoding shows up here as an empty sample.
    ASSERT_FALSE(sample.empty());
    RawFrame frame{kind.code, kW, kH, stride, sample.data(), sample.size()};

    std::optional<ConvertedPicture> got = Deliver(frame, params);
    ASSERT_TRUE(got.has_value());
    ConvertedPicture want = ConvertBottomUp(kind.bottomUp(sample), kW, kH, params);
    // Bytes and all six means must be equal exactly, with no tolerance.
    EXPECT_EQ(got->yuv, want.yuv);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(got->means[i], want.means[i]) << "mean " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, SampleFormats,
                         testing::Combine(testing::ValuesIn(kKinds), testing::ValuesIn(kParams)),
                         [](const auto& test) {
                             const ColourParams& p = std::get<1>(test.param);
                             return std::string(std::get<0>(test.param).name) + "_flip" +
                                    std::to_string(p.flip) + "_mirror" + std::to_string(p.mirror) +
                                    "_gains" + std::to_string(p.gainR) + "_" +
                                    std::to_string(p.gainB);
                         });

TEST(SampleGrabber, StrippedJpegReallyHasNoHuffmanTables) {
    int stride = 0;
    std::vector<std::uint8_t> full = Jpeg<TJSAMP_422, false>(MakeBgrPicture(kW, kH), stride);
    std::vector<std::uint8_t> bare = Jpeg<TJSAMP_422, true>(MakeBgrPicture(kW, kH), stride);
    const std::uint8_t dht[] = {0xFF, 0xC4};
    // The full JPEG must hold an FF C4 pair and the stripped one none anywhere, scan data
    // included.
    EXPECT_NE(std::search(full.begin(), full.end(), dht, dht + 2), full.end());
    EXPECT_EQ(std::search(bare.begin(), bare.end(), dht, dht + 2), bare.end());
}

// YUY2 colours in limited range, and the row order: the first sample row
// (bright) must end up on top unless the picture is flipped.
TEST(SampleGrabber, Yuy2ColoursAndRowOrder) {
    struct Case {
        std::uint8_t y, u, v;
        std::uint8_t wantY, wantU, wantV;
    };
    const Case cases[] = {{126, 128, 128, 126, 128, 128},  // mid grey stays grey
                          {235, 128, 128, 234, 128, 128},  // white: 255 BGR gives Y 234
                          {16, 128, 128, 16, 128, 128},    // black
                          {82, 90, 240, 82, 90, 240}};     // red
    for (const Case& c : cases) {
        for (int flip : {0, 1}) {
            std::vector<std::uint8_t> yuy2(static_cast<std::size_t>(kW) * kH * 2);
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; x += 2) {
                    // YUY2 packs two pixels in four bytes, Y0 U Y1 V, so a row is 96 bytes and x
                    // steps by 2.
                    std::uint8_t* p = &yuy2[(y * kW + x) * 2];
                    const std::uint8_t luma = y == 0 ? c.y : 16;  // only the first row coloured
                    const std::uint8_t u = y == 0 ? c.u : 128;
                    const std::uint8_t v = y == 0 ? c.v : 128;
                    p[0] = luma, p[1] = u, p[2] = luma, p[3] = v;
                }
            }
            RawFrame frame{kFormatYuy2, kW, kH, kW * 2, yuy2.data(), yuy2.size()};
            std::optional<ConvertedPicture> got = Deliver(frame, {flip, 0, 256, 256});
            ASSERT_TRUE(got.has_value());
            // With flip the coloured first row must come out as the bottom row, 31; without it, as
            // row 0.
            const std::size_t row = flip ? kH - 1 : 0;
            // Pixel 5 of that row, 15 bytes in, with small tolerances for rounding in the
            // conversion.
            const std::uint8_t* px = &got->yuv[row * kW * 3 + 5 * 3];
            EXPECT_NEAR(px[0], c.wantY, 2) << int(c.y) << " flip " << flip;
            EXPECT_NEAR(px[1], c.wantU, 3) << int(c.y) << " flip " << flip;
            EXPECT_NEAR(px[2], c.wantV, 3) << int(c.y) << " flip " << flip;
            // The opposite row's first pixel must stay black, so the colour did not reach both
            // rows.
            const std::uint8_t* other = &got->yuv[(kH - 1 - row) * kW * 3];
            EXPECT_EQ(other[0], 16);
        }
    }
}

// Samples that cannot be converted are dropped: no picture, no crash.
TEST(SampleGrabber, DropsSamplesItCannotConvert) {
    std::vector<std::uint8_t> bgr = MakeBgrPicture(kW, kH);
    int stride = 0;
    std::vector<std::uint8_t> jpeg = Jpeg<TJSAMP_422, false>(bgr, stride);
    std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    std::vector<std::uint8_t> small = EncodeJpeg(MakeBgrPicture(16, 16), 16, 16, TJSAMP_422);
    std::vector<std::uint8_t> garbage(4000, 0x5A);
    struct Case {
        const char* what;
        RawFrame frame;
        bool enabled;
    };
    // Each case breaks one thing against the 48 x 32 stream: half the width, one byte short, a
    // stride of 96 below the 144-byte row, no data pointer, no format, half a JPEG, a 16 x 16
    // JPEG, bytes with no JPEG in them, or 100 bytes where YUY2 needs 3072.
    const Case cases[] = {
        {"grabbing not started", {kFormatRgb24, kW, kH, kW * 3, bgr.data(), bgr.size()}, false},
        {"other size", {kFormatRgb24, kW / 2, kH, kW * 3 / 2, bgr.data(), bgr.size()}, true},
        {"short buffer", {kFormatRgb24, kW, kH, kW * 3, bgr.data(), bgr.size() - 1}, true},
        {"stride below a row", {kFormatRgb24, kW, kH, kW * 2, bgr.data(), bgr.size()}, true},
        {"no data", {kFormatRgb24, kW, kH, kW * 3, nullptr, bgr.size()}, true},
        {"unknown format", {kFormatNone, kW, kH, kW * 3, bgr.data(), bgr.size()}, true},
        {"truncated jpeg", {kFormatMjpg, kW, kH, 0, truncated.data(), truncated.size()}, true},
        {"jpeg of another size", {kFormatMjpg, kW, kH, 0, small.data(), small.size()}, true},
        {"not a jpeg", {kFormatMjpg, kW, kH, 0, garbage.data(), garbage.size()}, true},
        {"odd yuy2 short", {kFormatYuy2, kW, kH, kW * 2, bgr.data(), 100}, true},
    };
    for (const Case& c : cases) {
        // Default colour parameters are enough, as nothing should be converted.
        EXPECT_FALSE(Deliver(c.frame, {}, c.enabled).has_value()) << c.what;
    }
}

}  // namespace

// A WiFi camera picture reaches the mailbox exactly as a USB camera's MJPG
// sample of the same bytes does, in every chroma subsampling; the slots follow
// the picture size, and pictures the network made up or cut are skipped.

#include "camera/WifiPicture.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstring>
#include <vector>

#include "capture/SampleGrabberCB.h"
#include "capture/TestPattern.h"
#include "frames/FrameMailbox.h"

namespace {

// Renders test pattern 17 as top-down B,G,R and compresses it at quality 85 with the given chroma
// subsampling; a pitch of 0 lets turbojpeg take width times 3 as the row length, and a failed
// compression is recorded as a test failure.
std::vector<std::uint8_t> Jpeg(int width, int height, int subsampling) {
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * height * 3);
    RenderTestPattern(17, width, height, bgr.data());
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(
        tjCompress2(tj, bgr.data(), width, 0, height, TJPF_BGR, &jpeg, &size, subsampling, 85, 0),
        0);
    // The bytes are copied out because the compressed buffer belongs to turbojpeg and must be
    // handed back with tjFree.
    std::vector<std::uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

// Only the packed 3-byte-per-pixel picture is compared, not the spare capacity behind it: for 64 x
// 40 that is 7680 bytes.
std::vector<std::uint8_t> SlotBytes(const FrameSlot& slot) {
    return {slot.data, slot.data + static_cast<std::size_t>(slot.width) * slot.height * 3};
}

bool Convert(WifiPicture& picture, const std::vector<std::uint8_t>& jpeg, FrameMailbox& mailbox,
             const ColourParams& params = {}) {
    return picture.Convert(jpeg.data(), jpeg.size(), mailbox, params);
}

TEST(WifiPicture, EverySubsamplingConvertsLikeTheUsbPath) {
    // 40 rows: the last band of rows is a short one.
    constexpr int kW = 64;
    constexpr int kH = 40;
    // Gains count 256 as unity, so the mirrored case lifts red and the flipped case lowers blue;
    // each subsampling runs with both.
    const ColourParams mirrored{.flip = 0, .mirror = 1, .gainR = 300, .gainB = 256};
    const ColourParams flipped{.flip = 1, .mirror = 0, .gainR = 256, .gainB = 200};
    const struct {
        int subsampling;
        ColourParams params;
    } cases[] = {{TJSAMP_420, mirrored}, {TJSAMP_422, mirrored}, {TJSAMP_444, mirrored},
                 {TJSAMP_420, flipped},  {TJSAMP_422, flipped},  {TJSAMP_444, flipped}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "subsampling " << c.subsampling << " flip " << c.params.flip);
        const std::vector<std::uint8_t> jpeg = Jpeg(kW, kH, c.subsampling);

        WifiPicture picture;
        ASSERT_TRUE(picture.IsReady());
        FrameMailbox wifi;
        ASSERT_TRUE(Convert(picture, jpeg, wifi, c.params));
        FrameSlot* got = wifi.AcquireForRead();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->format, kFormatPackedYuv444);
        EXPECT_EQ(got->width, kW);
        EXPECT_EQ(got->height, kH);

        // The USB grabber converts only once it has a stream size and prepared slots and is
        // enabled; its MJPG frame carries stride 0 because a JPEG has no fixed row length.
        CSampleGrabberCB usb;
        usb.SetStreamSize(kW, kH);
        ASSERT_TRUE(usb.Mailbox().PrepareSlots(kW, kH));
        usb.SetEnabled(true);
        usb.SetColourParams(c.params);
        usb.OnFrame({kFormatMjpg, kW, kH, 0, jpeg.data(), jpeg.size()});
        FrameSlot* expected = usb.Mailbox().AcquireForRead();
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(SlotBytes(*got), SlotBytes(*expected));
        EXPECT_NEAR(got->meanR, expected->meanR, 1e-3);
        EXPECT_NEAR(got->meanY, expected->meanY, 1e-3);
    }
}

TEST(WifiPicture, SlotsFollowTheSizeEvenWhileOneIsRead) {
    WifiPicture picture;
    FrameMailbox mailbox;
    ASSERT_TRUE(Convert(picture, Jpeg(64, 48, TJSAMP_420), mailbox));
    // The video thread holds the small picture while a larger one comes.
    FrameSlot* reading = mailbox.AcquireForRead();
    ASSERT_NE(reading, nullptr);
    for (int i = 0; i < 3; ++i) {
        // Each larger picture must still land in the free slot while the other one is held.
        ASSERT_TRUE(Convert(picture, Jpeg(160, 120, TJSAMP_422), mailbox));
    }
    mailbox.ReleaseAfterRead(*reading);
    // Both slots, the one read before included, now carry the large size.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Convert(picture, Jpeg(160, 120, TJSAMP_422), mailbox));
        FrameSlot* slot = mailbox.AcquireForRead();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->width, 160);
        EXPECT_EQ(slot->height, 120);
        // Capacity is checked against 4 bytes per pixel, 160 x 120 x 4 = 76800, not just the 3 the
        // picture fills.
        EXPECT_GE(slot->capacity, 160 * 120 * 4);
        mailbox.ReleaseAfterRead(*slot);
    }
}

TEST(WifiPicture, MadeUpAndDamagedPicturesAreSkipped) {
    const std::vector<std::uint8_t> good = Jpeg(64, 48, TJSAMP_420);
    // The frame header's height and width (after FF C0, length and precision).
    const auto claiming = [&](int width, int height) {
        std::vector<std::uint8_t> jpeg = good;
        // The search starts after the two-byte start marker and stops before bytes i+5 to i+8
        // could run past the end; only the first FF C0 is changed, with height then width written
        // high byte first, so 4097 becomes 10 01.
        for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
                jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
                jpeg[i + 6] = static_cast<std::uint8_t>(height);
                jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
                jpeg[i + 8] = static_cast<std::uint8_t>(width);
                break;
            }
        }
        return jpeg;
    };
    // The first half of a real picture, and 500 bytes that hold no JPEG marker at all.
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
    const std::vector<std::uint8_t> notJpeg(500, 0x42);

    WifiPicture picture;
    FrameMailbox mailbox;
    // Each bad picture must be refused without leaving a slot to read.
    for (const auto& bad : {claiming(60000, 60000), claiming(4097, 48), cut, notJpeg}) {
        EXPECT_FALSE(Convert(picture, bad, mailbox));
        EXPECT_EQ(mailbox.AcquireForRead(), nullptr);
    }
    EXPECT_LE(mailbox.SlotA().capacity, 64 * 48 * 4) << "no buffer was made for a claimed size";
    // A good picture still converts afterwards, so a refusal leaves the converter usable.
    ASSERT_TRUE(Convert(picture, good, mailbox));
    EXPECT_NE(mailbox.AcquireForRead(), nullptr);
}

}  // namespace

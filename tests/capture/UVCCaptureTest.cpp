// CUVCCapture's rules over the virtual backend: the ten-device limit, the
// format list, the MJPG check, building with and without a requested format,
// and the camera controls.

#include <gtest/gtest.h>

#include "capture/UVCCapture.h"
#include "capture/VirtualBackend.h"

namespace {

VirtualCameraSpec Camera(std::string name, std::string vidPid, std::vector<StreamFormat> formats) {
    return {std::move(name), std::move(vidPid), std::move(formats)};
}

const std::vector<StreamFormat> kModes = {
    {kFormatYuy2, 64, 48, 30}, {kFormatMjpg, 128, 96, 30}, {kFormatMjpg, 64, 48, 15}};

struct Fixture {
    explicit Fixture(std::vector<VirtualCameraSpec> cams) {
        auto owned = std::make_unique<VirtualBackend>(std::move(cams));
        backend = owned.get();
        capture = std::make_unique<CUVCCapture>(std::move(owned));
    }
    VirtualBackend* backend;
    std::unique_ptr<CUVCCapture> capture;
};

TEST(UVCCapture, TwelveCamerasListTen) {
    std::vector<VirtualCameraSpec> cams;
    for (int i = 0; i < 12; ++i) {
        cams.push_back(Camera("Cam " + std::to_string(i), "", kModes));
    }
    Fixture f(cams);
    EXPECT_EQ(f.capture->EnumerateDevices(), 10);
    EXPECT_EQ(f.capture->Slot(9)->info.name, "Cam 9");
    // Index 10 and beyond (and negative ones) are refused by every operation.
    for (int bad : {10, 11, -1}) {
        EXPECT_EQ(f.capture->Slot(bad), nullptr);
        EXPECT_FALSE(f.capture->BindDevice(bad));
        EXPECT_FALSE(f.capture->SetSlotFormat(bad, {kFormatMjpg, 128, 96, 30}));
        EXPECT_LT(f.capture->BuildGraph(bad), 0);
        EXPECT_FALSE(f.capture->AllocateFrameBuffers(bad));
        EXPECT_FALSE(f.capture->HasMjpegMode(bad, 128, 96));
        EXPECT_EQ(f.capture->ReadCameraMode(bad), 0);
        EXPECT_EQ(f.capture->TakeCameraKey(bad), 0);
        f.capture->ReleaseSlot(bad);
        f.capture->StartGrabbing(bad);
    }
}

TEST(UVCCapture, LongNamesAreCutAndGoneCamerasForgotten) {
    Fixture f({Camera(std::string(300, 'n'), "3822058F", kModes), Camera("B", "", kModes)});
    ASSERT_EQ(f.capture->EnumerateDevices(), 2);
    EXPECT_EQ(f.capture->Slot(0)->info.name.size(), CUVCCapture::kMaxNameLength);
    f.backend->State(1)->unplugged = true;
    EXPECT_EQ(f.capture->EnumerateDevices(), 1);
    EXPECT_FALSE(f.capture->Slot(1)->enumerated);
    EXPECT_FALSE(f.capture->BindDevice(1));
}

TEST(UVCCapture, FormatListKeepsConvertibleModesUpToFifty) {
    std::vector<StreamFormat> many;
    many.push_back({kFormatNone, 640, 480, 30});  // a format capture cannot read
    many.push_back({kFormatMjpg, 640, 480, 0});   // no rate
    for (int i = 1; i <= 60; ++i) {
        many.push_back({kFormatMjpg, 16 * i, 16 * i, 30});
    }
    Fixture f({Camera("Many", "", many)});
    std::vector<StreamFormat> list;
    EXPECT_EQ(f.capture->EnumerateFormats(0, list), 0);  // not bound yet
    ASSERT_TRUE(f.capture->BindDevice(0));               // enumerates on demand
    ASSERT_EQ(f.capture->EnumerateFormats(0, list), CUVCCapture::kMaxFormats);
    EXPECT_EQ(list.front().width, 16);
    EXPECT_EQ(list.back().width, 16 * 50);
}

TEST(UVCCapture, HasMjpegModeMatchesExactSizeAndLeavesSlotReleased) {
    Fixture f({Camera("A", "636B0C45", kModes)});
    ASSERT_EQ(f.capture->EnumerateDevices(), 1);
    EXPECT_TRUE(f.capture->HasMjpegMode(0, 128, 96));
    EXPECT_TRUE(f.capture->HasMjpegMode(0, 64, 48));
    EXPECT_FALSE(f.capture->HasMjpegMode(0, 96, 128));
    EXPECT_FALSE(f.capture->HasMjpegMode(0, 128, 97));
    EXPECT_EQ(f.capture->Slot(0)->device, nullptr);

    // A running slot is released first, and stays released.
    ASSERT_TRUE(f.capture->BindDevice(0));
    ASSERT_EQ(f.capture->BuildGraph(0), CUVCCapture::BuildOk);
    EXPECT_TRUE(f.capture->HasMjpegMode(0, 128, 96));
    EXPECT_FALSE(f.capture->Slot(0)->running);
    EXPECT_EQ(f.capture->Slot(0)->device, nullptr);
}

TEST(UVCCapture, BuildGraphWithAndWithoutRequestedFormat) {
    Fixture f({Camera("A", "", kModes)});
    ASSERT_EQ(f.capture->EnumerateDevices(), 1);

    // No device bound: failure, nothing left half-built.
    EXPECT_EQ(f.capture->BuildGraph(0), CUVCCapture::BuildNoDevice);

    // Code 0: the device's current format and size are taken and written back.
    ASSERT_TRUE(f.capture->SetSlotFormat(0, {kFormatNone, 0, 0, 0}));
    ASSERT_TRUE(f.capture->BindDevice(0));
    ASSERT_EQ(f.capture->BuildGraph(0), CUVCCapture::BuildOk);
    EXPECT_EQ(f.capture->Slot(0)->formatCode, kFormatYuy2);
    EXPECT_EQ(f.capture->Slot(0)->width, 64);
    EXPECT_EQ(f.capture->Slot(0)->height, 48);
    EXPECT_TRUE(f.capture->Slot(0)->running);
    f.capture->ReleaseSlot(0);

    // A mode the camera does not offer fails at the format step; released.
    ASSERT_TRUE(f.capture->SetSlotFormat(0, {kFormatMjpg, 1280, 960, 30}));
    ASSERT_TRUE(f.capture->BindDevice(0));
    EXPECT_EQ(f.capture->BuildGraph(0), CUVCCapture::BuildFormatFailed);
    EXPECT_EQ(f.capture->Slot(0)->device, nullptr);
    EXPECT_EQ(f.capture->Slot(0)->grabber, nullptr);
    EXPECT_FALSE(f.capture->AllocateFrameBuffers(0));

    // An offered mode is used as asked.
    ASSERT_TRUE(f.capture->SetSlotFormat(0, {kFormatMjpg, 128, 96, 30}));
    ASSERT_TRUE(f.capture->BindDevice(0));
    ASSERT_EQ(f.capture->BuildGraph(0), CUVCCapture::BuildOk);
    EXPECT_EQ(f.capture->Slot(0)->width, 128);
    EXPECT_TRUE(f.capture->AllocateFrameBuffers(0));
    ASSERT_NE(f.capture->Mailbox(0), nullptr);
    EXPECT_GE(f.capture->Mailbox(0)->SlotA().capacity, 128 * 96 * 4);
    EXPECT_EQ(f.capture->Mailbox(0)->SlotA().state, SlotFree);

    // Releasing keeps the identity (the "moniker"); ReleaseAll forgets it.
    f.capture->ReleaseSlot(0);
    EXPECT_TRUE(f.capture->Slot(0)->enumerated);
    EXPECT_EQ(f.capture->Mailbox(0), nullptr);
    f.capture->ReleaseAll();
    EXPECT_FALSE(f.capture->Slot(0)->enumerated);
}

TEST(UVCCapture, KeyIsReportedOnceAndModeIsRead) {
    Fixture f({Camera("A", "3822058F", kModes)});
    ASSERT_EQ(f.capture->EnumerateDevices(), 1);
    auto state = f.backend->State(0);
    EXPECT_EQ(f.capture->TakeCameraKey(0), 0);  // not bound: unreadable reads 0
    ASSERT_TRUE(f.capture->BindDevice(0));
    state->mode = 3;
    state->key = 2;
    EXPECT_EQ(f.capture->ReadCameraMode(0), 3);
    EXPECT_EQ(f.capture->ReadCameraMode(0), 3);  // the mode is not cleared
    EXPECT_EQ(f.capture->TakeCameraKey(0), 2);
    EXPECT_EQ(state->key, 0);
    EXPECT_EQ(f.capture->TakeCameraKey(0), 0);
    state->key = -1;  // not a press: left as it is
    EXPECT_EQ(f.capture->TakeCameraKey(0), -1);
    EXPECT_EQ(state->key, -1);
}

}  // namespace

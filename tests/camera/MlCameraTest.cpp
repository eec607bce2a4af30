/*
 * Tests MlCamera, which loads a camera library from a path and forwards calls to it. A library
 * that is missing, or lacks one of the calls, acts as an absent camera with fixed no-answer
 * results. The fake library's answers come back unchanged.
 */
#include "camera/MlCamera.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::string kAddress = "127.0.0.1:8554";

// An absent camera answers 0 for preview, frame and key status, and a negative device value. Stop
// and set have no result and must only return.
void ExpectAbsent(const MlCamera& camera) {
    EXPECT_FALSE(camera.IsLoaded());
    EXPECT_EQ(camera.StartPreview(kAddress), 0);
    std::vector<unsigned char> buffer(kMlFrameBufferSize);
    EXPECT_EQ(camera.GetVideoFrame(7, buffer.data(), buffer.size()), 0);
    EXPECT_EQ(camera.SendGetKeyStatus(kAddress), 0);
    EXPECT_LT(camera.SendGetDeviceValue(kAddress, kMlCameraMode), 0);
    camera.StopPreview(7);
    camera.SendSetDeviceValue(kAddress, kMlSetBrightnessLevel, 40);
}

TEST(MlCamera, MissingLibraryIsAnAbsentCamera) {
    ExpectAbsent(MlCamera("/nonexistent/libml_camera.so"));
}

TEST(MlCamera, LibraryWithoutEveryCallIsAnAbsentCamera) {
    ExpectAbsent(MlCamera(FAKE_ML_CAMERA_INCOMPLETE));
}

TEST(MlCamera, ForwardsEveryCall) {
    MlCamera camera(FAKE_ML_CAMERA);
    ASSERT_TRUE(camera.IsLoaded());
    // The fake gives preview 7 only for kAddress. Any other address gets 0.
    const int preview = camera.StartPreview(kAddress);
    EXPECT_EQ(preview, 7);
    EXPECT_EQ(camera.StartPreview("127.0.0.1:1"), 0);

    std::vector<unsigned char> buffer(kMlFrameBufferSize);
    ASSERT_EQ(camera.GetVideoFrame(preview, buffer.data(), buffer.size()), 4);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0xD8);
    // Only preview 7 has a frame, so preview 0 gets 0 bytes.
    EXPECT_EQ(camera.GetVideoFrame(0, buffer.data(), buffer.size()), 0);

    EXPECT_EQ(camera.SendGetDeviceValue(kAddress, kMlCameraMode), 3);
    // The fake's -1 for brightness comes through as it is.
    EXPECT_EQ(camera.SendGetDeviceValue(kAddress, kMlBrightnessLevel), -1);
    EXPECT_EQ(camera.SendGetKeyStatus(kAddress), 1);
    camera.StopPreview(preview);
    EXPECT_EQ(camera.SendGetKeyStatus(kAddress), 2);  // the stop reached the library
}

TEST(MlCamera, SizeBeyondTheBufferCountsAsNoPicture) {
    MlCamera camera(FAKE_ML_CAMERA);
    unsigned char small[2] = {};
    // The fake's frame is 4 bytes, more than these 2, so it counts as no picture and gives 0.
    EXPECT_EQ(camera.GetVideoFrame(7, small, sizeof small), 0);
}

}  // namespace

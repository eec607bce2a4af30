// The six calls from four threads at once, one stream stopped while another
// thread waits for its picture (also run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ext/ml_camera/ml_camera.h"
#include "tests/common/NetworkCamera.h"
#include "tests/common/WaitFor.h"

namespace {

TEST(MlCameraThreads, SixCallsFromFourThreads) {
    NetworkCamera camera =
        NetworkCamera::Simulator(WIFI_CAMSIM, {"--size", "320x240", "--mode", "2"});
    ASSERT_TRUE(camera.Running());
    const std::string address = camera.Address();
    const int shared = ML_StartPreview(address.c_str());
    ASSERT_NE(shared, 0);

    std::atomic<int> sharedPictures{0};
    std::atomic<bool> stopped{false};
    std::vector<std::thread> threads;
    // Takes pictures of the shared stream until it is stopped under it.
    threads.emplace_back([&] {
        std::vector<unsigned char> buffer(ML_FRAME_BUFFER_SIZE);
        while (!stopped) {
            if (ML_GetVideoFrame(shared, buffer.data(), nullptr) > 0) {
                ++sharedPictures;
            }
        }
        EXPECT_EQ(ML_GetVideoFrame(shared, buffer.data(), nullptr), 0);
    });
    // Starts, reads and stops streams of its own.
    threads.emplace_back([&] {
        std::vector<unsigned char> buffer(ML_FRAME_BUFFER_SIZE);
        for (int i = 0; i < 4; ++i) {
            const int own = ML_StartPreview(address.c_str());
            EXPECT_NE(own, 0);
            EXPECT_NE(own, shared);
            EXPECT_TRUE(WaitFor([&] { return ML_GetVideoFrame(own, buffer.data(), nullptr) > 0; }));
            ML_StopPreview(own);
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(ML_SendGetKeyStatus(address.c_str()), 0);
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < 10; ++i) {
            ML_SendSetDeviceValue(address.c_str(), ML_VALUE_SET_BRIGHTNESS, 20 * (i % 6));
            EXPECT_GE(ML_SendGetDeviceValue(address.c_str(), ML_VALUE_BRIGHTNESS), 0);
            EXPECT_EQ(ML_SendGetDeviceValue(address.c_str(), ML_VALUE_MODE), 2);
        }
    });

    EXPECT_TRUE(WaitFor([&] { return sharedPictures >= 3; }, std::chrono::seconds(20)));
    ML_StopPreview(shared);  // while the first thread is inside ML_GetVideoFrame
    stopped = true;
    for (std::thread& t : threads) {
        t.join();
    }
}

}  // namespace

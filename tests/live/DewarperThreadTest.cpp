// The live window's dewarp switch flipped on the interface thread while the video
// thread applies it: the video thread only ever sees a whole map.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "live/Dewarper.h"

namespace {

constexpr int kWidth = Dewarper::kMapWidth;
constexpr int kHeight = Dewarper::kMapHeight;
constexpr std::uint32_t kRing = 0xFFFFFFFF;

const std::uint8_t* Bytes(const std::vector<std::uint32_t>& v) {
    return reinterpret_cast<const std::uint8_t*>(v.data());
}
std::uint8_t* Bytes(std::vector<std::uint32_t>& v) {
    return reinterpret_cast<std::uint8_t*>(v.data());
}

TEST(Dewarper, VideoThreadSeesAWholeMapWhenSwitchedOn) {
    Dewarper dewarper;
    const std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth) * kHeight, kRing);
    std::vector<std::uint32_t> out(picture.size(), 0);
    std::atomic<bool> running{true};
    std::thread video([&] {
        while (running.load()) {
            if (dewarper.Apply(Bytes(picture), Bytes(out), kWidth, kHeight)) {
                EXPECT_EQ(out[480 * kWidth + 640], kRing);
            }
        }
    });
    dewarper.BuildDewarpMap(1280, 960);
    for (int i = 0; i < 6; ++i) {
        dewarper.ToggleDewarp();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    running.store(false);
    video.join();
}

}  // namespace

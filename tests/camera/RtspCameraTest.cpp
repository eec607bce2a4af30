// The WiFi camera's RTSP stream through our libdecode.so, against GStreamer's
// RTSP server on 127.0.0.1 serving colour bars.

#include "camera/RtspCamera.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "camera/MlCamera.h"
#include "frames/FrameMailbox.h"
#include "record/DecodeLibrary.h"
#include "tests/common/NetworkCamera.h"
#include "tests/common/WaitFor.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Taken {
    int width = 0;
    int height = 0;
    int sequence = 0;
    std::vector<std::uint8_t> yuv;  // packed Y, U, V, top-down
    const std::uint8_t* At(int x, int y) const { return &yuv[(y * width + x) * 3]; }
};

class RtspCameraTest : public testing::Test {
  protected:
    void SetUp() override {
        server_ = NetworkCamera::Rtsp(ORVEX_SOURCE_DIR "/tests/common/rtsp_server.py");
        if (!server_.Running()) {
            GTEST_SKIP() << "GStreamer's RTSP server (gir1.2-gst-rtsp-server-1.0) is not installed";
        }
    }
    void TearDown() override {
        if (server_.Running()) {
            kill(server_.Pid(), SIGCONT);
        }
    }
    std::string Url() const {
        return "rtsp://127.0.0.1:" + std::to_string(server_.Port()) + "/live";
    }
    static std::optional<Taken> Take(CRtspCamera& camera,
                                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        Taken taken;
        const bool got = WaitFor(
            [&] {
                FrameSlot* slot = camera.Mailbox()->AcquireForRead();
                if (slot == nullptr) {
                    return false;
                }
                EXPECT_EQ(slot->format, kFormatPackedYuv444);
                taken.width = slot->width;
                taken.height = slot->height;
                taken.sequence = slot->sequence;
                taken.yuv.assign(slot->data, slot->data + slot->width * slot->height * 3);
                camera.Mailbox()->ReleaseAfterRead(*slot);
                return true;
            },
            limit);
        return got ? std::optional(taken) : std::nullopt;
    }

    const std::shared_ptr<const DecodeLibrary> library_ =
        std::make_shared<DecodeLibrary>(std::string(ORVEX_PROGRAM_DIR) + "/" + kDecodeLibraryName);
    NetworkCamera server_;
};

// Pictures arrive with rising frame numbers, as the camera sends them at
// mirror 0 (light grey bar left, blue bar right, the dark band at the bottom)
// and mirrored at mirror 1.
TEST_F(RtspCameraTest, RisingFramesInTheRightOrientation) {
    CRtspCamera camera(library_, Url());
    ASSERT_TRUE(camera.Start());
    int last = 0;
    for (int i = 0; i < 5; ++i) {
        const std::optional<Taken> taken = Take(camera);
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->width, 320);
        EXPECT_EQ(taken->height, 240);
        EXPECT_GT(taken->sequence, last);
        last = taken->sequence;
        if (i == 4) {
            const std::uint8_t* topLeft = taken->At(10, 10);
            const std::uint8_t* topRight = taken->At(310, 10);
            const std::uint8_t* bottomLeft = taken->At(10, 230);
            EXPECT_GT(topLeft[0], bottomLeft[0] + 60);  // light grey above the dark band
            EXPECT_GT(topRight[1], topLeft[1] + 40);    // blue (high U) on the right
        }
    }
    EXPECT_TRUE(camera.HasSignal());

    ColourParams mirrored;
    mirrored.mirror = 1;
    camera.SetColourParams(mirrored);
    // Pictures converted after the change show the blue bar on the left.
    EXPECT_TRUE(WaitFor([&] {
        const std::optional<Taken> taken = Take(camera);
        return taken && taken->At(10, 10)[1] > taken->At(310, 10)[1] + 40;
    }));
}

// A camera that stops answering mid-stream: Stop interrupts the read at once,
// and no picture is converted after it.
TEST_F(RtspCameraTest, StopDuringAStalledStreamIsBounded) {
    CRtspCamera camera(library_, Url());
    ASSERT_TRUE(camera.Start());
    ASSERT_TRUE(Take(camera));
    ASSERT_EQ(kill(server_.Pid(), SIGSTOP), 0);
    ASSERT_TRUE(WaitFor([&] { return !camera.HasSignal(); }, std::chrono::seconds(5)));
    const auto start = Clock::now();
    camera.Stop();
    EXPECT_LT(Clock::now() - start, milliseconds(1500));
    EXPECT_FALSE(camera.IsRunning());
}

// A camera that accepts the connection and never answers: the start does not
// wait for it, the source has no signal and its stop is bounded. Only one
// source receives at a time: a second one gets no picture while the first
// receives and takes the stream over once the first stops.
TEST_F(RtspCameraTest, SilentCameraAndSecondSource) {
    ASSERT_EQ(kill(server_.Pid(), SIGSTOP), 0);
    {
        CRtspCamera silent(library_, Url());
        auto start = Clock::now();
        ASSERT_TRUE(silent.Start());
        EXPECT_LT(Clock::now() - start, milliseconds(500));
        EXPECT_TRUE(WaitFor([&] { return !silent.HasSignal(); }, std::chrono::seconds(5)));
        start = Clock::now();
        silent.Stop();
        EXPECT_LT(Clock::now() - start, milliseconds(1500));
        EXPECT_FALSE(silent.IsRunning());
    }
    ASSERT_EQ(kill(server_.Pid(), SIGCONT), 0);

    CRtspCamera first(library_, Url());
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(Take(first));
    CRtspCamera second(library_, Url());
    ASSERT_TRUE(second.Start());
    EXPECT_FALSE(Take(second, std::chrono::seconds(3)));
    EXPECT_FALSE(second.HasSignal());
    first.Stop();
    EXPECT_TRUE(Take(second));
    EXPECT_TRUE(second.HasSignal());
}

// The camera goes away (its server ends) and comes back on the same port: no
// signal meanwhile, then pictures again without a new start.
TEST_F(RtspCameraTest, CameraThatGoesAwayAndComesBackResumes) {
    CRtspCamera camera(library_, Url());
    ASSERT_TRUE(camera.Start());
    ASSERT_TRUE(Take(camera));
    const int port = server_.Port();
    server_.Kill();
    ASSERT_TRUE(WaitFor([&] { return !camera.HasSignal(); }, std::chrono::seconds(10)));
    while (Take(camera, milliseconds(0))) {
    }

    server_ = NetworkCamera::Rtsp(ORVEX_SOURCE_DIR "/tests/common/rtsp_server.py", 20, port);
    ASSERT_TRUE(server_.Running());
    EXPECT_TRUE(Take(camera, std::chrono::seconds(20)));
    EXPECT_TRUE(camera.HasSignal());
}

// A camera not there when the source starts: no signal, and the source keeps
// looking for it; the server started 3 s later brings pictures.
TEST_F(RtspCameraTest, AbsentCameraIsLookedForUntilItComes) {
    const int port = server_.Port();
    server_.Kill();
    CRtspCamera camera(library_, "rtsp://127.0.0.1:" + std::to_string(port) + "/live");
    ASSERT_TRUE(camera.Start());
    EXPECT_TRUE(WaitFor([&] { return !camera.HasSignal(); }, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_FALSE(Take(camera, milliseconds(0)));

    server_ = NetworkCamera::Rtsp(ORVEX_SOURCE_DIR "/tests/common/rtsp_server.py", 20, port);
    ASSERT_TRUE(server_.Running());
    const std::optional<Taken> taken = Take(camera, std::chrono::seconds(20));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->width, 320);
}

// Beside its RTSP stream the camera answers key and mode requests on its HTTP
// port (here the simulator's): each key press is taken once, the mode is kept,
// and without a key library there are neither.
TEST_F(RtspCameraTest, KeysAndModeComeFromTheHttpPort) {
    NetworkCamera http =
        NetworkCamera::Simulator(WIFI_CAMSIM, {"--mode", "3", "--size", "320x240"});
    ASSERT_TRUE(http.Running());
    CRtspCamera camera(
        library_, Url(),
        std::make_shared<MlCamera>(std::string(ORVEX_PROGRAM_DIR) + "/" + kMlCameraLibraryName),
        http.Address());
    ASSERT_TRUE(camera.Start());
    ASSERT_TRUE(Take(camera));
    EXPECT_TRUE(WaitFor([&] { return camera.ReadMode() == 3; }));
    for (const auto& [signal, key] : {std::pair{SIGUSR1, 1}, {SIGUSR2, 2}}) {
        kill(http.Pid(), signal);
        int taken = 0;
        ASSERT_TRUE(WaitFor([&] { return (taken = camera.TakeKey()) != 0; }));
        EXPECT_EQ(taken, key);
        EXPECT_FALSE(WaitFor([&] { return camera.TakeKey() != 0; }, milliseconds(500)));
    }
    camera.Stop();
    EXPECT_EQ(camera.ReadMode(), 0);

    CRtspCamera keyless(library_, Url());
    ASSERT_TRUE(keyless.Start());
    kill(http.Pid(), SIGUSR1);
    EXPECT_FALSE(WaitFor([&] { return keyless.TakeKey() != 0; }, milliseconds(500)));
    EXPECT_EQ(keyless.ReadMode(), 0);
}

TEST(RtspCamera, MissingLibraryDoesNotStart) {
    CRtspCamera camera(std::make_shared<DecodeLibrary>("/nonexistent/libdecode.so"),
                       "rtsp://127.0.0.1:9/live");
    EXPECT_FALSE(camera.Start());
    EXPECT_FALSE(camera.IsRunning());
    EXPECT_EQ(OpenRtspCamera(std::make_shared<DecodeLibrary>("/nonexistent/libdecode.so"),
                             "rtsp://127.0.0.1:9/live"),
              nullptr);
}

}  // namespace

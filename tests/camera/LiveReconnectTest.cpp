// The live window on the WiFi camera's two streams when the camera is not
// there or goes away: "No signal" meanwhile, pictures again without leaving
// the page, and a recording that goes on in one file across the gap. Against
// the simulator and GStreamer's RTSP server on 127.0.0.1, each stopped and
// started again on its port (also run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "camera/MlCamera.h"
#include "camera/RtspCamera.h"
#include "camera/WifiCamera.h"
#include "capture/VirtualBackend.h"
#include "live/VideoWnd.h"
#include "record/DecodeLibrary.h"
#include "tests/common/NetworkCamera.h"
#include "tests/common/RunUntil.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/ToolRunner.h"

namespace fs = std::filesystem;

namespace {

using std::chrono::seconds;

constexpr char kRtspServer[] = ORVEX_SOURCE_DIR "/tests/common/rtsp_server.py";

class LiveReconnectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(Folder());
        window_ = std::make_unique<CVideoWnd>(
            std::make_unique<VirtualBackend>(std::vector<VirtualCameraSpec>{}));
        window_->resize(640, 480);
        window_->SetPatientName("default");
    }
    void TearDown() override { window_->CloseVideo(); }

    bool Open(CVideoWnd::SourceOpener opener) {
        window_->SetWifiOpener(std::move(opener));
        return window_->OpenVideo(LiveProfile{.wifi = 1});
    }
    bool PicturesCome(seconds limit) {
        return RunUntil(
            [&] { return !window_->NoSignal() && !window_->Display().Picture().isNull(); }, limit);
    }
    fs::path Folder() const { return program_ / "patientdata" / "default"; }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(Folder())) {
            files.push_back(entry.path());
        }
        return files;
    }

    TempProgramFolder program_;  // outlives the window and its recordings
    const std::shared_ptr<const MlCamera> wifiLibrary_ =
        std::make_shared<MlCamera>(std::string(ORVEX_PROGRAM_DIR) + "/" + kMlCameraLibraryName);
    const std::shared_ptr<const DecodeLibrary> decodeLibrary_ =
        std::make_shared<DecodeLibrary>(std::string(ORVEX_PROGRAM_DIR) + "/" + kDecodeLibraryName);
    std::unique_ptr<CVideoWnd> window_;
};

// The live page opened while the camera is off shows "No signal" and keeps
// looking: the camera switched on 3 s later brings its pictures to the page.
TEST_F(LiveReconnectTest, WifiCameraSwitchedOnLaterShowsWithoutLeavingThePage) {
    const int port = FreeLocalPort();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(Open([&] { return OpenWifiCamera(wifiLibrary_, address); }));
    EXPECT_TRUE(RunUntil([&] { return window_->NoSignal(); }));
    RunFor(seconds(3));
    EXPECT_TRUE(window_->NoSignal());
    EXPECT_TRUE(window_->Display().Picture().isNull());

    NetworkCamera camera = NetworkCamera::Simulator(WIFI_CAMSIM, {"--size", "320x240"}, port);
    ASSERT_TRUE(camera.Running());
    EXPECT_TRUE(PicturesCome(seconds(15)));
    EXPECT_TRUE(window_->IsOpen());
}

// The RTSP camera's server ends during a recording and starts again on the
// same port: "No signal" over the last picture meanwhile, the recording
// running throughout; pictures come back and the recording stays one file that
// decodes without an error and spans the gap.
TEST_F(LiveReconnectTest, RtspRecordingGoesOnInOneFileAcrossAServerRestart) {
    NetworkCamera server = NetworkCamera::Rtsp(kRtspServer);
    if (!server.Running()) {
        GTEST_SKIP() << "GStreamer's RTSP server (gir1.2-gst-rtsp-server-1.0) is not installed";
    }
    const int port = server.Port();
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/live";
    ASSERT_TRUE(Open([&] { return OpenRtspCamera(decodeLibrary_, url); }));
    ASSERT_TRUE(PicturesCome(seconds(15)));
    const fs::path file = Folder() / "across.mp4";
    window_->ToggleRecording(file.string());
    ASSERT_TRUE(RunUntil([&] { return window_->RecordingFile() == file.string(); }));
    RunFor(seconds(1));

    const auto gapStart = std::chrono::steady_clock::now();
    server.Kill();
    ASSERT_TRUE(RunUntil([&] { return window_->NoSignal(); }, seconds(10)));
    EXPECT_FALSE(window_->Display().Picture().isNull());  // the last picture stays, dimmed
    EXPECT_EQ(window_->Values().recording, 1);
    EXPECT_EQ(window_->RecordingFile(), file.string());

    server = NetworkCamera::Rtsp(kRtspServer, 20, port);
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(PicturesCome(seconds(20)));
    const double gap =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - gapStart).count();
    RunFor(seconds(1));
    window_->ToggleRecording({});
    ASSERT_TRUE(RunUntil([&] { return window_->RecordingFile().empty(); }));

    EXPECT_EQ(Files(), std::vector<fs::path>{file});
    const ToolResult probe = RunTool({"ffprobe", "-v", "error", "-show_entries", "format=duration",
                                      "-of", "csv=p=0", file.string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    EXPECT_GT(std::stod(probe.output), gap);
    EXPECT_EQ(RunTool({"ffmpeg", "-v", "error", "-xerror", "-i", file.string(), "-f", "null", "-"})
                  .exitCode,
              0);
}

}  // namespace

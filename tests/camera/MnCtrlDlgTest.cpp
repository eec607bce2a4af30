// The control strip against a live window on a virtual maker's camera, with a
// fake controller and a fake WiFi camera library behind it.

#include "camera/MnCtrlDlg.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <QTest>
#include <algorithm>
#include <filesystem>

#include "FakeController.h"
#include "FakeMlBrightness.h"
#include "capture/VirtualBackend.h"
#include "live/VideoWnd.h"
#include "settings/LangText.h"
#include "tests/common/NetworkCamera.h"
#include "tests/common/RunUntil.h"
#include "tests/common/TempProgramFolder.h"
#include "ui/MyBtn.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using Id = CMnCtrlDlg::ControlId;

// The main window's part: it records the pages the strip asks for.
class PageHost : public QWidget {
  public:
    std::vector<std::intptr_t> pages;

  protected:
    void customEvent(QEvent* event) override {
        const WindowMessage* message = WindowMessage::Of(event);
        if (message != nullptr && message->message() == WM_SHOW_PAGE && message->wParam() == 0) {
            pages.push_back(message->lParam());
        }
    }
};

std::size_t CountFiles(const fs::path& folder, const std::string& extension) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().extension() == extension;
    }
    return count;
}

class CtrlPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config_.patientName = "default";
        fs::create_directory(Folder());
    }

    // `acam` null: no controller library; `wifi` null: the fake WiFi camera
    // library. The strip is as high as the offscreen screen (800 x 600).
    void MakePanel(std::shared_ptr<const AcamCalls> acam = nullptr,
                   std::shared_ptr<const MlCamera> wifi = nullptr) {
        CtrlDevices devices;
        devices.acam = std::move(acam);
        devices.linkTimings.startDelay = 500ms;
        devices.linkTimings.pass = 1ms;
        devices.linkTimings.busRelease = 1ms;
        devices.linkTimings.passesPerRead = 3;
        devices.wifiLibrary =
            wifi ? std::move(wifi) : std::make_shared<MlCamera>(FAKE_ML_BRIGHTNESS);
        panel_ = std::make_unique<CMnCtrlDlg>(config_, std::move(devices), &host_);
        panel_->resize(100, 600);
    }
    // A live window streaming the virtual maker's camera, at 640 x 480 unless
    // `full` asks for its 1280 x 960 (the size with a dewarp map).
    void OpenLive(bool full = false) {
        VirtualCameraSpec camera{"ORVEX Otoscope", "3822058F", {{kFormatMjpg, 640, 480, 30}}};
        if (full) {
            camera.formats = {{kFormatMjpg, 1280, 960, 30}};
        }
        video_ = std::make_unique<CVideoWnd>(
            std::make_unique<VirtualBackend>(std::vector<VirtualCameraSpec>{std::move(camera)}));
        video_->resize(640, 480);
        video_->SetPatientName(config_.patientName);
        panel_->SetVideoWnd(video_.get());
        ASSERT_TRUE(video_->OpenVideo(LiveProfile{.videoMode = full ? 0 : 1}));
        ASSERT_TRUE(RunUntil([&] { return !video_->Display().Picture().isNull(); }));
    }
    void Click(int id, int times = 1) {
        for (int i = 0; i < times; ++i) {
            panel_->Button(id)->click();
        }
    }
    std::string NoticeText() const { return video_->Notice().text; }
    fs::path Folder() const { return program_ / "patientdata" / "default"; }

    TempProgramFolder program_;  // outlives the live window and its recordings
    SysConfig config_;
    FakeController controller_;  // outlives the strip's controller link
    PageHost host_;
    std::unique_ptr<CVideoWnd> video_;
    std::unique_ptr<CMnCtrlDlg> panel_;
};

// Nine buttons show, four stay hidden; captions follow the language on each
// refresh, and the mode button names the mode the live window is in.
TEST_F(CtrlPanelTest, CaptionsFollowTheLanguage) {
    MakePanel();
    const std::pair<int, int> captions[] = {
        {Id::kHomeBtn, 257},           {Id::kZoomOutBtn, 261},      {Id::kZoomInBtn, 260},
        {Id::kBrightnessDownBtn, 263}, {Id::kBrightnessUpBtn, 262}, {Id::kRecordBtn, 264},
        {Id::kSnapBtn, 265},           {Id::kPlaybackBtn, 266},     {Id::kModeBtn, 268},
    };
    for (int id : {Id::kColourModeBtn, Id::kWhiteBalanceBtn, Id::kEdgeBtn, Id::kDewarpBtn}) {
        EXPECT_TRUE(panel_->Button(id)->isHidden()) << id;
    }
    for (int language : {0, 1, 6}) {
        SCOPED_TRACE(language);
        config_.profile.Language = language;
        PostWindowMessage(panel_.get(), WM_REFRESH_CAPTIONS);
        const auto* home = qobject_cast<CMyBtn*>(panel_->Button(Id::kHomeBtn));
        ASSERT_TRUE(RunUntil([&] { return home->Caption() == GetLangText(language, 257); }));
        for (const auto& [id, text] : captions) {
            const auto* button = qobject_cast<CMyBtn*>(panel_->Button(id));
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->isHidden()) << id;
            EXPECT_FALSE(button->Caption().isEmpty()) << id;
            EXPECT_EQ(button->Caption(), GetLangText(language, text)) << id;
        }
    }
    EXPECT_NE(GetLangText(1, 257), GetLangText(6, 257));
}

TEST_F(CtrlPanelTest, ZoomAndSoftwareGainStopAtTheirLimits) {
    MakePanel();
    OpenLive();
    Click(Id::kZoomInBtn, 10);
    EXPECT_EQ(video_->Values().zoomStep, 8);
    EXPECT_EQ(NoticeText(), "X 4.00");
    Click(Id::kZoomOutBtn, 10);
    EXPECT_EQ(video_->Values().zoomStep, 0);
    EXPECT_EQ(NoticeText(), "X 1.00");

    Click(Id::kBrightnessUpBtn, 12);
    EXPECT_EQ(video_->Values().brightness, 506);
    EXPECT_EQ(NoticeText(), "1.98");
    Click(Id::kBrightnessDownBtn, 30);
    EXPECT_EQ(video_->Values().brightness, 6);
    EXPECT_EQ(NoticeText(), "0.02");
}

TEST_F(CtrlPanelTest, ChildModeZoomsToSixAndSwapsTheModeButton) {
    MakePanel();
    OpenLive();
    auto* mode = qobject_cast<CMyBtn*>(panel_->Button(Id::kModeBtn));
    const QImage adultLook = mode->grab().toImage();
    Click(Id::kZoomInBtn, 3);
    Click(Id::kModeBtn);
    EXPECT_EQ(video_->Values().childMode, 1);
    EXPECT_EQ(video_->Values().zoomStep, 6);
    EXPECT_EQ(NoticeText(), "Child Mode");
    EXPECT_EQ(mode->Caption(), GetLangText(0, 267));
    EXPECT_NE(mode->grab().toImage(), adultLook);

    Click(Id::kModeBtn);
    EXPECT_EQ(video_->Values().childMode, 0);
    EXPECT_EQ(video_->Values().zoomStep, 0);
    EXPECT_EQ(NoticeText(), "Adult Mode");
    EXPECT_EQ(mode->Caption(), GetLangText(0, 268));
    EXPECT_EQ(mode->grab().toImage(), adultLook);
}

// Camera-button events: 256 takes a picture, or ends a running recording
// without one; 512 starts a recording.
TEST_F(CtrlPanelTest, CameraButtonEvents) {
    MakePanel();
    OpenLive();
    PostWindowMessage(panel_.get(), WM_CAMERA_BUTTON, 256, 256);
    ASSERT_TRUE(RunUntil([&] { return CountFiles(Folder(), ".jpg") == 1; }));
    EXPECT_TRUE(video_->Notice().saved.starts_with("Picture saved: VX"));

    PostWindowMessage(panel_.get(), WM_CAMERA_BUTTON, 512, 512);
    ASSERT_TRUE(RunUntil([&] { return CountFiles(Folder(), ".mp4") == 1; }));
    EXPECT_EQ(video_->Values().recording, 1);
    const auto* record = static_cast<const CMyBtn*>(panel_->Button(Id::kRecordBtn));
    EXPECT_TRUE(record->IsHeld()) << "the record button shows the recording";
    RunFor(300ms);
    PostWindowMessage(panel_.get(), WM_CAMERA_BUTTON, 256, 256);
    ASSERT_TRUE(RunUntil([&] { return video_->Values().recording == 0; }));
    EXPECT_FALSE(record->IsHeld());
    RunFor(300ms);
    EXPECT_EQ(CountFiles(Folder(), ".jpg"), 1u);
    EXPECT_EQ(CountFiles(Folder(), ".mp4"), 1u);

    // Other codes do nothing.
    PostWindowMessage(panel_.get(), WM_CAMERA_BUTTON, 1, 1);
    RunFor(100ms);
    EXPECT_EQ(video_->Values().recording, 0);
}

TEST_F(CtrlPanelTest, WithoutLiveWindowOnlyPagesAreAsked) {
    MakePanel();
    PostWindowMessage(panel_.get(), WM_CAMERA_BUTTON, 256, 256);
    for (int id : {Id::kSnapBtn, Id::kRecordBtn, Id::kZoomInBtn, Id::kBrightnessUpBtn, Id::kModeBtn,
                   Id::kHomeBtn, Id::kPlaybackBtn}) {
        Click(id);
    }
    ASSERT_TRUE(RunUntil([&] { return host_.pages.size() == 2; }));
    EXPECT_EQ(host_.pages, (std::vector<std::intptr_t>{PageHome, PagePlayback}));
    RunFor(100ms);
    EXPECT_TRUE(fs::is_empty(Folder()));
}

// Two quick presses keep both pictures (in the same second the second gets
// "_1"), and the notice names the second.
TEST_F(CtrlPanelTest, QuickSnapshotsKeepEveryPicture) {
    MakePanel();
    OpenLive();
    Click(Id::kSnapBtn, 2);
    EXPECT_EQ(CountFiles(Folder(), ".jpg"), 2u);
    // A slow machine may press across a second's turn; then the names differ
    // in their time. Either way the later name sorts last ('.' before '_').
    std::string newest;
    for (const auto& entry : fs::directory_iterator(Folder())) {
        newest = std::max(newest, entry.path().filename().string());
    }
    EXPECT_TRUE(video_->Notice().saved.ends_with(newest)) << video_->Notice().saved;
}

// The hidden commands answer keys on the live page.
TEST_F(CtrlPanelTest, HiddenCommandsHaveKeysOnTheLivePage) {
    MakePanel();
    OpenLive(true);
    video_->show();
    video_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(video_.get()));
    QTest::keyClick(video_.get(), Qt::Key_E);
    EXPECT_EQ(video_->Values().edgeLevel, 1);
    EXPECT_EQ(NoticeText(), "Low");
    QTest::keyClick(video_.get(), Qt::Key_C);
    EXPECT_EQ(video_->Values().colourMode, 1);
    EXPECT_EQ(NoticeText(), "NBI");
    QTest::keyClick(video_.get(), Qt::Key_W);
    EXPECT_EQ(NoticeText(), "AWB");
    QTest::keyClick(video_.get(), Qt::Key_D);
    EXPECT_TRUE(video_->IsDewarping());
}

// Brightness goes to the controller only while the link runs; while it starts
// and after it failed, the software gain answers.
TEST_F(CtrlPanelTest, BrightnessUsesTheControllerOnlyWhileTheLinkRuns) {
    MakePanel(controller_.Calls());
    OpenLive();
    panel_->StartController();
    ASSERT_EQ(panel_->Link().State(), kI2CStarting);
    Click(Id::kBrightnessUpBtn);
    EXPECT_EQ(video_->Values().brightness, 281);
    EXPECT_EQ(NoticeText(), "1.10");

    ASSERT_TRUE(RunUntil([&] { return panel_->Link().State() == kI2CRunning; }));
    Click(Id::kBrightnessDownBtn);
    ASSERT_TRUE(RunUntil([&] { return controller_.Writes().size() == 1; }));
    EXPECT_EQ(controller_.Writes()[0], (FakeController::Record{0x20, 0x82, 0x01, 0xFF, 0xFF}));
    EXPECT_EQ(video_->Values().brightness, 281);

    controller_.FailReads();
    ASSERT_TRUE(RunUntil([&] { return panel_->Link().State() == kI2CStopped; }));
    Click(Id::kBrightnessUpBtn);
    EXPECT_EQ(video_->Values().brightness, 306);
    EXPECT_EQ(controller_.Writes().size(), 1u);

    SendWindowMessage(panel_.get(), WM_STOP_CONTROLLER);
    EXPECT_EQ(panel_->Link().State(), kI2CIdle);
    EXPECT_EQ(controller_.Log().back(), "uninit");
}

// The controller's picture button reaches the strip through the link and
// takes a picture; leaving the live page lets the controller go.
TEST_F(CtrlPanelTest, ControllerButtonTakesAPicture) {
    MakePanel(controller_.Calls());
    OpenLive();
    panel_->StartController();
    ASSERT_TRUE(RunUntil([&] { return panel_->Link().State() == kI2CRunning; }));
    controller_.LatchButton(256);
    ASSERT_TRUE(RunUntil([&] { return CountFiles(Folder(), ".jpg") == 1; }));

    panel_->ReleaseController();
    ASSERT_TRUE(RunUntil([&] { return panel_->Link().Command() == kI2CReleased; }));
    panel_->StartController();
    EXPECT_EQ(panel_->Link().Command(), kI2CRun);
}

TEST_F(CtrlPanelTest, WifiBrightnessGoesToTheCamera) {
    FakeWifiLibrary wifi;
    ASSERT_TRUE(wifi.Loaded());
    wifi.Reset(40);
    config_.profile.WIFI = 1;
    MakePanel();
    OpenLive();
    panel_->StartController();  // no controller link for the WiFi camera
    EXPECT_EQ(panel_->Link().State(), kI2CIdle);
    Click(Id::kBrightnessUpBtn, 2);
    ASSERT_TRUE(RunUntil([&] { return wifi.Writes().size() == 2; }));
    EXPECT_EQ(wifi.Writes(), (std::vector<int>{60, 80}));
    EXPECT_EQ(video_->Values().brightness, 256);
}

// Beside an RTSP stream the brightness requests go to the camera's HTTP port
// (HttpPort), here the simulator's: one press up takes its level from 60 to 80.
TEST_F(CtrlPanelTest, WifiBrightnessBesideAnRtspStreamGoesToTheHttpPort) {
    NetworkCamera simulator = NetworkCamera::Simulator(WIFI_CAMSIM, {"--size", "320x240"});
    ASSERT_TRUE(simulator.Running());
    const auto library =
        std::make_shared<MlCamera>(std::string(ORVEX_PROGRAM_DIR) + "/" + kMlCameraLibraryName);
    ASSERT_TRUE(library->IsLoaded());
    ASSERT_EQ(library->SendGetDeviceValue(simulator.Address(), kMlBrightnessLevel), 60);
    config_.profile.WIFI = 1;
    config_.wifiCamera = {"127.0.0.1", FreeLocalPort(), WifiCameraAddress::Stream::Rtsp,
                          simulator.Port()};
    MakePanel(nullptr, library);
    OpenLive();
    Click(Id::kBrightnessUpBtn);
    EXPECT_TRUE(RunUntil([&] {
        return library->SendGetDeviceValue(simulator.Address(), kMlBrightnessLevel) == 80;
    }));
    EXPECT_EQ(video_->Values().brightness, 256);
}

// The still-image button's events from a descriptor: each key-down is one
// press; the source going away ends the watch.
TEST(StillKeyWatch, PressesFromAnEventSource) {
    int presses = 0;
    StillKeyWatch watch([&] { ++presses; });
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    watch.Watch(fds[0]);
    ASSERT_TRUE(watch.IsOpen());
    input_event events[3] = {};
    events[0].type = EV_KEY;
    events[0].code = KEY_CAMERA;
    events[0].value = 1;
    events[1].type = EV_KEY;
    events[1].code = KEY_CAMERA;
    events[1].value = 0;
    events[2] = events[0];
    ASSERT_EQ(write(fds[1], events, sizeof events), static_cast<ssize_t>(sizeof events));
    ASSERT_TRUE(RunUntil([&] { return presses == 2; }));
    close(fds[1]);
    ASSERT_TRUE(RunUntil([&] { return !watch.IsOpen(); }));
    EXPECT_EQ(presses, 2);
    // A camera without a readable button is silently not watched.
    EXPECT_FALSE(watch.Open("/dev/video0", "/nonexistent", "/dev"));
}

}  // namespace

// The live page through the main window, as a clinician meets it: a maker's
// camera that lacks the format its rules pick still shows a picture and the
// settings keep the format really used; a stray SIGUSR1 ends nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "app/SorvendiDlg.h"
#include "live/VideoWnd.h"
#include "tests/app/MainWindowDriver.h"
#include "tests/common/RunUntil.h"
#include "tests/common/TempProgramFolder.h"
#include "ui/Pages.h"

namespace {

class MainWindowLive : public testing::Test {
  protected:
    void Start(const std::string& settings) {
        program_.Write("syscfg.ini", settings);
        window_.Initialise();
        ASSERT_TRUE(EndSplash(window_));
    }
    bool ShowPage(int page) { return ::ShowPage(window_, page); }

    TempProgramFolder program_;
    CSorvendiDlg window_;
};

TEST_F(MainWindowLive, MakerCameraWithoutItsFormatShowsItsOwnAndTheSettingsKeepIt) {
    Start(
        "[VirtualCamera]\nEnabled=1\nCount=1\nName1=ORVEX Otoscope\nVidPid1=3822058F\n"
        "Formats1=YUYV 640x480@30\n");
    ASSERT_TRUE(ShowPage(PagePreview));
    ASSERT_TRUE(RunUntil([&] {
        return window_.VideoWnd()->Display().Picture().size() == QSize(640, 480);
    })) << "no live picture";
    EXPECT_EQ(window_.VideoWnd()->Notice().alert,
              "Camera format 1280×960 MJPG not offered; showing 640×480 YUYV");

    const UVCConfig& uvc = window_.Config().uvcConfig;
    EXPECT_EQ(uvc.name, "ORVEX Otoscope");
    EXPECT_EQ(uvc.dataformat, 3);  // YUY2
    EXPECT_EQ(uvc.width, 640);
    EXPECT_EQ(uvc.height, 480);
    EXPECT_EQ(uvc.framerate, 30);
    const std::string saved = program_.Read("syscfg.ini");
    EXPECT_NE(saved.find("dataformat=3\nwidth=640\nheight=480\nframerate=30\n"), std::string::npos)
        << saved;
}

// A camera chosen in an earlier run is found again by its serial number after
// being plugged into another port: the live page opens it without the question,
// and the settings keep where it now is.
TEST_F(MainWindowLive, TheCameraOfTheLastRunOpensWithoutAskingOnAnotherPort) {
    Start(
        "[UVCConfig]\nname=Scope\ndataformat=5\nwidth=1280\nheight=720\nframerate=30\n"
        "vidpid=1234ABCD\nserial=SN-7\nport=virtual-0\n"
        "[VirtualCamera]\nEnabled=1\nCount=2\nName1=Other\nFormats1=YUYV 640x480@30\n"
        "Name2=Scope\nVidPid2=1234ABCD\nSerial2=SN-7\n"
        "Formats2=YUYV 640x480@30,MJPG 1280x720@30\n");
    // Were the question asked, it would block: answer it No so the test fails.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    guard.start(500);
    ASSERT_TRUE(ShowPage(PagePreview));
    ASSERT_TRUE(RunUntil([&] {
        return window_.VideoWnd()->Display().Picture().size() == QSize(1280, 720);
    })) << "the remembered camera did not open";
    const std::string saved = program_.Read("syscfg.ini");
    EXPECT_NE(saved.find("serial=SN-7\nport=virtual-1\n"), std::string::npos) << saved;
}

TEST_F(MainWindowLive, SigusrWithoutVirtualCamerasEndsNothing) {
    Start("[Profile]\nLanguage=0\n");
    std::raise(SIGUSR1);
    std::raise(SIGUSR2);
    std::raise(SIGRTMIN);
    RunFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(window_.HomeShown());
    EXPECT_EQ(window_.CurrentPage(), PageHome);
}

// The live page's keys: Space and R as in desktop camera programs, the keys
// [Keys] names (a foot pedal's F13 and F14, given here among names that are
// no key and a key already bound), and nothing for a key bound to nothing.
TEST_F(MainWindowLive, KeysTakePicturesAndStartAndStopRecordings) {
    Start(
        "[VirtualCamera]\nEnabled=1\nCount=1\nName1=ORVEX Otoscope\nVidPid1=3822058F\n"
        "Formats1=MJPG 640x480@30\n[Profile]\nVideoMode=1\n"
        "[Keys]\nPicture=F13, NoSuchKey,, R\nRecord=Pedal 2,F14\n");
    ASSERT_TRUE(ShowPage(PagePreview));
    CVideoWnd* video = window_.VideoWnd();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    ASSERT_TRUE(RunUntil([&] { return !video->Display().Picture().isNull(); }));
    const std::filesystem::path folder = program_ / "patientdata" / "default";
    const auto pictures = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            count += entry.path().extension() == ".jpg" ? 1 : 0;
        }
        return count;
    };

    const struct {
        Qt::Key key;
        int pictures;  // in the patient's folder afterwards
        int recording;
    } steps[] = {
        {Qt::Key_Space, 1, 0}, {Qt::Key_F13, 2, 0}, {Qt::Key_R, 2, 1},   {Qt::Key_R, 2, 0},
        {Qt::Key_F14, 2, 1},   {Qt::Key_F14, 2, 0}, {Qt::Key_F15, 2, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(video, step.key);
        EXPECT_TRUE(RunUntil([&] {
            return pictures() == step.pictures &&
                   video->Values().recording.load() == step.recording;
        })) << pictures()
            << " pictures, recording " << video->Values().recording.load();
    }
}

}  // namespace

// The live page through the main window, as a clinician meets it: a maker's
// camera that lacks the format its rules pick still shows a picture and the
// settings keep the format really used; a stray SIGUSR1 ends nothing.

#include <gtest/gtest.h>

#include <csignal>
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

TEST_F(MainWindowLive, SigusrWithoutVirtualCamerasEndsNothing) {
    Start("[Profile]\nLanguage=0\n");
    std::raise(SIGUSR1);
    std::raise(SIGUSR2);
    RunFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(window_.HomeShown());
    EXPECT_EQ(window_.CurrentPage(), PageHome);
}

}  // namespace

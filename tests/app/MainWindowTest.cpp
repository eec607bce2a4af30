// The main window's life with its threads: closing it during the splash or
// while the live view streams leaves no thread behind.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <QImage>

#include "app/SorvendiDlg.h"
#include "camera/MnCtrlDlg.h"
#include "live/VideoWnd.h"
#include "tests/common/RunUntil.h"
#include "tests/common/TempProgramFolder.h"
#include "ui/WindowMessage.h"

namespace {

// The process's threads. ThreadSanitizer adds a thread of its own when the
// first thread starts, so one short thread runs before the first count.
int ThreadCount() {
    static const bool warmedUp = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmedUp;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        // Qt's own pool (image scaling while painting) keeps idle threads for
        // a while and ends them by itself: not ours to stop.
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name != "Thread (pooled)";
    }
    return count;
}

constexpr auto kThreadsEnd = std::chrono::seconds(10);

TEST(MainWindow, ClosingDuringTheSplashLeavesNoThread) {
    TempProgramFolder folder;
    const int before = ThreadCount();
    {
        CSorvendiDlg window;
        window.Initialise();
        RunFor(std::chrono::milliseconds(350));  // a few splash ticks
        ASSERT_FALSE(window.HomeShown());
        window.close();
        EXPECT_EQ(window.CurrentPage(), PageNone);
        EXPECT_EQ(window.VideoWnd(), nullptr);
        // Neither the splash timer nor a message posted before the close brings the home screen
        // back.
        RunFor(std::chrono::milliseconds(3300));
        EXPECT_FALSE(window.HomeShown());
    }
    EXPECT_TRUE(RunUntil([&] { return ThreadCount() == before; }, kThreadsEnd))
        << ThreadCount() << " threads, " << before << " before";
}

// With a virtual maker's camera the live page streams at once; closing the
// main window then stops the video thread and the camera's streaming thread,
// and the device chosen is in the settings file.
TEST(MainWindow, ClosingWhileTheLiveViewStreamsLeavesNoThread) {
    TempProgramFolder folder;
    folder.Write("syscfg.ini",
                 "[VirtualCamera]\nEnabled=1\nCount=1\nName1=ORVEX Otoscope\nVidPid1=3822058F\n"
                 "Formats1=YUYV 640x480@30, MJPG 1280x960@30\n");
    const int before = ThreadCount();
    {
        CSorvendiDlg window;
        window.Initialise();
        PostWindowMessage(&window, WM_SHOW_PAGE, 1, 0);  // end the splash
        PostWindowMessage(&window, WM_SHOW_PAGE, 0, PagePreview);
        ASSERT_TRUE(RunUntil([&] { return !window.VideoWnd()->Display().Picture().isNull(); },
                             std::chrono::seconds(20)));
        EXPECT_EQ(window.VideoWnd()->Display().Picture().size(), QSize(1280, 960));
        EXPECT_GT(ThreadCount(), before);
        window.close();
        EXPECT_EQ(window.VideoWnd(), nullptr);
    }
    EXPECT_TRUE(RunUntil([&] { return ThreadCount() == before; }, kThreadsEnd))
        << ThreadCount() << " threads, " << before << " before";
    const std::string settings = folder.Read("syscfg.ini");
    EXPECT_NE(settings.find("[UVCConfig]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("name=ORVEX Otoscope"), std::string::npos) << settings;
    EXPECT_NE(settings.find("dataformat=5"), std::string::npos) << settings;
    EXPECT_NE(settings.find("width=1280"), std::string::npos) << settings;
}

// Closing half a second after the live page opened, while the controller link
// still waits to open the controller: the link ends at once with the rest.
TEST(MainWindow, ClosingWhileTheControllerLinkStartsLeavesNoThread) {
    TempProgramFolder folder;
    folder.Write("syscfg.ini",
                 "[VirtualCamera]\nEnabled=1\nCount=1\nName1=ORVEX Otoscope\nVidPid1=3822058F\n"
                 "Formats1=MJPG 640x480@30\n");
    const int before = ThreadCount();
    {
        CSorvendiDlg window;
        window.Initialise();
        PostWindowMessage(&window, WM_SHOW_PAGE, 1, 0);
        PostWindowMessage(&window, WM_SHOW_PAGE, 0, PagePreview);
        ASSERT_TRUE(RunUntil([&] { return window.CurrentPage() == PagePreview; }));
        RunFor(std::chrono::milliseconds(500));
        ASSERT_EQ(window.ControlPanel()->Link().State(), kI2CStarting);
        window.close();
        EXPECT_EQ(window.ControlPanel()->Link().State(), kI2CIdle);
    }
    EXPECT_TRUE(RunUntil([&] { return ThreadCount() == before; }, kThreadsEnd))
        << ThreadCount() << " threads, " << before << " before";
}

// Closing the main window while the browser's worker makes thumbnails stops
// the worker.
TEST(MainWindow, ClosingWhileTheBrowserLoadsLeavesNoThread) {
    TempProgramFolder folder;
    std::filesystem::create_directories(folder / "patientdata/default");
    for (int i = 0; i < 40; ++i) {
        QImage(1280, 960, QImage::Format_RGB32)
            .save(QString::fromStdString(
                (folder / ("patientdata/default/p" + std::to_string(i) + ".jpg")).string()));
    }
    const int before = ThreadCount();
    {
        CSorvendiDlg window;
        window.Initialise();
        PostWindowMessage(&window, WM_SHOW_PAGE, 1, 0);
        PostWindowMessage(&window, WM_SHOW_PAGE, 0, PagePlayback);
        ASSERT_TRUE(RunUntil([&] { return window.CurrentPage() == PagePlayback; }));
        window.close();
    }
    EXPECT_TRUE(RunUntil([&] { return ThreadCount() == before; }, kThreadsEnd))
        << ThreadCount() << " threads, " << before << " before";
}

}  // namespace

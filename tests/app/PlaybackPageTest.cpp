// The playback page in the main window: entering it lists the current
// patient's media, a choice opens in the viewer, Return empties both and
// shows the home screen.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "app/SorvendiDlg.h"
#include "review/BmpFileWnd.h"
#include "review/ImageWnd.h"
#include "review/MnPlayDlg.h"
#include "tests/common/RunUntil.h"
#include "tests/common/TempProgramFolder.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"

namespace fs = std::filesystem;

namespace {

TEST(PlaybackPage, ListsTheCurrentPatientAndReturnsHome) {
    TempProgramFolder program;
    program.Write("syscfg.ini", "[Patient]\nname=Anna\n");
    const fs::path anna = program / "patientdata/Anna";
    fs::create_directories(anna);
    QImage(320, 240, QImage::Format_RGB32)
        .save(QString::fromStdString((anna / "older.jpg").string()));
    QImage(320, 240, QImage::Format_RGB32)
        .save(QString::fromStdString((anna / "newer.png").string()));
    fs::last_write_time(anna / "older.jpg",
                        fs::last_write_time(anna / "newer.png") - std::chrono::hours(1));
    fs::create_directories(program / "patientdata/Bert");
    QImage(320, 240, QImage::Format_RGB32)
        .save(QString::fromStdString((program / "patientdata/Bert/b.jpg").string()));

    CSorvendiDlg window;
    window.Initialise();
    PostWindowMessage(&window, WM_SHOW_PAGE, 1, 0);
    ASSERT_TRUE(RunUntil([&] { return window.HomeShown(); }));
    PostWindowMessage(&window, WM_SHOW_PAGE, 0, PagePlayback);
    CMnPlayDlg* browser = window.BrowserPanel();
    const ThumbColumn& column = browser->ThumbWnd()->Column();
    ASSERT_TRUE(RunUntil([&] { return column.Count() == 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(column.Item(0).path, (anna / "newer.png").string());
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(window.Viewer()->isVisible());
    EXPECT_EQ(browser->geometry().right(), window.rect().right());
    EXPECT_EQ(window.Viewer()->geometry().right() + 1, browser->geometry().left());

    browser->ThumbWnd()->SelectItem(1);
    ASSERT_TRUE(RunUntil([&] { return window.Viewer()->Path() == (anna / "older.jpg").string(); }));
    EXPECT_TRUE(window.Viewer()->ShowsPicture());

    browser->OnReturn();
    ASSERT_TRUE(RunUntil([&] { return window.CurrentPage() == PageHome; }));
    EXPECT_EQ(column.Count(), 0);
    EXPECT_TRUE(window.Viewer()->Path().empty());
    EXPECT_FALSE(window.Viewer()->isVisible());
    EXPECT_FALSE(browser->isVisible());
}

}  // namespace

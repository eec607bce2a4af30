// Every page of the main window, in every language, on a 1920 x 1080 desktop
// and a 1280 x 800 tablet: each text the page draws is measured, with the font
// it is drawn in, against its box (the clip it is drawn in, and the widget
// that draws it). A text that runs past its box is cut on screen
// ("chnappschus") or covers its neighbour.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <filesystem>
#include <string>
#include <vector>

#include "app/SorvendiDlg.h"
#include "browser/BmpFileWnd.h"
#include "browser/MnPlayDlg.h"
#include "store/MediaListing.h"
#include "tests/app/MainWindowDriver.h"
#include "tests/common/DrawnTexts.h"
#include "tests/common/RunUntil.h"
#include "tests/common/TempProgramFolder.h"
#include "viewer/ImageWnd.h"

namespace fs = std::filesystem;

namespace {

struct PageCase {
    const char* name;
    int page;
    bool byDate = false;  // the browser lists files of every patient by date
};

// The drawing page is reached from the playback page's first picture.
const PageCase kPages[] = {
    {"home", PageHome},         {"patients", PagePatients},      {"live", PagePreview},
    {"playback", PagePlayback}, {"by date", PagePlayback, true}, {"drawing", PageDrawing},
    {"settings", PageSettings},
};

QScreen* ScreenOfSize(QSize size) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().size() == size) {
            return screen;
        }
    }
    return nullptr;
}

class Layout : public testing::TestWithParam<QSize> {
  protected:
    void SetUp() override {
        fs::create_directory_symlink(ORVEX_PROGRAM_DIR "/src", program_ / "src");
        fs::create_directories(program_ / "patientdata" / "Jane Doe");
        // No camera at all: the live page shows its message beside the strip.
        program_.Write("syscfg.ini",
                       "[Patient]\nname=Jane Doe\n[VirtualCamera]\nEnabled=1\nCount=0\n");
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (const char* name : {"VX20261213101010.jpg", "VX20261213101010_2.jpg"}) {
            picture.save(
                QString::fromStdString((program_ / "patientdata" / "Jane Doe" / name).string()));
        }
    }

    TempProgramFolder program_;
};

TEST_P(Layout, NoTextRunsPastItsBoxOnAnyPageInAnyLanguage) {
    QScreen* screen = ScreenOfSize(GetParam());
    ASSERT_NE(screen, nullptr) << "the test runs on the offscreen platform with the screens of "
                                  "tests/app/TwoScreens.json (QT_QPA_PLATFORM=offscreen:"
                                  "configfile=...), as CTest starts it";
    CSorvendiDlg window;
    window.setScreen(screen);
    window.Initialise();
    ASSERT_TRUE(EndSplash(window));
    ASSERT_EQ(window.screen(), screen);  // maximised there, less the platform's frame

    int texts = 0;
    for (int language = 0; language < 8; ++language) {
        window.Config().profile.Language = language;
        for (const PageCase& page : kPages) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", " << page.name);
            ASSERT_TRUE(ShowPage(window, PageHome));
            const bool browsing = page.page == PagePlayback || page.page == PageDrawing;
            ASSERT_TRUE(ShowPage(window, browsing ? PagePlayback : page.page));
            if (browsing) {
                CMnPlayDlg& browser = *window.BrowserPanel();
                if (page.byDate) {
                    browser.LoadByDate(0, MediaDateKey(std::time(nullptr)) + 1);
                }
                ASSERT_TRUE(RunUntil([&] { return browser.ThumbWnd()->Column().Count() == 2; }));
            }
            if (page.page == PageDrawing) {
                window.BrowserPanel()->ThumbWnd()->SelectItem(0);
                ASSERT_TRUE(RunUntil([&] { return !window.Viewer()->Path().empty(); }));
                window.BrowserPanel()->OnEdit();
                ASSERT_TRUE(RunUntil([&] { return window.CurrentPage() == PageDrawing; }));
            }
            RunFor(std::chrono::milliseconds(20));  // posted captions and layouts

            const std::vector<DrawnText> drawn = DrawnTextsOf(window);
            texts += static_cast<int>(drawn.size());
            for (const DrawnText& t : drawn) {
                if (!t.InsideBox()) {
                    ADD_FAILURE() << t.Describe();
                }
            }
        }
    }
    // The pages drew their texts: the measuring saw them.
    EXPECT_GT(texts, 8 * 5 * 3);
}

INSTANTIATE_TEST_SUITE_P(Screens, Layout, testing::Values(QSize(1920, 1080), QSize(1280, 800)),
                         [](const testing::TestParamInfo<QSize>& screen) {
                             return std::to_string(screen.param.width()) + "x" +
                                    std::to_string(screen.param.height());
                         });

}  // namespace

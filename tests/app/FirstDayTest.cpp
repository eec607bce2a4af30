// A clinician's first day, through the main window: the live page without a
// camera keeps its strip and the way home, a click on the hidden strip is not
// lost, and the home page names the current patient.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <filesystem>

#include "app/SorvendiDlg.h"
#include "camera/MnCtrlDlg.h"
#include "live/VideoWnd.h"
#include "patients/MnUsrDlg.h"
#include "tests/app/MainWindowDriver.h"
#include "tests/common/DrawnTexts.h"
#include "tests/common/RunUntil.h"
#include "tests/common/TempProgramFolder.h"
#include "ui/MyListCtrl.h"
#include "ui/Pages.h"

namespace fs = std::filesystem;

namespace {

class FirstDay : public testing::Test {
  protected:
    void Start(const std::string& settings) {
        fs::create_directory_symlink(ORVEX_PROGRAM_DIR "/src", program_ / "src");
        program_.Write("syscfg.ini", settings);
        window_.Initialise();
        ASSERT_TRUE(EndSplash(window_));
    }
    bool ShowPage(int page) { return ::ShowPage(window_, page); }
    int FilesIn(const std::string& patient, const std::string& extension) const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(program_ / "patientdata" / patient)) {
            count += entry.path().extension() == extension ? 1 : 0;
        }
        return count;
    }
    // Whether the window draws a line that starts with `text`.
    bool Draws(const QString& text) {
        for (const DrawnText& drawn : DrawnTextsOf(window_)) {
            if (drawn.text.startsWith(text)) {
                return true;
            }
        }
        return false;
    }

    TempProgramFolder program_;
    CSorvendiDlg window_;
};

// Without any camera the live page says so, and its strip stays, a click on
// the picture and five seconds later too: Home leads home.
TEST_F(FirstDay, WithoutACameraTheStripStaysAndLeadsHome) {
    Start("[VirtualCamera]\nEnabled=1\nCount=0\n");
    ASSERT_TRUE(ShowPage(PagePreview));
    CVideoWnd* video = window_.VideoWnd();
    EXPECT_TRUE(video->NoCamera());
    EXPECT_TRUE(Draws(QStringLiteral("No camera found.")));
    QTest::mouseClick(video, Qt::LeftButton, {}, video->rect().center());
    RunFor(std::chrono::milliseconds(6000));  // longer than the strip's 5 s
    EXPECT_FALSE(window_.ControlPanelHidden());
    ASSERT_TRUE(window_.ControlPanel()->isVisible());

    window_.ControlPanel()->Button(CMnCtrlDlg::kHomeBtn)->click();
    EXPECT_TRUE(RunUntil([&] { return window_.CurrentPage() == PageHome; }));
}

// Once the strip has hidden itself, one click where a button of it belongs
// brings it back and presses that button: Snap takes a picture, Record starts
// a recording.
TEST_F(FirstDay, AClickOnTheHiddenStripPressesTheButtonThere) {
    Start(
        "[VirtualCamera]\nEnabled=1\nCount=1\nName1=ORVEX Otoscope\nVidPid1=3822058F\n"
        "Formats1=MJPG 640x480@30\n[Profile]\nVideoMode=1\n");
    ASSERT_TRUE(ShowPage(PagePreview));
    CVideoWnd* video = window_.VideoWnd();
    ASSERT_TRUE(RunUntil([&] { return !video->Display().Picture().isNull(); }));
    const struct {
        int button;
        int pictures;  // in the patient's folder afterwards
        int recording;
    } presses[] = {{CMnCtrlDlg::kSnapBtn, 1, 0}, {CMnCtrlDlg::kRecordBtn, 1, 1}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.button);
        ASSERT_TRUE(
            RunUntil([&] { return window_.ControlPanelHidden(); }, std::chrono::seconds(10)));
        const QAbstractButton* button = window_.ControlPanel()->Button(press.button);
        const QPoint place = window_.ControlPanel()->mapTo(&window_, button->geometry().center());
        ASSERT_TRUE(video->geometry().contains(place)) << "the picture covers the strip's place";
        QTest::mouseClick(video, Qt::LeftButton, {}, video->mapFrom(&window_, place));
        EXPECT_FALSE(window_.ControlPanelHidden());
        EXPECT_TRUE(RunUntil([&] {
            return FilesIn("default", ".jpg") == press.pictures &&
                   video->Values().recording.load() == press.recording;
        }));
    }
    EXPECT_TRUE(RunUntil([&] { return !video->RecordingFile().empty(); }));
}

// The home page names the patient new pictures go to, and follows a change
// made on the patient page.
TEST_F(FirstDay, TheHomePageNamesTheCurrentPatient) {
    fs::create_directories(program_ / "patientdata" / "Anna");
    Start("[Patient]\nname=Jane Doe\n");
    EXPECT_TRUE(Draws(QStringLiteral("Patient: Jane Doe")));

    ASSERT_TRUE(ShowPage(PagePatients));
    CMyListCtrl* list = window_.findChild<CMnUsrDlg*>()->List();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (list->GetItemText(row, 0) == QStringLiteral("Anna")) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row, 0)).center());
        }
    }
    ASSERT_TRUE(ShowPage(PageHome));
    EXPECT_TRUE(Draws(QStringLiteral("Patient: Anna")));
}

}  // namespace

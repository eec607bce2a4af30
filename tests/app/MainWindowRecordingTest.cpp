// A recording made through the main window with a virtual camera: the live
// page is left and shown again mid-recording, as a clinician does when looking
// up the patient list, and the recording goes on into the same file.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "app/InfoShow.h"
#include "app/RecordingBadge.h"
#include "app/SorvendiDlg.h"
#include "browser/BmpFileWnd.h"
#include "browser/MnPlayDlg.h"
#include "live/VideoWnd.h"
#include "tests/app/MainWindowDriver.h"
#include "tests/common/BoxAnswers.h"
#include "tests/common/RunUntil.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/ToolRunner.h"
#include "ui/Pages.h"
#include "viewer/ImageWnd.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<fs::path> Recordings(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".mp4") {
            files.push_back(entry.path());
        }
    }
    return files;
}

class MainWindowRecording : public testing::Test {
  protected:
    void SetUp() override {
        program_.Write("syscfg.ini",
                       "[VirtualCamera]\nEnabled=1\nCount=1\nName1=ORVEX Otoscope\n"
                       "VidPid1=3822058F\nFormats1=MJPG 640x480@30\n"
                       // The maker's camera opens at 640 x 480 in the high-speed mode.
                       "[Profile]\nVideoMode=1\n");
        window_.Initialise();
        ASSERT_TRUE(EndSplash(window_));
    }

    bool ShowPage(int page) { return ::ShowPage(window_, page); }
    bool LivePictureShown() {
        return RunUntil([&] { return !window_.VideoWnd()->Display().Picture().isNull(); });
    }
    // The virtual camera's record key (its signal, as the e2e scripts press it).
    static void PressRecordKey() { std::raise(SIGUSR2); }
    int RecordingFlag() { return window_.VideoWnd()->Values().recording.load(); }

    TempProgramFolder program_;
    CSorvendiDlg window_;
};

TEST_F(MainWindowRecording, LeavingTheLivePageAndComingBackContinuesTheSameFile) {
    const fs::path folder = program_ / "patientdata/default";
    ASSERT_TRUE(ShowPage(PagePreview));
    ASSERT_TRUE(LivePictureShown());

    PressRecordKey();
    ASSERT_TRUE(RunUntil([&] { return Recordings(folder).size() == 1; }));
    const auto started = Clock::now();
    RunFor(1000ms);

    ASSERT_TRUE(ShowPage(PageHome));
    EXPECT_FALSE(window_.VideoWnd()->IsOpen());
    EXPECT_EQ(RecordingFlag(), 1) << "leaving the page must not end the recording";
    RunFor(1500ms);  // away: the encoder repeats the last picture
    // The home page's small REC sign tells the recording goes on, its time
    // advancing, clear of the date and time.
    const RecordingBadge* sign = window_.RecordingSign();
    ASSERT_TRUE(RunUntil([&] { return sign->isVisible() && sign->ShownSeconds() >= 1; }));
    const int shown = sign->ShownSeconds();
    EXPECT_TRUE(RunUntil([&] { return sign->ShownSeconds() > shown; }, 3000ms));
    EXPECT_FALSE(sign->geometry().intersects(window_.InfoShow()->geometry()));

    ASSERT_TRUE(ShowPage(PagePreview));
    ASSERT_TRUE(LivePictureShown());
    EXPECT_FALSE(sign->isVisible()) << "the live picture shows its own sign";
    EXPECT_TRUE(RunUntil([&] { return window_.VideoWnd()->Notice().recordingDot; }))
        << "the recording mark must blink again on the live page";
    RunFor(1000ms);
    PressRecordKey();
    ASSERT_TRUE(RunUntil([&] { return RecordingFlag() == 0; }));
    EXPECT_TRUE(RunUntil([&] { return !window_.VideoWnd()->Notice().visible; }));
    const double recorded = std::chrono::duration<double>(Clock::now() - started).count();
    // Leaving the page joins the video thread, whose last step finished the file.
    ASSERT_TRUE(ShowPage(PageHome));
    EXPECT_FALSE(sign->isVisible());

    const auto files = Recordings(folder);
    ASSERT_EQ(files.size(), 1u) << "coming back must not start a second file";
    const auto probe = ProbeVideo(files[0].string());
    ASSERT_FALSE(probe.empty()) << "ffprobe does not accept " << files[0];
    EXPECT_EQ(probe.at("codec_name"), "h264");
    EXPECT_NE(probe.at("format_name").find("mp4"), std::string::npos);
    EXPECT_EQ(probe.at("width"), "640");
    EXPECT_EQ(probe.at("height"), "480");
    EXPECT_EQ(probe.at("time_base"), "1/20");
    EXPECT_NEAR(std::stod(probe.at("duration")), recorded, 0.3) << "the time away is in the file";
    EXPECT_EQ(
        RunTool({"ffmpeg", "-v", "error", "-xerror", "-i", files[0].string(), "-f", "null", "-"})
            .exitCode,
        0);
}

// Browsing while the recording goes on: its file is listed and shown, but the
// browser will not delete it.
TEST_F(MainWindowRecording, TheBrowserKeepsTheFileOfTheRunningRecording) {
    const fs::path folder = program_ / "patientdata/default";
    ASSERT_TRUE(ShowPage(PagePreview));
    ASSERT_TRUE(LivePictureShown());
    PressRecordKey();
    ASSERT_TRUE(RunUntil([&] { return Recordings(folder).size() == 1; }));
    const std::string file = Recordings(folder)[0].string();

    ASSERT_TRUE(ShowPage(PagePlayback));
    CMnPlayDlg* browser = window_.BrowserPanel();
    ASSERT_TRUE(RunUntil([&] { return browser->ThumbWnd()->Column().Count() == 1; }));
    browser->ThumbWnd()->SelectItem(0);
    ASSERT_TRUE(RunUntil([&] { return window_.Viewer()->Path() == file; }));
    {
        BoxAnswers answers({QMessageBox::Ok});
        browser->OnDelete();
        EXPECT_EQ(answers.texts,
                  std::vector<QString>{QStringLiteral("The recording is still running.")});
    }
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(browser->ThumbWnd()->Column().Count(), 1);

    ASSERT_TRUE(ShowPage(PagePreview));
    ASSERT_TRUE(LivePictureShown());
    PressRecordKey();
    ASSERT_TRUE(RunUntil([&] { return RecordingFlag() == 0; }));
}

}  // namespace

#include "live/VideoWnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "TestPatternSource.h"
#include "capture/UVCSrcSelDlg.h"
#include "capture/VirtualBackend.h"
#include "live/Snapshot.h"
#include "store/MediaPaths.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/RunUntil.h"
#include "tests/common/SmallTmpfs.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/ToolRunner.h"
#include "tests/common/UnprivilegedFileAccess.h"
#include "ui/MyListCtrl.h"

namespace fs = std::filesystem;

namespace {

// The test's pattern source stands in at the WiFi camera's place.
const LiveProfile kPatternSource{.wifi = 1};

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::exists(folder)) {
        for (const auto& e : fs::directory_iterator(folder)) {
            files.push_back(e.path());
        }
    }
    return files;
}

class VideoWndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(Folder());
        MakeWindow({});
    }
    // A window whose USB cameras are `cameras` and whose WiFi camera is the
    // test's pattern source.
    void MakeWindow(std::vector<VirtualCameraSpec> cameras) {
        const std::size_t count = cameras.size();
        auto backend = std::make_unique<VirtualBackend>(std::move(cameras));
        usbCameras_.clear();
        for (std::size_t i = 0; i < count; ++i) {
            usbCameras_.push_back(backend->State(i));
        }
        usbCamera_ = backend->State(0);
        window_ = std::make_unique<CVideoWnd>(std::move(backend));
        window_->resize(640, 480);
        window_->SetWifiOpener([this]() -> std::unique_ptr<LiveSource> {
            if (!cameraPresent_) {
                return nullptr;
            }
            return std::make_unique<TestPatternSource>(shared_);
        });
        window_->SetUsbChoiceSink([this](const UVCChoice& c) { choices_.push_back(c); });
        window_->SetPatientName("default");
    }
    void TearDown() override { window_->CloseVideo(); }

    bool Open() { return window_->OpenVideo(kPatternSource); }
    bool OpenUsb(int videoMode = 0) {
        LiveProfile usb;
        usb.videoMode = videoMode;
        return window_->OpenVideo(usb);
    }
    bool WaitForPicture(int w, int h) {
        return RunUntil([&] {
            const QImage p = window_->Display().Picture();
            return p.width() == w && p.height() == h;
        });
    }
    fs::path Folder() const { return program_ / "patientdata" / "default"; }

    TempProgramFolder program_;  // outlives the window and a recording it finishes
    bool cameraPresent_ = true;
    TestPatternSource::Shared shared_;
    std::shared_ptr<VirtualCameraState> usbCamera_;  // the first USB camera, if any
    std::vector<std::shared_ptr<VirtualCameraState>> usbCameras_;
    std::vector<UVCChoice> choices_;
    std::unique_ptr<CVideoWnd> window_;
};

TEST_F(VideoWndTest, AbsentCameraLeavesTheWindowClosedAndBlack) {
    cameraPresent_ = false;
    EXPECT_FALSE(Open());
    EXPECT_FALSE(window_->ThreadRunning());
    const QImage shot = window_->grab().toImage();
    EXPECT_EQ(shot.pixelColor(320, 240), QColor(Qt::black));
}

TEST_F(VideoWndTest, PicturesAreProcessedAndPainted) {
    window_->resize(800, 480);  // a 4:3 picture leaves 80 px margins left and right
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    const QImage shot = window_->grab().toImage();
    EXPECT_NE(shot.pixelColor(400, 240), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(790, 470), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(5, 470), QColor(Qt::black));
}

// A camera that stops delivering: the last picture stays, dimmed under "No
// signal", and is not saved as a new picture; when pictures come again the
// live view goes on.
TEST_F(VideoWndTest, LostSignalDimsThePictureUntilPicturesComeAgain) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    const auto centre = [&] { return window_->grab().toImage().pixelColor(100, 100); };
    const QColor live = centre();
    shared_.producing = false;
    shared_.signal = false;
    ASSERT_TRUE(RunUntil([&] { return window_->NoSignal(); }));
    EXPECT_LT(centre().value(), live.value());
    EXPECT_FALSE(window_->SaveSnapshot(MakeMediaFileName(true, "default")));
    EXPECT_TRUE(FilesIn(Folder()).empty());

    shared_.signal = true;
    shared_.producing = true;
    ASSERT_TRUE(RunUntil([&] { return !window_->NoSignal(); }));
    EXPECT_TRUE(window_->ThreadRunning());
    EXPECT_TRUE(window_->SaveSnapshot(MakeMediaFileName(true, "default")));
}

TEST_F(VideoWndTest, PictureKeySavesExactlyOneJpegAndShowsItsName) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    shared_.key = 1;
    ASSERT_TRUE(RunUntil([&] { return !window_->Notice().saved.empty(); }));
    ASSERT_EQ(FilesIn(Folder()).size(), 1u);
    const fs::path saved = FilesIn(Folder())[0];
    EXPECT_EQ(window_->Notice().saved, "Picture saved: " + saved.filename().string());
    EXPECT_EQ(saved.extension(), ".jpg");
    QImageReader reader(QString::fromStdString(saved.string()));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(320, 240));
}

// The camera's record key starts a recording of the displayed picture into the
// patient's folder and a second press finishes it; the picture key during a
// recording ends it and takes no picture.
TEST_F(VideoWndTest, RecordKeysRecordThePatientsFileAndPictureKeyStopsIt) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    const fs::path folder = program_ / "patientdata" / "default";
    const auto pressAndRecord = [&](int stopKey) {
        const std::size_t before = FilesIn(folder).size();
        shared_.key = 2;
        EXPECT_TRUE(RunUntil([&] { return FilesIn(folder).size() == before + 1; }));
        EXPECT_EQ(window_->Values().recording, 1);
        EXPECT_TRUE(window_->Notice().visible);
        // Asked on this thread while the video thread records.
        const std::string running = window_->RecordingFile();
        EXPECT_EQ(fs::path(running).parent_path(), folder);
        EXPECT_TRUE(fs::exists(running));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        shared_.key = stopKey;
        EXPECT_TRUE(RunUntil([&] { return window_->Values().recording == 0; }));
        EXPECT_TRUE(RunUntil([&] { return window_->RecordingFile().empty(); }));
    };
    pressAndRecord(2);
    ASSERT_EQ(FilesIn(folder).size(), 1u);
    const fs::path first = FilesIn(folder)[0];
    EXPECT_EQ(first.extension(), ".mp4");

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a new second, a new name
    pressAndRecord(1);
    const auto files = FilesIn(folder);
    ASSERT_EQ(files.size(), 2u) << "the picture key must not take a picture while recording";
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(file.extension(), ".mp4");
        std::unique_ptr<uint8_t[]> pixels;
        int width = 0;
        int height = 0;
        // The file is finished once the recorder has stopped: its first picture reads back.
        EXPECT_TRUE(RunUntil([&] {
            return CVideoRecorder::ReadFirstFrame(file.string(), &pixels, &width, &height) == 1;
        }));
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
    }
}

// Each picture and each recording reaches the media sink (which queues it
// for the archive) once: a picture before SaveSnapshot returns, a recording
// as its final file, also one still being finished when the live view closes.
TEST_F(VideoWndTest, MediaSinkHearsOfEachFileOnceWhenItIsFinal) {
    std::mutex lock;  // guards told: the video thread and this one tell
    std::vector<std::string> told;
    window_->SetMediaSink([&](const std::string& file) {
        const std::lock_guard guard(lock);
        told.push_back(file);
    });
    const auto Told = [&] {
        const std::lock_guard guard(lock);
        return told;
    };
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    const std::string picture = (Folder() / "one.jpg").string();
    ASSERT_TRUE(window_->SaveSnapshot(picture));
    EXPECT_EQ(Told(), std::vector<std::string>{picture});

    const std::string clip = (Folder() / "clip.mp4").string();
    window_->ToggleRecording(clip);
    ASSERT_TRUE(RunUntil([&] { return fs::exists(clip); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    window_->CloseVideo();
    EXPECT_EQ(Told().size(), 1u) << "a recording still running is not told";
    EXPECT_TRUE(window_->FinishRecordings(std::chrono::seconds(30)));
    EXPECT_EQ(Told(), (std::vector<std::string>{picture, clip}));
    EXPECT_EQ(window_->FinishingProgress(), 1000);
    for (const auto& entry : fs::directory_iterator(Folder())) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "the rewrite is over";
    }
    EXPECT_TRUE(window_->FinishRecordings(std::chrono::seconds(1)));
    EXPECT_EQ(Told().size(), 2u) << "told once";
}

// A disk that fills up before the first pictures are in the file ends the
// recording: the flag clears, the blinking mark goes for good, the red alert
// says why, and no file without pictures is left behind.
TEST_F(VideoWndTest, FullDiskEndsTheRecordingAndRemovesTheMark) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    const fs::path file = Folder() / "full.mp4";
    {
        const FileSizeLimit fullDisk(2 * 1024);  // the header fits, no picture does
        window_->ToggleRecording(file.string());
        ASSERT_TRUE(RunUntil([&] { return fs::exists(file); }));
        EXPECT_TRUE(window_->Notice().recordingDot);
        ASSERT_TRUE(RunUntil([&] { return window_->Values().recording == 0; }));
    }
    // The flag clears a moment before the video thread posts the reason.
    EXPECT_TRUE(RunUntil([&] { return !window_->Notice().alert.empty(); }));
    EXPECT_EQ(window_->Notice().alert, "Recording stopped: the file size limit is reached");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // a blink would be back by now
    EXPECT_FALSE(window_->Notice().visible);
    EXPECT_FALSE(window_->Notice().recordingDot);
    EXPECT_FALSE(fs::exists(file));
}

// While "No signal" shows, no picture reaches the recorder: a start is refused
// with its reason and leaves no file, and a stop still finishes the recording.
TEST_F(VideoWndTest, WithoutSignalARecordingStopsButDoesNotStart) {
    std::vector<std::string> told;
    std::mutex toldLock;
    window_->SetMediaSink([&](const std::string& file) {
        std::lock_guard guard(toldLock);
        told.push_back(file);
    });
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    const std::string running = (Folder() / "VX20240101120000.mp4").string();
    window_->ToggleRecording(running);
    ASSERT_TRUE(RunUntil([&] { return window_->RecordingFile() == running; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    shared_.producing = false;
    shared_.signal = false;
    ASSERT_TRUE(RunUntil([&] { return window_->NoSignal(); }));
    window_->ToggleRecording("");
    ASSERT_TRUE(RunUntil([&] { return window_->RecordingFile().empty(); }));
    EXPECT_TRUE(RunUntil([&] {
        std::lock_guard guard(toldLock);
        return told == std::vector<std::string>{running};
    }));

    const fs::path refused = Folder() / "VX20240101120500.mp4";
    window_->ToggleRecording(refused.string());
    EXPECT_TRUE(RunUntil([&] {
        return window_->Notice().alert == "Recording not started: the camera has no signal";
    })) << window_->Notice().alert;
    EXPECT_EQ(window_->Values().recording, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(refused));
    EXPECT_EQ(FilesIn(Folder()), std::vector<fs::path>{running});
}

// The running recording's file is known from its start until it ends, also
// while the live view is closed and the recording goes on.
TEST_F(VideoWndTest, RecordingFileNamesTheFileUntilTheRecordingEnds) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    EXPECT_EQ(window_->RecordingFile(), "");
    const std::string file = (Folder() / "VX20240101120000.mp4").string();
    window_->ToggleRecording(file);
    ASSERT_TRUE(RunUntil([&] { return window_->RecordingFile() == file; }));

    window_->CloseVideo();
    EXPECT_EQ(window_->RecordingFile(), file);

    ASSERT_TRUE(Open());
    // The stop press names a next recording, which does not start.
    const std::string next = (Folder() / "VX20240101120500.mp4").string();
    window_->ToggleRecording(next);
    EXPECT_TRUE(RunUntil([&] { return window_->RecordingFile().empty(); }));
    EXPECT_FALSE(fs::exists(next));
}

// Pixels darker than any of the test pattern's, whose red stays above 100: the
// recording sign's plate and the saved name's black letters.
int DarkPixels(const QImage& picture, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            dark += std::max({qRed(p), qGreen(p), qBlue(p)}) < 80 ? 1 : 0;
        }
    }
    return dark;
}

// While recording the window shows REC and a time that advances in its
// top-right corner; the stop names the saved file and its length, and the
// sign goes. Neither is in the recorded pictures nor in a snapshot taken
// meanwhile: they are painted on the window only.
TEST_F(VideoWndTest, RecordingShowsItsTimeAndSavedNameOnTheWindowOnly) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    const QRect corner(640 - 200, 0, 200, 60);
    EXPECT_EQ(DarkPixels(window_->grab().toImage(), corner), 0);
    const fs::path file = Folder() / "VX20240101120000.mp4";
    window_->ToggleRecording(file.string());
    ASSERT_TRUE(RunUntil([&] { return window_->RecordingSeconds() >= 1; }));
    EXPECT_GT(DarkPixels(window_->grab().toImage(), corner), 200);
    const fs::path snapshot = Folder() / "VX20240101120001.jpg";
    ASSERT_TRUE(window_->SaveSnapshot(snapshot.string()));
    ASSERT_TRUE(RunUntil([&] { return window_->RecordingSeconds() >= 2; }));

    window_->ToggleRecording((Folder() / "VX20240101120100.mp4").string());
    ASSERT_TRUE(RunUntil([&] { return window_->Notice().saved.starts_with("Recording saved"); }));
    EXPECT_THAT(window_->Notice().saved,
                testing::MatchesRegex("Recording saved: VX20240101120000\\.mp4 \\(0:0[23]\\)"));
    EXPECT_EQ(window_->RecordingSeconds(), -1);
    EXPECT_EQ(DarkPixels(window_->grab().toImage(), corner), 0);

    const QImage saved(QString::fromStdString(snapshot.string()));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(DarkPixels(saved, saved.rect()), 0);
    ASSERT_TRUE(RunUntil([&] { return window_->RecordingFile().empty(); }));
    for (const double at : {0.2, 1.0, 1.8}) {
        SCOPED_TRACE(at);
        const std::string raw = DecodePictureAt(file.string(), at);
        ASSERT_EQ(raw.size(), 320u * 240u * 4u);
        const QImage recorded(reinterpret_cast<const uchar*>(raw.data()), 320, 240,
                              QImage::Format_ARGB32);
        EXPECT_EQ(DarkPixels(recorded, recorded.rect()), 0);
    }
}

TEST_F(VideoWndTest, WhiteBalanceRequestWaitsForAPicture) {
    shared_.producing = false;
    ASSERT_TRUE(Open());
    window_->RequestWhiteBalance();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(window_->Values().requestFlags, kWhiteBalanceRequest);
    EXPECT_EQ(window_->Values().gainR, 256);
    shared_.producing = true;
    ASSERT_TRUE(RunUntil([&] { return window_->Values().requestFlags == 0; }));
    // Red is strong in the test picture: its gain goes down and reaches the source.
    EXPECT_LT(window_->Values().gainR, 256);
    EXPECT_EQ(shared_.gainR, window_->Values().gainR);
}

TEST_F(VideoWndTest, ModeNumberIsShownOncePerChange) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    shared_.mode = 3;
    ASSERT_TRUE(RunUntil([&] { return window_->Notice().text == "Mode 3"; }));
    // Gone after its five ticks (about a second) and not shown again for the same number.
    ASSERT_TRUE(RunUntil([&] { return !window_->Notice().visible; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(window_->Notice().visible);
    shared_.mode = 4;
    EXPECT_TRUE(RunUntil([&] { return window_->Notice().text == "Mode 4"; }));
}

TEST_F(VideoWndTest, PictureSizeChangeDuringARunIsFollowed) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    shared_.width = 640;
    shared_.height = 360;
    EXPECT_TRUE(WaitForPicture(640, 360));
    EXPECT_TRUE(window_->ThreadRunning());
}

TEST_F(VideoWndTest, StoredPictureNeedsTwoPicturesInTheFolder) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    ASSERT_TRUE(window_->SaveSnapshot((Folder() / "one.jpg").string()));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(window_->Display().StoredPicture().isNull());

    shared_.width = 640;
    shared_.height = 480;
    ASSERT_TRUE(WaitForPicture(640, 480));
    ASSERT_TRUE(window_->SaveSnapshot((Folder() / "two.jpg").string()));
    ASSERT_TRUE(RunUntil([&] { return !window_->Display().StoredPicture().isNull(); }));
    EXPECT_EQ(window_->Display().StoredPicture().size(), QSize(640, 480));
}

TEST_F(VideoWndTest, ClosingWhilePicturesPourInStopsEverything) {
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(Open());
        ASSERT_TRUE(RunUntil([&] { return !window_->Display().Picture().isNull(); }));
        window_->StepZoom(+1);
        window_->CycleEdgeLevel();
        window_->CycleColourMode();
        window_->ShowNotice(kNoticeZoom, 0, 5);
        window_->CloseVideo();
        EXPECT_FALSE(window_->ThreadRunning());
        EXPECT_TRUE(window_->Display().Picture().isNull());
    }
}

VirtualCameraSpec MakerCamera() {
    return {
        "ORVEX Otoscope",
        "3822058F",
        {{kFormatYuy2, 320, 240, 30}, {kFormatMjpg, 1280, 960, 30}, {kFormatMjpg, 640, 480, 30}}};
}
VirtualCameraSpec OtherCamera() {
    return {"Other Camera", "", {{kFormatYuy2, 640, 480, 30}, {kFormatRgb24, 320, 240, 30}}};
}

// Answers the modal windows the USB opening brings up while the test waits in
// OpenVideo: the question with `yes`, then the list by choosing `row` and OK.
class DialogAnswerer {
  public:
    DialogAnswerer(bool yes, int row) : yes_(yes), row_(row) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start(10);
    }
    int questions = 0;
    int lists = 0;

  private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ++questions;
            box->button(yes_ ? QMessageBox::Yes : QMessageBox::No)->click();
        } else if (auto* list = qobject_cast<CUVCSrcSelDlg*>(modal)) {
            ++lists;
            list->List()->SelectItem(row_);
            for (QPushButton* b : list->findChildren<QPushButton*>()) {
                if (b->text() == "OK") {
                    b->click();
                }
            }
        }
    }
    bool yes_;
    int row_;
    QTimer timer_;
};

// A maker's camera is opened without a question in the format its rules give,
// and the choice reaches the settings.
TEST_F(VideoWndTest, MakerCameraOpensAtOnceInItsFormat) {
    const struct {
        int videoMode, width, height;
        bool dewarps;
    } cases[] = {{0, 1280, 960, true}, {1, 640, 480, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.videoMode);
        MakeWindow({OtherCamera(), MakerCamera()});
        DialogAnswerer answerer(false, -1);
        ASSERT_TRUE(OpenUsb(c.videoMode));
        EXPECT_EQ(answerer.questions + answerer.lists, 0);
        ASSERT_EQ(choices_.size(), 1u);
        EXPECT_EQ(choices_[0].index, 1);
        EXPECT_EQ(choices_[0].name, "ORVEX Otoscope");
        EXPECT_EQ(choices_[0].format, kFormatMjpg);
        EXPECT_EQ(choices_[0].frameRate, 30);
        EXPECT_TRUE(WaitForPicture(c.width, c.height));
        // The dewarp map exists for 1280 x 960 only, so only then can dewarping be switched on.
        window_->ToggleDewarp();
        EXPECT_EQ(window_->IsDewarping(), c.dewarps);
        window_->CloseVideo();
        choices_.clear();
    }
}

TEST_F(VideoWndTest, OtherCameraAsksAndOpensTheRowTheUserChooses) {
    MakeWindow({OtherCamera()});
    DialogAnswerer answerer(true, 1);  // row 1: RGB24 320 x 240
    ASSERT_TRUE(OpenUsb());
    EXPECT_EQ(answerer.questions, 1);
    EXPECT_EQ(answerer.lists, 1);
    ASSERT_EQ(choices_.size(), 1u);
    EXPECT_EQ(choices_[0].index, 0);
    EXPECT_EQ(choices_[0].name, "Other Camera");
    EXPECT_EQ(choices_[0].format, kFormatRgb24);
    EXPECT_EQ(choices_[0].width, 320);
    EXPECT_TRUE(WaitForPicture(320, 240));
    EXPECT_TRUE(window_->ThreadRunning());
}

TEST_F(VideoWndTest, DecliningAnotherCameraLeavesTheWindowClosedAndBlack) {
    MakeWindow({OtherCamera()});
    DialogAnswerer answerer(false, -1);
    EXPECT_FALSE(OpenUsb());
    EXPECT_EQ(answerer.questions, 1);
    EXPECT_EQ(answerer.lists, 0);
    EXPECT_TRUE(choices_.empty());
    EXPECT_FALSE(window_->ThreadRunning());
    EXPECT_EQ(window_->grab().toImage().pixelColor(320, 240), QColor(Qt::black));
}

// The moment the USB camera delivered its latest picture changes.
bool PicturesFlow(const VirtualCameraState& camera) {
    const int before = camera.framesDelivered;
    return RunUntil([&] { return camera.framesDelivered > before + 3; });
}

// A camera pulled out while it streams: within 2.5 s "No signal" shows over
// the last picture, which stays; the same camera plugged in again brings the
// live picture back in the same session, without a question.
TEST_F(VideoWndTest, UnpluggedCameraComesBackByItself) {
    MakeWindow({MakerCamera()});
    ASSERT_TRUE(OpenUsb(1));
    ASSERT_TRUE(WaitForPicture(640, 480));
    const auto pulled = std::chrono::steady_clock::now();
    usbCamera_->unplugged = true;
    ASSERT_TRUE(RunUntil([&] { return window_->NoSignal(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - pulled, std::chrono::milliseconds(2500));
    EXPECT_TRUE(window_->ThreadRunning());
    EXPECT_FALSE(window_->Display().Picture().isNull());

    DialogAnswerer answerer(false, -1);
    usbCamera_->unplugged = false;
    ASSERT_TRUE(RunUntil([&] { return !window_->NoSignal(); }));
    EXPECT_TRUE(PicturesFlow(*usbCamera_));
    EXPECT_EQ(answerer.questions + answerer.lists, 0);
    EXPECT_EQ(window_->Display().Picture().size(), QSize(640, 480));
}

// Another camera of the same model (another serial number) plugged in while
// ours is away is not taken; ours is, when it comes back.
TEST_F(VideoWndTest, AnotherCameraIsNotTakenForTheLostOne) {
    VirtualCameraSpec ours = MakerCamera();
    ours.serial = "A-0001";
    VirtualCameraSpec other = MakerCamera();
    other.serial = "B-0002";
    MakeWindow({ours, other});
    const std::shared_ptr<VirtualCameraState> second = usbCameras_.at(1);
    second->unplugged = true;
    ASSERT_TRUE(OpenUsb(1));
    ASSERT_TRUE(WaitForPicture(640, 480));

    usbCamera_->unplugged = true;
    second->unplugged = false;
    ASSERT_TRUE(RunUntil([&] { return window_->NoSignal(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // two looks for the camera
    EXPECT_TRUE(window_->NoSignal());
    EXPECT_EQ(second->opened, 0);

    usbCamera_->unplugged = false;
    ASSERT_TRUE(RunUntil([&] { return !window_->NoSignal(); }));
    EXPECT_TRUE(PicturesFlow(*usbCamera_));
    EXPECT_EQ(second->opened, 0);
}

// A camera that goes on streaming without pictures is noticed within 2.5 s
// and opened again; its pictures then show again.
TEST_F(VideoWndTest, StalledCameraIsNoticedAndReopened) {
    MakeWindow({MakerCamera()});
    ASSERT_TRUE(OpenUsb(1));
    ASSERT_TRUE(WaitForPicture(640, 480));
    const int opened = usbCamera_->opened;
    const auto stalled = std::chrono::steady_clock::now();
    usbCamera_->stalled = true;
    ASSERT_TRUE(RunUntil([&] { return window_->NoSignal(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - stalled, std::chrono::milliseconds(2500));
    ASSERT_TRUE(RunUntil([&] { return usbCamera_->opened > opened; }));
    usbCamera_->stalled = false;
    ASSERT_TRUE(RunUntil([&] { return !window_->NoSignal(); }));
    EXPECT_TRUE(PicturesFlow(*usbCamera_));
}

// A recording across an unplug and replug goes on in the same file with its
// mark shown throughout; the file plays through the gap and lasts as long as
// the recording ran.
TEST_F(VideoWndTest, RecordingGoesOnAcrossAnUnplug) {
    MakeWindow({MakerCamera()});
    ASSERT_TRUE(OpenUsb(1));
    ASSERT_TRUE(WaitForPicture(640, 480));
    const fs::path file = Folder() / "across.mp4";
    window_->ToggleRecording(file.string());
    ASSERT_TRUE(RunUntil([&] { return window_->RecordingFile() == file.string(); }));
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    usbCamera_->unplugged = true;
    ASSERT_TRUE(RunUntil([&] { return window_->NoSignal(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(window_->Values().recording, 1);
    EXPECT_EQ(window_->RecordingFile(), file.string());
    usbCamera_->unplugged = false;
    ASSERT_TRUE(RunUntil([&] { return !window_->NoSignal(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    window_->ToggleRecording({});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(RunUntil([&] { return window_->RecordingFile().empty(); }));

    EXPECT_EQ(FilesIn(Folder()), std::vector<fs::path>{file});
    const ToolResult probe =
        RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type:format=duration",
                 "-of", "default=noprint_wrappers=1", file.string()});
    ASSERT_EQ(probe.exitCode, 0);
    EXPECT_EQ(probe.output.find("codec_type=video"), probe.output.rfind("codec_type="))
        << "one video stream only: " << probe.output;
    const auto at = probe.output.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe.output;
    EXPECT_NEAR(std::stod(probe.output.substr(at + 9)), seconds, 0.3);
    EXPECT_EQ(RunTool({"ffmpeg", "-v", "error", "-xerror", "-i", file.string(), "-f", "null", "-"})
                  .exitCode,
              0);
}

// Whether the middle of the window shows white text on black.
bool ShowsWhiteText(CVideoWnd& window) {
    const QImage shot = window.grab().toImage();
    for (int y = shot.height() / 3; y < shot.height() * 2 / 3; ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixelColor(x, y).lightness() > 200) {
                return true;
            }
        }
    }
    return false;
}

// The live page opened without a camera asks nothing and says so; a camera
// plugged in later is taken by the choice rules by itself: a maker's camera
// opens at once, another is asked for (now there is a camera to choose).
TEST_F(VideoWndTest, WithoutACameraThePageSaysSoAndOpensOnePluggedInLater) {
    const struct {
        VirtualCameraSpec camera;
        int questions;  // once it is plugged in
        QSize picture;
    } cases[] = {{MakerCamera(), 0, {640, 480}}, {OtherCamera(), 1, {320, 240}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera.name);
        MakeWindow({c.camera});
        window_->SetNoCameraText(QStringLiteral("No camera found."));
        usbCamera_->unplugged = true;
        DialogAnswerer answerer(true, 1);  // row 1: RGB24 320 x 240 of the other camera
        EXPECT_FALSE(OpenUsb(1));
        EXPECT_TRUE(window_->NoCamera());
        EXPECT_TRUE(ShowsWhiteText(*window_));
        RunFor(std::chrono::milliseconds(1500));
        EXPECT_FALSE(window_->IsOpen());
        EXPECT_EQ(answerer.questions + answerer.lists, 0) << "asked with no camera plugged in";

        usbCamera_->unplugged = false;
        EXPECT_TRUE(RunUntil([&] { return window_->IsOpen(); }));
        EXPECT_TRUE(WaitForPicture(c.picture.width(), c.picture.height()));
        EXPECT_FALSE(window_->NoCamera());
        EXPECT_EQ(answerer.questions, c.questions);
        EXPECT_EQ(choices_.size(), 1u);
        window_->CloseVideo();
        choices_.clear();
    }
}

// Every way a save can fail, met while the live view runs: the camera's
// picture key and record key each bring the red alert with the reason, the
// "Save" badge never shows, and no file, partial or temporary, is left.
struct SaveFailureCase {
    const char* name;
    std::string reason;
};

void PrintTo(const SaveFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveFailure : public VideoWndTest, public testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailure, PictureAndRecordingAreToldAndLeaveNoFile) {
    const std::string what = GetParam().name;
    const std::string reason = GetParam().reason;
    std::optional<UnprivilegedFileAccess> unprivileged;
    std::optional<SmallTmpfs> disk;
    std::optional<FileSizeLimit> limit;
    if (what == "PatientNameTooLong") {
        window_->SetPatientName(std::string(256, 'a'));
    } else if (what == "FolderNotWritable") {
        fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec);
        unprivileged.emplace();  // before the video thread starts, which inherits it
        if (!unprivileged->Active()) {
            GTEST_SKIP() << "root's file access cannot be taken away here";
        }
    } else if (what == "FullDisk") {
        disk.emplace(Folder(), 3 * 1024 * 1024, 8 * 1024);
        if (!disk->Mounted()) {
            GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
        }
    }
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    // The folder goes while the live view runs, as it may in an exam room.
    if (what == "PatientFolderRemoved") {
        fs::remove_all(Folder());
    } else if (what == "MediaRootAFile") {
        fs::remove_all(program_ / "patientdata");
        std::ofstream(program_ / "patientdata") << "not a folder";
    } else if (what == "FileSizeLimit") {
        limit.emplace(1024);  // a recording's header fits, a picture does not
    }

    shared_.key = 1;
    EXPECT_TRUE(RunUntil([&] { return window_->Notice().alert == "Picture not saved: " + reason; }))
        << window_->Notice().alert;
    EXPECT_NE(window_->Notice().text, "Save");

    shared_.key = 2;
    EXPECT_TRUE(RunUntil([&] {
        const std::string alert = window_->Notice().alert;
        return alert.starts_with("Recording ") && alert.ends_with(": " + reason);
    })) << window_->Notice().alert;
    EXPECT_TRUE(RunUntil([&] { return window_->Values().recording == 0; }));
    window_->CloseVideo();  // the recorder has let go of every file

    std::vector<std::string> left;
    if (fs::is_directory(Folder())) {
        for (const fs::path& file : FilesIn(Folder())) {
            if (file.filename() != ".filler") {
                left.push_back(file.filename().string());
            }
        }
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveFailure,
    testing::Values(SaveFailureCase{"PatientFolderRemoved", "the patient folder is missing"},
                    SaveFailureCase{"MediaRootAFile", "the patient folder is missing"},
                    SaveFailureCase{"FolderNotWritable", "the patient folder cannot be written"},
                    SaveFailureCase{"FileSizeLimit", "the file size limit is reached"},
                    SaveFailureCase{"FullDisk", "disk full"},
                    SaveFailureCase{"PatientNameTooLong", "the patient name is too long"}),
    [](const testing::TestParamInfo<SaveFailureCase>& param) { return param.param.name; });

// A maker's camera that does not offer the format its rules pick still shows
// its picture, in the format it is set to; the notice says so and the settings
// keep what is really used.
TEST_F(VideoWndTest, MakerCameraWithoutItsFormatShowsItsOwn) {
    MakeWindow({{"ORVEX Otoscope", "3822058F", {{kFormatYuy2, 640, 480, 30}}}});
    ASSERT_TRUE(OpenUsb(0));
    EXPECT_TRUE(WaitForPicture(640, 480));
    EXPECT_EQ(window_->Notice().alert,
              "Camera format 1280×960 MJPG not offered; showing 640×480 YUYV");
    ASSERT_EQ(choices_.size(), 1u);
    EXPECT_EQ(choices_[0].name, "ORVEX Otoscope");
    EXPECT_EQ(choices_[0].format, kFormatYuy2);
    EXPECT_EQ(choices_[0].width, 640);
    EXPECT_EQ(choices_[0].height, 480);
    EXPECT_EQ(choices_[0].frameRate, 30);
}

// The test pattern's red bar (red 235) keeps its red through camera, live
// picture and snapshot: a red that came back darker would mislead a clinician.
TEST_F(VideoWndTest, RedBarKeepsItsRedInASnapshot) {
    MakeWindow({{"ORVEX Otoscope", "3822058F", {{kFormatYuy2, 640, 480, 30}}}});
    ASSERT_TRUE(OpenUsb(0));
    ASSERT_TRUE(WaitForPicture(640, 480));
    const fs::path path = Folder() / "bars.jpg";
    ASSERT_TRUE(window_->SaveSnapshot(path.string()));
    const QImage shot(QString::fromStdString(path.string()));
    ASSERT_EQ(shot.size(), QSize(640, 480));
    // The middle of the widest run of red pixels on a row above the grey square.
    const int y = 120;
    int bestStart = 0;
    int bestLength = 0;
    for (int x = 0, run = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        run = c.red() > 180 && c.green() < 70 && c.blue() < 70 ? run + 1 : 0;
        if (run > bestLength) {
            bestLength = run;
            bestStart = x + 1 - run;
        }
    }
    ASSERT_GE(bestLength, 40) << "no red bar on row " << y;
    const QColor red = shot.pixelColor(bestStart + bestLength / 2, y);
    EXPECT_NEAR(red.red(), 235, 2);
    EXPECT_NEAR(red.green(), 16, 3);
    EXPECT_NEAR(red.blue(), 16, 3);
}

TEST(Snapshot, SizesFormatAndNoOverwrite) {
    const fs::path folder = fs::temp_directory_path() / ("orvex-snap-" + std::to_string(getpid()));
    fs::create_directories(folder);
    struct {
        int w, h;
        QSize saved;
    } cases[] = {{1280, 720, {2960, 1680}}, {640, 480, {640, 480}}};
    for (const auto& c : cases) {
        QImage picture(c.w, c.h, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const std::string path = (folder / ("s" + std::to_string(c.w) + ".jpg")).string();
        ASSERT_TRUE(WriteSnapshot(picture, path));
        QImageReader reader(QString::fromStdString(path));
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), c.saved);
        // A second snapshot under the same name does not replace the first.
        const auto size = fs::file_size(path);
        QImage other(c.w, c.h, QImage::Format_RGB32);
        other.fill(Qt::white);
        EXPECT_FALSE(WriteSnapshot(other, path));
        EXPECT_EQ(fs::file_size(path), size);
    }
    EXPECT_FALSE(WriteSnapshot(QImage(), (folder / "none.jpg").string()));
    EXPECT_FALSE(WriteSnapshot(QImage(8, 8, QImage::Format_RGB32), ""));
    fs::remove_all(folder);
}

}  // namespace

/*
 * Tests the live video window against a test-pattern source, plus WriteSnapshot on its own. Each
 * test gets a fresh temporary program folder with a "default" patient folder and a new window. The
 * window's source opener returns a TestPatternSource built from shared_, or nullptr when
 * cameraPresent_ is false. Tests change fields of shared_ (key, mode, size, producing) from the
 * test thread, then pump the Qt event loop through WaitFor until the window shows the effect.
 */
#include "capture/VideoWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImageReader>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestPatternSource.h"
#include "camera/MediaPaths.h"
#include "capture/Snapshot.h"

namespace fs = std::filesystem;

namespace {

// Runs the event loop until `done` holds or five seconds pass.
bool WaitFor(const std::function<bool()>& done) {
    // The deadline is fixed once on the steady clock, so every wait is capped at five seconds from
    // its start, whatever the wall clock does.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        // Events are run on this thread so the window's queued work and repaints happen; the short
        // sleep keeps the loop from spinning flat out between checks.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Gives an empty list when the folder does not exist. The directory order is unspecified, so tests
// index the result only when it holds a single file.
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
        // The pid and the test name keep concurrent runs and separate tests out of each other's
        // folders; removing it first clears what an aborted earlier run left behind.
        program_ = fs::temp_directory_path() /
                   ("orvex-live-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(program_);
        fs::create_directories(program_ / "patientdata" / "default");
        SetAppFolder(program_.string());
        window_ = std::make_unique<CVideoWnd>();
        window_->resize(640, 480);
        // Called on each OpenVideo with the profile ignored; returning nullptr is how a test
        // models a machine with no camera.
        window_->SetSourceOpener([this](const LiveProfile&) -> std::unique_ptr<LiveSource> {
            if (!cameraPresent_) {
                return nullptr;
            }
            return std::make_unique<TestPatternSource>(shared_);
        });
        window_->SetPatientName("default");
    }
    void TearDown() override {
        // The window is closed before the folder is removed, so no capture or recording is still
        // running when its files disappear.
        window_->CloseVideo();
        fs::remove_all(program_);
    }

    bool Open() { return window_->OpenVideo(LiveProfile{}); }
    // A null picture is 0 x 0, so this stays false until a picture of exactly w x h has been
    // displayed.
    bool WaitForPicture(int w, int h) {
        return WaitFor([&] {
            const QImage p = window_->Display().Picture();
            return p.width() == w && p.height() == h;
        });
    }
    fs::path Folder() const { return program_ / "patientdata" / "default"; }

    fs::path program_;
    bool cameraPresent_ = true;
    TestPatternSource::Shared shared_;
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
    // x 400 is the centre, inside the picture; x 5 and x 790 lie in the 80 px margins on either
    // side, 640 px of picture in 800.
    EXPECT_NE(shot.pixelColor(400, 240), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(790, 470), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(5, 470), QColor(Qt::black));
}

TEST_F(VideoWndTest, PictureKeySavesExactlyOneJpegAndShowsSave) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    // Key code 1 is the picture key, the same code the recording test uses to stop a recording.
    shared_.key = 1;
    ASSERT_TRUE(WaitFor([&] { return window_->Notice().text == "Save"; }));
    // Only one file, although nothing here sets shared_.key back, so a single press must not save
    // a picture on every later frame.
    ASSERT_EQ(FilesIn(Folder()).size(), 1u);
    const fs::path saved = FilesIn(Folder())[0];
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
    // Counts the files, presses record (code 2), waits for the new file and the recording flag,
    // lets pictures reach the file, then presses stopKey and waits until recording is 0.
    const auto pressAndRecord = [&](int stopKey) {
        const std::size_t before = FilesIn(folder).size();
        shared_.key = 2;
        EXPECT_TRUE(WaitFor([&] { return FilesIn(folder).size() == before + 1; }));
        EXPECT_EQ(window_->Values().recording, 1);
        EXPECT_TRUE(window_->Notice().visible);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        shared_.key = stopKey;
        EXPECT_TRUE(WaitFor([&] { return window_->Values().recording == 0; }));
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
        EXPECT_TRUE(WaitFor([&] {
            return CVideoRecorder::ReadFirstFrame(file.string(), &pixels, &width, &height) == 1;
        }));
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
    }
}

TEST_F(VideoWndTest, WhiteBalanceRequestWaitsForAPicture) {
    shared_.producing = false;
    ASSERT_TRUE(Open());
    window_->RequestWhiteBalance();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // With no pictures arriving, the request stays pending and gainR keeps its starting value of
    // 256.
    EXPECT_EQ(window_->Values().requestFlags, kWhiteBalanceRequest);
    EXPECT_EQ(window_->Values().gainR, 256);
    shared_.producing = true;
    ASSERT_TRUE(WaitFor([&] { return window_->Values().requestFlags == 0; }));
    // Red is strong in the test picture: its gain goes down and reaches the source.
    EXPECT_LT(window_->Values().gainR, 256);
    // Equality shows the gain the window computed was handed to the source, not just stored in the
    // window.
    EXPECT_EQ(shared_.gainR, window_->Values().gainR);
}

TEST_F(VideoWndTest, ModeNumberIsShownOncePerChange) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    shared_.mode = 3;
    ASSERT_TRUE(WaitFor([&] { return window_->Notice().text == "Mode 3"; }));
    // Gone after its five ticks (about a second) and not shown again for the same number.
    ASSERT_TRUE(WaitFor([&] { return !window_->Notice().visible; }));
    // The same mode stays set for another 300 ms, so a notice here would mean the same number was
    // shown twice.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(window_->Notice().visible);
    shared_.mode = 4;
    EXPECT_TRUE(WaitFor([&] { return window_->Notice().text == "Mode 4"; }));
}

TEST_F(VideoWndTest, PictureSizeChangeDuringARunIsFollowed) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    shared_.width = 640;
    shared_.height = 360;
    EXPECT_TRUE(WaitForPicture(640, 360));
    // The thread must still be running, so following the size change did not end the stream.
    EXPECT_TRUE(window_->ThreadRunning());
}

TEST_F(VideoWndTest, StoredPictureNeedsTwoPicturesInTheFolder) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForPicture(320, 240));
    ASSERT_TRUE(window_->SaveSnapshot((Folder() / "one.jpg").string()));
    // Gives the window time to react; with only one picture in the folder, StoredPicture must stay
    // null.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(window_->Display().StoredPicture().isNull());

    shared_.width = 640;
    shared_.height = 480;
    ASSERT_TRUE(WaitForPicture(640, 480));
    ASSERT_TRUE(window_->SaveSnapshot((Folder() / "two.jpg").string()));
    ASSERT_TRUE(WaitFor([&] { return !window_->Display().StoredPicture().isNull(); }));
    // The size matches the second snapshot, 640 x 480, not the first at 320 x 240.
    EXPECT_EQ(window_->Display().StoredPicture().size(), QSize(640, 480));
}

TEST_F(VideoWndTest, ClosingWhilePicturesPourInStopsEverything) {
    // Five rounds, because a close racing against incoming pictures and pending zoom, edge, colour
    // and notice changes may go wrong only some of the time.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(Open());
        ASSERT_TRUE(WaitFor([&] { return !window_->Display().Picture().isNull(); }));
        window_->StepZoom(+1);
        window_->CycleEdgeLevel();
        window_->CycleColourMode();
        window_->ShowNotice(kNoticeZoom, 0, 5);
        window_->CloseVideo();
        EXPECT_FALSE(window_->ThreadRunning());
        EXPECT_TRUE(window_->Display().Picture().isNull());
    }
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
        // An unchanged file size is the check that the refused second write left the first file
        // alone.
        EXPECT_EQ(fs::file_size(path), size);
    }
    // A null image and an empty path both fail; neither case should create a file.
    EXPECT_FALSE(WriteSnapshot(QImage(), (folder / "none.jpg").string()));
    EXPECT_FALSE(WriteSnapshot(QImage(8, 8, QImage::Format_RGB32), ""));
    fs::remove_all(folder);
}

}  // namespace

#include "record/RecordStep.h"

#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "record/DiskRoom.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/Pictures.h"
#include "tests/common/SmallTmpfs.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/ToolRunner.h"
#include "tests/common/UnprivilegedFileAccess.h"
#include "tests/common/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The video thread's side of a recording as the live window drives
// it: the keys change the flag, every displayed picture runs RecordStep.
class LiveRecording : public testing::Test {
  protected:
    std::string Name(int n) const { return folder_ + "/VX" + std::to_string(n) + ".mp4"; }

    // The record key builds a new name at every press and inverts the flag.
    void RecordKey() {
        recorder_.SetFileName(Name(++presses_));
        recording_ ^= 1;
    }
    // The picture key during a recording clears the flag and takes no picture.
    void PictureKey() { ASSERT_EQ(recording_.exchange(0), 1); }

    // `count` displayed pictures at about 30 per second; false when a step
    // cleared the flag (notice_ then holds what the user is told).
    bool Pictures(int count, int width = 640, int height = 480) {
        std::vector<std::vector<uint8_t>> pictures;
        for (int i = 0; i < 4; ++i) {
            pictures.push_back(MovingPicture(width, height, i * 8));
        }
        bool goesOn = true;
        for (int i = 0; i < count; ++i) {
            const auto& picture = pictures[i % pictures.size()];
            const bool wasRunning = recorder_.IsRunning();
            const std::string notice =
                RecordStep(recorder_, recording_, picture.data(), width, height);
            if (!notice.empty()) {
                notice_ = notice;
                goesOn = false;
            }
            if (!wasRunning && recorder_.IsRunning()) {
                startedAt_ = Clock::now();
            }
            std::this_thread::sleep_for(33ms);
        }
        return goesOn;
    }

    // Seconds since the recorder took its first picture.
    double SinceStart() const {
        return std::chrono::duration<double>(Clock::now() - startedAt_).count();
    }

    // The folder's files once the recorder has finished with them (a stopped
    // recording is still rewritten into a plain MP4 beside itself for a moment).
    std::vector<std::string> Files() const {
        EXPECT_TRUE(WaitFor([&] { return recorder_.RunningFile().empty(); }, 10s));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    double Duration(int n) const {
        const auto probe = ProbeVideo(Name(n));
        return probe.count("duration") ? std::stod(probe.at("duration")) : -1;
    }

    const TempProgramFolder temp_{false};
    const std::string folder_ = temp_.Path().string();
    CVideoRecorder recorder_;
    std::atomic<int> recording_{0};
    std::string notice_;
    int presses_ = 0;
    Clock::time_point startedAt_;
};

// Record, record: the first press names the file, the second stops it; the
// second press's name is never used.
TEST_F(LiveRecording, RecordKeyTwiceRecordsOneFile) {
    RecordKey();
    EXPECT_TRUE(Pictures(15));
    EXPECT_TRUE(recorder_.IsRunning());
    RecordKey();
    EXPECT_TRUE(Pictures(1));
    const double recorded = SinceStart();
    EXPECT_FALSE(recorder_.IsRunning());
    EXPECT_EQ(Files(), std::vector<std::string>{"VX1.mp4"});
    EXPECT_NEAR(Duration(1), recorded, 0.25);
}

// Record, picture: the picture key ends the recording at the next picture.
TEST_F(LiveRecording, PictureKeyStopsTheRecording) {
    RecordKey();
    EXPECT_TRUE(Pictures(15));
    PictureKey();
    EXPECT_TRUE(Pictures(1));
    EXPECT_FALSE(recorder_.IsRunning());
    EXPECT_EQ(Files(), std::vector<std::string>{"VX1.mp4"});
    EXPECT_GT(Duration(1), 0.3);
}

// Leaving the live page stops the pictures, not the recording: coming back
// continues the same file, which covers the whole time.
TEST_F(LiveRecording, LeavingAndComingBackContinuesTheFile) {
    RecordKey();
    EXPECT_TRUE(Pictures(10));
    std::this_thread::sleep_for(600ms);  // live page left: no pictures
    EXPECT_TRUE(recorder_.IsRunning());
    EXPECT_TRUE(Pictures(10));
    RecordKey();
    EXPECT_TRUE(Pictures(1));
    const double recorded = SinceStart();
    EXPECT_EQ(Files(), std::vector<std::string>{"VX1.mp4"});
    EXPECT_NEAR(Duration(1), recorded, 0.25);
}

// A start that fails clears the flag, so the screen shows no recording.
TEST_F(LiveRecording, FailedStartClearsTheFlag) {
    std::ofstream(Name(1)) << "an earlier file";
    RecordKey();
    EXPECT_FALSE(Pictures(1));
    EXPECT_EQ(notice_, "Recording not started: a file of that name exists");
    EXPECT_EQ(recording_.load(), 0);
    EXPECT_FALSE(recorder_.IsRunning());
    EXPECT_TRUE(Pictures(1)) << "nothing more happens";
}

// A new picture size mid-recording ends the recording with what it holds.
TEST_F(LiveRecording, SizeChangeEndsTheRecording) {
    RecordKey();
    EXPECT_TRUE(Pictures(10, 1280, 720));
    EXPECT_FALSE(Pictures(1, 640, 480));
    EXPECT_EQ(notice_, "Recording stopped: the picture size changed");
    EXPECT_EQ(recording_.load(), 0);
    EXPECT_FALSE(recorder_.IsRunning());
    const auto probe = ProbeVideo(Name(1));
    ASSERT_FALSE(probe.empty());
    EXPECT_EQ(probe.at("width"), "1920");
}

// A disk that fills up mid-recording: the encoder gives up, the next picture
// ends the recording (flag cleared, recorder stopped), nothing else is
// written, and the file keeps the whole fragments written before: it plays
// to there without an error.
TEST_F(LiveRecording, FullDiskEndsTheRecordingAndKeepsTheFile) {
    constexpr int kDiskBytes = 96 * 1024;
    {
        const FileSizeLimit fullDisk(kDiskBytes);
        RecordKey();
        const auto until = Clock::now() + 20s;
        while (Pictures(1) && Clock::now() < until) {
        }
    }
    ASSERT_EQ(recording_.load(), 0) << "the recording did not end";
    EXPECT_EQ(notice_, "Recording stopped: the file size limit is reached");
    EXPECT_FALSE(recorder_.IsRunning());
    EXPECT_TRUE(Pictures(3)) << "later pictures start nothing";
    EXPECT_EQ(Files(), std::vector<std::string>{"VX1.mp4"});
    EXPECT_LT(std::filesystem::file_size(Name(1)), static_cast<uintmax_t>(kDiskBytes))
        << "the broken tail stays";

    const auto probe = ProbeVideo(Name(1));
    ASSERT_FALSE(probe.empty()) << "ffprobe does not accept the cut file";
    EXPECT_EQ(probe.at("codec_name"), "h264");
    EXPECT_EQ(probe.at("width"), "640");
    EXPECT_GE(std::stoi(probe.at("nb_read_frames")), 5);
    const ToolResult decoded =
        RunTool({"sh", "-c", "ffmpeg -v error -xerror -i \"$0\" -f null - 2>&1", Name(1)});
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_EQ(decoded.output, "") << "the cut file decodes with errors";
}

// A disk filling up during a recording: the recording stops by itself with its
// notice while the free space is still above the margin, the disk never fills,
// and the file is whole (it decodes to its end without a message).
TEST_F(LiveRecording, StopsWithItsNoticeBeforeTheDiskFills) {
    namespace fs = std::filesystem;
    const fs::path patient = fs::path(folder_) / "patient";
    fs::create_directory(patient);
    constexpr long kDisk = 32L << 20;
    const long margin = static_cast<long>(RecordingDiskMargin(kDisk));
    const SmallTmpfs disk(patient, kDisk, margin + (200L << 10));
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
    }
    const std::string file = (patient / "VX1.mp4").string();
    recorder_.SetFileName(file);
    recording_ = 1;
    const auto until = Clock::now() + 60s;
    while (Pictures(1) && Clock::now() < until) {
    }
    EXPECT_EQ(notice_, "Recording stopped: disk full");
    EXPECT_EQ(recording_.load(), 0);
    EXPECT_TRUE(WaitFor([&] { return recorder_.RunningFile().empty(); }, 10s));
    struct statvfs after {};
    ASSERT_EQ(statvfs(patient.c_str(), &after), 0);
    EXPECT_GT(static_cast<long>(after.f_bavail * after.f_frsize), margin / 2);

    const auto probe = ProbeVideo(file);
    ASSERT_FALSE(probe.empty());
    EXPECT_GE(std::stoi(probe.at("nb_read_frames")), 10);
    const ToolResult decoded =
        RunTool({"sh", "-c", "ffmpeg -v error -xerror -i \"$0\" -f null - 2>&1", file});
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_EQ(decoded.output, "");

    // Under the margin no further recording starts, and none leaves a file.
    recorder_.SetFileName((patient / "VX2.mp4").string());
    recording_ = 1;
    EXPECT_FALSE(Pictures(1));
    EXPECT_EQ(notice_, "Recording not started: disk full");
    EXPECT_FALSE(fs::exists(patient / "VX2.mp4"));
}

TEST(RecordingDiskMargin, IsTheSmallerOfOneGibibyteAndTwoPercent) {
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    EXPECT_EQ(RecordingDiskMargin(0), 0u);
    EXPECT_EQ(RecordingDiskMargin(1000), 20u);
    EXPECT_EQ(RecordingDiskMargin(32 * kGiB), 32 * kGiB / 50);
    EXPECT_EQ(RecordingDiskMargin(50 * kGiB), kGiB);
    EXPECT_EQ(RecordingDiskMargin(4000 * kGiB), kGiB);
}

// Every way a recording cannot be written is told in plain words, and no
// press leaves a file behind: not even a header without pictures, which the
// browser would list as a broken recording. Each case is pressed three times.
struct FailureCase {
    const char* name;
    std::string notice;  // the whole notice, or only its reason after ": "
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordingFailure : public LiveRecording, public testing::WithParamInterface<FailureCase> {};

TEST_P(RecordingFailure, IsToldAndLeavesNoFile) {
    namespace fs = std::filesystem;
    const std::string what = GetParam().name;
    const fs::path patient = fs::path(folder_) / "patient";
    if (what == "FolderAFile") {
        std::ofstream(patient) << "x";
    } else if (what != "MissingFolder") {
        fs::create_directory(patient);
    }
    std::optional<UnprivilegedFileAccess> unprivileged;
    std::optional<FileSizeLimit> limit;
    std::optional<SmallTmpfs> disk;
    if (what == "FolderNotWritable") {
        fs::permissions(patient, fs::perms::owner_read | fs::perms::owner_exec);
        unprivileged.emplace();
        if (!unprivileged->Active()) {
            GTEST_SKIP() << "root's file access cannot be taken away here";
        }
    } else if (what == "FileSizeLimit") {
        limit.emplace(2048);  // the header fits, a fragment of pictures does not
    } else if (what == "FullDisk") {
        disk.emplace(patient, 3 * 1024 * 1024, 16 * 1024);
        if (!disk->Mounted()) {
            GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
        }
    }
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        notice_.clear();
        recorder_.SetFileName((patient / ("VX" + std::to_string(press) + ".mp4")).string());
        recording_ = 1;
        const auto until = Clock::now() + 20s;
        while (Pictures(1) && Clock::now() < until) {
        }
        EXPECT_EQ(recording_.load(), 0);
        EXPECT_FALSE(recorder_.IsRunning());
        EXPECT_TRUE(notice_ == GetParam().notice || notice_.ends_with(": " + GetParam().notice))
            << notice_;
    }
    std::vector<std::string> left;
    if (fs::is_directory(patient)) {
        for (const auto& entry : fs::directory_iterator(patient)) {
            if (entry.path().filename() != ".filler") {
                left.push_back(entry.path().filename().string());
            }
        }
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Saves, RecordingFailure,
    testing::Values(
        FailureCase{"MissingFolder", "Recording not started: the patient folder is missing"},
        FailureCase{"FolderAFile", "Recording not started: the patient folder is missing"},
        FailureCase{"FolderNotWritable",
                    "Recording not started: the patient folder cannot be written"},
        FailureCase{"FileSizeLimit", "Recording stopped: the file size limit is reached"},
        // The header may or may not fit: either way the reason is the disk.
        FailureCase{"FullDisk", "disk full"}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

}  // namespace

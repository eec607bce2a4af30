#include "record/VideoRecorder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/common/Pictures.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/ToolRunner.h"
#include "tests/common/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class VideoRecorderTest : public testing::Test {
  protected:
    std::string File(const std::string& name) const { return folder_ + "/" + name; }

    // Feeds moving pictures at about 30 per second for `duration`, then `last`
    // (when given) right before stopping. Returns the seconds between the
    // end of Start and the call of Stop.
    static double Record(CVideoRecorder& recorder, int width, int height,
                         std::chrono::milliseconds duration,
                         const std::vector<uint8_t>* last = nullptr) {
        const CVideoRecorder::Size size = CVideoRecorder::RecordingSizeFor(width, height);
        std::vector<std::vector<uint8_t>> pictures;
        for (int i = 0; i < 4; ++i) {
            pictures.push_back(MovingPicture(width, height, i * 8));
        }
        EXPECT_TRUE(recorder.Start(size.width, size.height));
        const auto start = Clock::now();
        for (int i = 0; Clock::now() - start < duration; ++i) {
            const auto& picture = pictures[i % pictures.size()];
            EXPECT_TRUE(recorder.PutFrame(picture.data(), width, height));
            std::this_thread::sleep_for(33ms);
        }
        if (last) {
            EXPECT_TRUE(recorder.PutFrame(last->data(), width, height));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        recorder.Stop();
        return seconds;
    }

    const TempProgramFolder temp_{false};
    const std::string folder_ = temp_.Path().string();
};

struct SizeCase {
    int width, height;
    int recordedWidth, recordedHeight;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class RecordingSize : public VideoRecorderTest, public testing::WithParamInterface<SizeCase> {};

// A one-second recording plays: H.264 in MP4 at the recording size, time
// base 1/20, as long as the time recorded (however fast the machine encodes),
// every picture decodes, and the picture handed over right before Stop is
// the last one in the file.
TEST_P(RecordingSize, OneSecondRecordingPlays) {
    const SizeCase c = GetParam();
    const std::string path = File("VX20240101120000.mp4");
    CVideoRecorder recorder;
    ASSERT_TRUE(recorder.SetFileName(path));
    const auto white = SolidPicture(c.width, c.height, 255, 255, 255);
    const double seconds = Record(recorder, c.width, c.height, 1000ms, &white);
    EXPECT_FALSE(recorder.IsRunning());

    const auto probe = ProbeVideo(path);
    ASSERT_FALSE(probe.empty()) << "ffprobe does not accept " << path;
    EXPECT_EQ(probe.at("codec_name"), "h264");
    EXPECT_NE(probe.at("format_name").find("mp4"), std::string::npos);
    EXPECT_EQ(std::stoi(probe.at("width")), c.recordedWidth);
    EXPECT_EQ(std::stoi(probe.at("height")), c.recordedHeight);
    EXPECT_EQ(probe.at("time_base"), "1/20");
    EXPECT_NEAR(std::stod(probe.at("duration")), seconds, 0.25);

    // Decode every picture, shrunk to 8 x 8 grey, and look at the last one.
    const ToolResult decoded = RunTool({"ffmpeg", "-v", "error", "-xerror", "-i", path, "-vf",
                                        "scale=8:8", "-pix_fmt", "gray", "-f", "rawvideo", "-"});
    ASSERT_EQ(decoded.exitCode, 0);
    ASSERT_GE(decoded.output.size(), 64u);
    const std::string lastPicture = decoded.output.substr(decoded.output.size() - 64);
    for (char luma : lastPicture) {
        EXPECT_GT(static_cast<uint8_t>(luma), 225);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordingSize,
                         testing::Values(SizeCase{1280, 720, 1920, 1080},
                                         SizeCase{640, 480, 640, 480}),
                         [](const testing::TestParamInfo<SizeCase>& param) {
                             return std::to_string(param.param.width) + "x" +
                                    std::to_string(param.param.height);
                         });

struct ColourCase {
    const char* name;
    uint8_t blue, green, red;
};

// The first picture of our own recording comes back at the recorded size in
// the colours that were put in.
TEST_F(VideoRecorderTest, ReadFirstFrameGivesTheFirstPicture) {
    const ColourCase colours[] = {
        {"grey", 128, 128, 128}, {"tissue", 70, 80, 200}, {"blue", 200, 90, 40}};
    const struct {
        int width, height, readWidth, readHeight;
    } sizes[] = {{640, 480, 640, 480}, {1280, 720, 1920, 1080}};
    for (const auto& size : sizes) {
        for (const ColourCase& colour : colours) {
            SCOPED_TRACE(testing::Message() << colour.name << " " << size.width);
            const std::string path =
                File(std::string(colour.name) + std::to_string(size.width) + ".mp4");
            CVideoRecorder recorder;
            ASSERT_TRUE(recorder.SetFileName(path));
            const CVideoRecorder::Size rec =
                CVideoRecorder::RecordingSizeFor(size.width, size.height);
            ASSERT_TRUE(recorder.Start(rec.width, rec.height));
            const auto picture =
                SolidPicture(size.width, size.height, colour.blue, colour.green, colour.red);
            ASSERT_TRUE(recorder.PutFrame(picture.data(), size.width, size.height));
            std::this_thread::sleep_for(150ms);
            recorder.Stop();

            std::unique_ptr<uint8_t[]> pixels;
            int width = 0;
            int height = 0;
            ASSERT_EQ(CVideoRecorder::ReadFirstFrame(path, &pixels, &width, &height), 1);
            ASSERT_EQ(width, size.readWidth);
            ASSERT_EQ(height, size.readHeight);
            for (const int at : {0, width * height / 2 + width / 3, width * height - 1}) {
                const uint8_t* p = pixels.get() + static_cast<size_t>(at) * 4;
                EXPECT_NEAR(p[0], colour.blue, 2) << "pixel " << at;
                EXPECT_NEAR(p[1], colour.green, 2) << "pixel " << at;
                EXPECT_NEAR(p[2], colour.red, 2) << "pixel " << at;
                EXPECT_EQ(p[3], 255);
            }
        }
    }
}

// The file a recording writes is known to any thread from Start until the
// file is finished, and only then; a refused start names no file.
TEST_F(VideoRecorderTest, RunningFileIsKnownWhileTheFileIsWritten) {
    CVideoRecorder recorder;
    const std::string path = File("VX20240101120000.mp4");
    ASSERT_TRUE(recorder.SetFileName(path));
    EXPECT_EQ(recorder.RunningFile(), "");

    std::atomic<bool> done{false};
    std::atomic<int> foreign{0};  // answers that are neither the file nor empty
    std::thread asker([&] {
        while (!done) {
            const std::string answer = recorder.RunningFile();
            foreign += !answer.empty() && answer != path;
        }
    });
    ASSERT_TRUE(recorder.Start(320, 240));
    EXPECT_EQ(recorder.RunningFile(), path);
    const auto picture = MovingPicture(320, 240, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(recorder.PutFrame(picture.data(), 320, 240));
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(recorder.RunningFile(), path);
    recorder.Stop();
    // Named until it has become a plain MP4 on the encoder thread; then it is
    // handed out once as finished.
    EXPECT_TRUE(recorder.WaitForLastFile(30s));
    EXPECT_EQ(recorder.RunningFile(), "");
    EXPECT_EQ(recorder.LastFileProgress(), 1000);
    EXPECT_EQ(recorder.TakeFinishedFiles(), std::vector<std::string>{path});
    EXPECT_TRUE(recorder.TakeFinishedFiles().empty());
    EXPECT_FALSE(recorder.Start(320, 240)) << "the file exists now";
    EXPECT_EQ(recorder.RunningFile(), "");
    done = true;
    asker.join();
    EXPECT_EQ(foreign, 0);

    // A recording that got no picture leaves no file and is not named.
    ASSERT_TRUE(recorder.SetFileName(File("VX20240101120100.mp4")));
    ASSERT_TRUE(recorder.Start(320, 240));
    recorder.Stop();
    EXPECT_TRUE(WaitFor([&] { return recorder.RunningFile().empty(); }, 5s));
    EXPECT_TRUE(recorder.TakeFinishedFiles().empty());
}

// A recording never replaces a file, never goes to a cut name, and a refused
// start leaves nothing on disk.
TEST_F(VideoRecorderTest, RefusedStartsLeaveNoFile) {
    CVideoRecorder recorder;
    EXPECT_FALSE(recorder.Start(640, 480)) << "no file name yet";

    const std::string existing = File("existing.mp4");
    std::ofstream(existing) << "evidence";
    ASSERT_TRUE(recorder.SetFileName(existing));
    EXPECT_FALSE(recorder.Start(640, 480));
    std::ifstream kept(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "evidence");

    const std::string withNul = File(std::string("a\0b.mp4", 7));
    EXPECT_FALSE(recorder.SetFileName(withNul));
    EXPECT_EQ(recorder.FileName(), "");
    EXPECT_FALSE(recorder.Start(640, 480));
    EXPECT_EQ(recorder.FailureReason(), "there is no file name");

    // A name longer than the file system takes is refused when the file is made.
    ASSERT_TRUE(recorder.SetFileName(File(std::string(256, 'a') + ".mp4")));
    EXPECT_FALSE(recorder.Start(640, 480));
    EXPECT_EQ(recorder.FailureReason(), "the file name is too long");

    ASSERT_TRUE(recorder.SetFileName(File("no-such-folder/VX.mp4")));
    EXPECT_FALSE(recorder.Start(640, 480));
    EXPECT_EQ(recorder.FailureReason(), "the patient folder is missing");
    ASSERT_TRUE(recorder.SetFileName(File("odd.mp4")));
    EXPECT_FALSE(recorder.Start(641, 480));
    EXPECT_FALSE(recorder.IsRunning());

    // Started but stopped before any picture: no empty recording remains.
    ASSERT_TRUE(recorder.SetFileName(File("empty.mp4")));
    ASSERT_TRUE(recorder.Start(640, 480));
    EXPECT_FALSE(recorder.Start(640, 480)) << "already running";
    recorder.Stop();

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"existing.mp4"});
}

// Paths are limited by the system (255 bytes a name, 4096 a path), not by an
// old 259-byte rule: a program folder deep in the tree still records, and the
// first picture reads back.
TEST_F(VideoRecorderTest, ADeepFolderRecords) {
    std::string folder = folder_;
    while (folder.size() < 300) {
        folder += "/" + std::string(60, 'd');
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
    const std::string path = folder + "/VX20240101120000.mp4";
    ASSERT_GT(path.size(), 300u);
    CVideoRecorder recorder;
    ASSERT_TRUE(recorder.SetFileName(path));
    Record(recorder, 640, 480, 500ms);
    EXPECT_EQ(recorder.FailureReason(), "");
    const auto probe = ProbeVideo(path);
    ASSERT_FALSE(probe.empty()) << "no recording at " << path;
    EXPECT_EQ(probe.at("width"), "640");
    std::unique_ptr<uint8_t[]> pixels;
    int width = 0;
    int height = 0;
    EXPECT_EQ(CVideoRecorder::ReadFirstFrame(path, &pixels, &width, &height), 1);
    EXPECT_EQ(width, 640);
}

// A picture of another size during a recording is dropped; the file keeps
// its size and plays.
TEST_F(VideoRecorderTest, PictureOfAnotherSizeIsDropped) {
    const std::string path = File("resize.mp4");
    CVideoRecorder recorder;
    ASSERT_TRUE(recorder.SetFileName(path));
    ASSERT_TRUE(recorder.Start(640, 480));
    const auto small = MovingPicture(640, 480, 0);
    const auto large = MovingPicture(1280, 960, 0);
    const auto wide = MovingPicture(1280, 720, 0);
    EXPECT_TRUE(recorder.PutFrame(small.data(), 640, 480));
    EXPECT_FALSE(recorder.PutFrame(large.data(), 1280, 960));
    EXPECT_FALSE(recorder.PutFrame(wide.data(), 1280, 720));
    EXPECT_FALSE(recorder.PutFrame(nullptr, 640, 480));
    std::this_thread::sleep_for(200ms);
    recorder.Stop();
    EXPECT_FALSE(recorder.PutFrame(small.data(), 640, 480)) << "not running";

    const auto probe = ProbeVideo(path);
    ASSERT_FALSE(probe.empty());
    EXPECT_EQ(probe.at("width"), "640");
    EXPECT_EQ(probe.at("height"), "480");
}

// The destructor finishes a running recording (the main window closing).
TEST_F(VideoRecorderTest, DestroyingTheRecorderFinishesTheFile) {
    const std::string path = File("closing.mp4");
    {
        CVideoRecorder recorder;
        ASSERT_TRUE(recorder.SetFileName(path));
        ASSERT_TRUE(recorder.Start(640, 480));
        for (int i = 0; i < 10; ++i) {
            const auto picture = MovingPicture(640, 480, i);
            recorder.PutFrame(picture.data(), 640, 480);
            std::this_thread::sleep_for(33ms);
        }
    }
    const auto probe = ProbeVideo(path);
    ASSERT_FALSE(probe.empty());
    EXPECT_GE(std::stoi(probe.at("nb_read_frames")), 5);
    EXPECT_EQ(RunTool({"ffmpeg", "-v", "error", "-xerror", "-i", path, "-f", "null", "-"}).exitCode,
              0);
}

// A recording whose process is killed (as by a power cut) still plays up to
// its last fragment.
TEST_F(VideoRecorderTest, KilledRecordingStillPlays) {
    const std::string path = File("killed.mp4");
    const int pid = StartProgram({RECORD_UNTIL_KILLED, path, "1280", "720"});
    ASSERT_GT(pid, 0);
    // Three seconds of recording: counted from when the first fragment is on
    // disk (the empty header alone is under 1 kB), so a slow start (sanitizer
    // builds, a busy machine) does not eat into them.
    WaitFor(
        [&] {
            std::error_code ec;
            return std::filesystem::file_size(path, ec) > 2048 && !ec;
        },
        30s);
    std::this_thread::sleep_for(3s);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended on its own";

    const auto probe = ProbeVideo(path);
    ASSERT_FALSE(probe.empty()) << "ffprobe does not accept the cut file";
    EXPECT_EQ(probe.at("codec_name"), "h264");
    EXPECT_EQ(probe.at("width"), "1920");
    // The decoded pictures' timestamps, one a line (side-data lines are empty).
    const ToolResult times =
        RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                 "frame=best_effort_timestamp_time", "-of", "csv=p=0", path});
    ASSERT_EQ(times.exitCode, 0);
    std::istringstream lines(times.output);
    double first = -1;
    double last = -1;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            continue;
        }
        last = std::strtod(line.c_str(), nullptr);
        first = first < 0 ? last : first;
    }
    EXPECT_GE(last - first + 0.05, 2.0 - 1e-6)
        << "pictures from " << first << " s to " << last << " s";
}

}  // namespace

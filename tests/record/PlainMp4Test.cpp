#include "record/PlainMp4.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "record/VideoRecorder.h"
#include "tests/common/Pictures.h"
#include "tests/common/SmallTmpfs.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/TestRecording.h"
#include "tests/common/ToolRunner.h"
#include "tests/common/WaitFor.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint64_t BigEndian(const std::string& bytes, size_t at, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    }
    return value;
}

// The top-level boxes of an MP4 file in order, and the duration its movie
// header gives (-1 when there is none).
struct Mp4Layout {
    std::vector<std::string> boxes;
    double headerSeconds = -1;
};

Mp4Layout ReadLayout(const fs::path& path) {
    const std::string file = ReadAll(path);
    Mp4Layout layout;
    for (size_t at = 0; at + 8 <= file.size();) {
        uint64_t size = BigEndian(file, at, 4);
        const std::string type = file.substr(at + 4, 4);
        size_t body = at + 8;
        if (size == 1) {
            size = BigEndian(file, at + 8, 8);
            body += 8;
        } else if (size == 0) {
            size = file.size() - at;
        }
        layout.boxes.push_back(type);
        if (type == "moov") {
            // The movie header is the first box inside: version, flags, two
            // times, then timescale and duration (64-bit times in version 1).
            const bool v1 = file.at(body + 8) == 1;
            const size_t fields = body + 8 + 4 + (v1 ? 16 : 8);
            const double scale = static_cast<double>(BigEndian(file, fields, 4));
            const double duration = static_cast<double>(BigEndian(file, fields + 4, v1 ? 8 : 4));
            EXPECT_EQ(file.substr(body + 4, 4), "mvhd");
            layout.headerSeconds = scale > 0 ? duration / scale : -1;
        }
        if (size < 8) {
            ADD_FAILURE() << "broken box " << type << " in " << path;
            break;
        }
        at += size;
    }
    return layout;
}

// The file's pictures decoded and shrunk to 16 x 16 grey, one after another.
std::string DecodedPictures(const fs::path& path) {
    const ToolResult decoded =
        RunTool({"ffmpeg", "-v", "error", "-xerror", "-i", path.string(), "-vf", "scale=16:16",
                 "-pix_fmt", "gray", "-f", "rawvideo", "-"});
    EXPECT_EQ(decoded.exitCode, 0) << path;
    return decoded.output;
}

// Seconds from the first picture's presentation to the end of the last one's.
double PictureSpan(const fs::path& path) {
    const ToolResult packets =
        RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                 "packet=pts_time,duration_time", "-of", "csv=p=0", path.string()});
    EXPECT_EQ(packets.exitCode, 0);
    std::istringstream lines(packets.output);
    double first = 1e9;
    double end = -1e9;
    double pts = 0;
    double duration = 0;
    char comma = 0;
    while (lines >> pts >> comma >> duration) {
        first = std::min(first, pts);
        end = std::max(end, pts + duration);
    }
    return end - first;
}

std::set<std::string> FolderEntries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A fragmented recording of `count` moving pictures, 1/20 s each.
void WriteFragmented(const fs::path& path, int count) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < count; ++i) {
        pictures.push_back(MovingPicture(320, 240, i));
    }
    ASSERT_TRUE(WriteRecording(path.string(), 320, 240, pictures));
    ASSERT_TRUE(Contains(ReadLayout(path).boxes, "moof")) << "the fixture is not fragmented";
}

class PlainMp4Test : public testing::Test {
  protected:
    const TempProgramFolder temp_{false};
};

// A recording stopped normally is a plain MP4: one index before the
// pictures, no fragments, and a header duration that is the pictures' span
// and the time recorded, and agrees with what ffprobe reports; nothing else
// is left in the folder.
TEST_F(PlainMp4Test, StoppedRecordingHasTheRecordedDurationInItsHeader) {
    const fs::path path = temp_ / "VX20240101120000.mp4";
    CVideoRecorder recorder;
    ASSERT_TRUE(recorder.SetFileName(path.string()));
    ASSERT_TRUE(recorder.Start(640, 480));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; std::chrono::steady_clock::now() - start < 2s; ++i) {
        const auto picture = MovingPicture(640, 480, i);
        recorder.PutFrame(picture.data(), 640, 480);
        std::this_thread::sleep_for(33ms);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    recorder.Stop();
    ASSERT_TRUE(WaitFor([&] { return recorder.RunningFile().empty(); }, 10s));

    const Mp4Layout layout = ReadLayout(path);
    EXPECT_FALSE(Contains(layout.boxes, "moof"));
    const auto moov = std::find(layout.boxes.begin(), layout.boxes.end(), "moov");
    const auto mdat = std::find(layout.boxes.begin(), layout.boxes.end(), "mdat");
    ASSERT_NE(mdat, layout.boxes.end());
    EXPECT_LT(moov, mdat) << "the index is not at the front";
    // The header spans the pictures exactly; they span the time recorded up to
    // the picture the encoder was busy with at the stop (slow sanitizer builds).
    EXPECT_NEAR(layout.headerSeconds, PictureSpan(path), 1e-6);
    EXPECT_NEAR(layout.headerSeconds, seconds, 0.25);
    const ToolResult probe = RunTool({"ffprobe", "-v", "error", "-show_entries", "format=duration",
                                      "-of", "csv=p=0", path.string()});
    ASSERT_EQ(probe.exitCode, 0);
    EXPECT_NEAR(std::stod(probe.output), layout.headerSeconds, 1.0 / 20 + 1e-6);
    EXPECT_EQ(ProbeVideo(path.string()).at("time_base"), "1/20");
    EXPECT_EQ(FolderEntries(temp_.Path()), std::set<std::string>{path.filename().string()});
}

// The rewrite keeps every picture as it was and works in any folder a
// patient's name makes, including names FFmpeg would otherwise read as a
// protocol ("dr: smith").
TEST_F(PlainMp4Test, RewriteKeepsEveryPicture) {
    for (const std::string folder : {"plain", "dr: smith", "with space", "file:x"}) {
        SCOPED_TRACE(folder);
        fs::create_directory(temp_ / folder);
        const fs::path path = temp_ / folder / "clip.mp4";
        WriteFragmented(path, 30);
        const std::string before = DecodedPictures(path);

        std::string error;
        std::atomic<int> permille{0};
        ASSERT_TRUE(RewriteAsPlainMp4(path.string(), &error, &permille)) << error;
        EXPECT_GT(permille, 900) << "the progress follows the copy to its end";
        EXPECT_LE(permille, 1000);
        const Mp4Layout layout = ReadLayout(path);
        EXPECT_FALSE(Contains(layout.boxes, "moof"));
        EXPECT_NEAR(layout.headerSeconds, 30 / 20.0, 1e-6);
        EXPECT_EQ(DecodedPictures(path), before);
        EXPECT_EQ(FolderEntries(temp_ / folder), std::set<std::string>{"clip.mp4"});
    }
}

// A rewrite that runs out of disk space leaves the fragmented file exactly as
// it was, still playing, and no temporary file beside it.
TEST_F(PlainMp4Test, FullDiskKeepsTheFragmentedFile) {
    const fs::path source = temp_ / "source.mp4";
    WriteFragmented(source, 40);
    const long size = static_cast<long>(fs::file_size(source));
    const fs::path disk = temp_ / "disk";
    fs::create_directory(disk);
    // Room for the recording and half of a copy.
    const SmallTmpfs tmpfs(disk, 16 * size + (1 << 20), size + size / 2);
    if (!tmpfs.Mounted()) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    const fs::path path = disk / "clip.mp4";
    fs::copy_file(source, path);
    const std::string before = ReadAll(path);

    std::string error;
    EXPECT_FALSE(RewriteAsPlainMp4(path.string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(FolderEntries(disk), (std::set<std::string>{".filler", "clip.mp4"}));
    EXPECT_EQ(DecodedPictures(path), DecodedPictures(source));
}

// A recording deleted while its copy is written (from the browser, in the
// second or two after its stop) stays deleted, and the copy goes too. The
// deletion follows the temporary file's creation at once; should the copy
// finish first, the file is deleted after the rename, which passes as well.
TEST_F(PlainMp4Test, RecordingDeletedDuringTheRewriteStaysDeleted) {
    const fs::path path = temp_ / "clip.mp4";
    WriteFragmented(path, 600);
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, temp_.Path().c_str(), IN_CREATE), 0);
    std::thread remover([&] {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 10000) == 1) {
            fs::remove(path);
        }
    });
    RewriteAsPlainMp4(path.string());  // true or false, after who came first
    remover.join();
    ::close(watch);
    EXPECT_EQ(FolderEntries(temp_.Path()), std::set<std::string>{});
}

// What is not a recording is left alone.
TEST_F(PlainMp4Test, NotARecordingIsLeftAlone) {
    temp_.Write("notes.mp4", "#EXTM3U\nfile:/etc/passwd\n");
    temp_.Write("empty.mp4", "");
    for (const std::string name : {"notes.mp4", "empty.mp4", "missing.mp4"}) {
        SCOPED_TRACE(name);
        const fs::path path = temp_ / name;
        const bool existed = fs::exists(path);
        const std::string before = existed ? ReadAll(path) : std::string();
        EXPECT_FALSE(RewriteAsPlainMp4(path.string()));
        EXPECT_EQ(fs::exists(path), existed);
        EXPECT_EQ(existed ? ReadAll(path) : std::string(), before);
    }
    EXPECT_EQ(FolderEntries(temp_.Path()), (std::set<std::string>{"empty.mp4", "notes.mp4"}));
}

}  // namespace

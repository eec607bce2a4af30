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
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "record/LeftRecordings.h"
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

// A box header: 32-bit size (or 1 and a 64-bit size after the type) and type.
std::string BoxBytes(const std::string& type, const std::string& body, bool large = false) {
    std::string box;
    const uint64_t size = body.size() + (large ? 16 : 8);
    const auto put = [&box](uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) {
            box.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
        }
    };
    put(large ? 1 : size, 4);
    box += type;
    if (large) {
        put(size, 8);
    }
    return box + body;
}

// The layout is told from the boxes: a recording's fragments, the index that
// announces them, a plain file, and files that only look like MP4 or are cut.
TEST_F(PlainMp4Test, FragmentedLayoutIsToldFromTheBoxes) {
    const fs::path fragmented = temp_ / "fragmented.mp4";
    WriteFragmented(fragmented, 10);
    fs::copy_file(fragmented, temp_ / "plain.mp4");
    ASSERT_TRUE(RewriteAsPlainMp4((temp_ / "plain.mp4").string()));
    const std::string recorded = ReadAll(fragmented);
    const std::string ftyp = BoxBytes("ftyp", "isom\0\0\2\0");
    const struct {
        const char* name;
        std::string bytes;  // empty: the file made above
        bool fragmented;
    } cases[] = {
        {"fragmented.mp4", "", true},
        {"plain.mp4", "", false},
        {"index-only.mp4", ftyp + BoxBytes("moov", BoxBytes("mvhd", "") + BoxBytes("mvex", "")),
         true},
        {"large-moof.mp4", ftyp + BoxBytes("free", "") + BoxBytes("moof", "x", true), true},
        {"plain-index.mp4", ftyp + BoxBytes("moov", BoxBytes("mvhd", "")) + BoxBytes("moof", ""),
         false},
        {"cut-index.mp4", recorded.substr(0, recorded.find("moov") + 20), false},
        {"to-the-end.mp4", ftyp + std::string("\0\0\0\0mdat", 8) + "moof", false},
        {"too-small.mp4", ftyp + std::string("\0\0\0\4moof", 8), false},
        {"text.mp4", "#EXTM3U\nmoof mvex\n", false},
        {"empty.mp4", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fs::exists(temp_ / c.name)) {
            temp_.Write(c.name, c.bytes);
        }
        EXPECT_EQ(IsFragmentedMp4((temp_ / c.name).string()), c.fragmented);
    }
    EXPECT_FALSE(IsFragmentedMp4((temp_ / "missing.mp4").string()));
    fs::create_symlink(fragmented, temp_ / "link.mp4");
    EXPECT_FALSE(IsFragmentedMp4((temp_ / "link.mp4").string())) << "a link is no recording";
}

// At start, the recordings a killed program left fragmented become plain MP4s
// that keep their pictures and their time; this run's recordings, queued
// ones, plain ones, those behind a linked patient folder, files not named as
// the recorder names them and one with sound stay as they are.
TEST(LeftRecordingsTest, FragmentedRecordingsOfAnEarlierRunBecomePlain) {
    const TempProgramFolder program;
    const fs::path root = program / "patientdata";
    const fs::path outside = program / "outside";
    for (const fs::path& folder : {root / "Ann", root / "default", outside}) {
        fs::create_directories(folder);
    }
    fs::create_directory_symlink(outside, root / "Linked");
    const fs::path left = root / "Ann/VX20240101120000.mp4";
    const fs::path unassigned = root / "default/VX20240101120100.mp4";
    const fs::path queued = root / "Ann/VX20240101120200.mp4";
    const fs::path current = root / "Ann/VX20240101120300.mp4";
    const fs::path plain = root / "Ann/VX20240101120400.mp4";
    const fs::path linked = outside / "VX20240101120500.mp4";
    const fs::path foreign = root / "Ann/holiday.mp4";
    const fs::path withSound = root / "Ann/VX20240101120600.mp4";
    for (const fs::path& file : {left, unassigned, queued, current, plain, linked, foreign}) {
        WriteFragmented(file, 12);
    }
    ASSERT_EQ(RunTool({"ffmpeg",
                       "-nostdin",
                       "-v",
                       "error",
                       "-f",
                       "lavfi",
                       "-i",
                       "testsrc=size=64x48:rate=20",
                       "-f",
                       "lavfi",
                       "-i",
                       "sine",
                       "-t",
                       "0.5",
                       "-c:v",
                       "libx264",
                       "-c:a",
                       "aac",
                       "-movflags",
                       "frag_keyframe+empty_moov+default_base_moof",
                       withSound.string()})
                  .exitCode,
              0);
    ASSERT_TRUE(IsFragmentedMp4(withSound.string()));
    ASSERT_TRUE(RewriteAsPlainMp4(plain.string()));
    const auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(30);
    for (const fs::path& file : {left, unassigned, queued, plain, linked, foreign, withSound}) {
        fs::last_write_time(file, earlier);
    }
    const std::int64_t startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count() -
                                 std::chrono::nanoseconds(1h).count();
    std::map<fs::path, std::string> before;
    const std::vector<fs::path> kept = {queued, current, plain, linked, foreign, withSound};
    for (const fs::path& file : {left, unassigned}) {
        before[file] = ReadAll(file);
    }
    for (const fs::path& file : kept) {
        before[file] = ReadAll(file);
    }
    const std::string pictures = DecodedPictures(left);

    std::atomic<bool> stop{true};
    const auto skipQueued = [&](const std::string& file) { return file == queued.string(); };
    EXPECT_TRUE(MakeLeftRecordingsPlain(startNs, skipQueued, stop).empty()) << "stopped";
    EXPECT_EQ(ReadAll(left), before[left]);

    stop = false;
    const std::vector<std::string> made = MakeLeftRecordingsPlain(startNs, skipQueued, stop);
    std::set<std::string> madeSet(made.begin(), made.end());
    EXPECT_EQ(madeSet, (std::set<std::string>{left.string(), unassigned.string()}));
    for (const fs::path& file : {left, unassigned}) {
        EXPECT_FALSE(IsFragmentedMp4(file.string())) << file;
        EXPECT_FALSE(Contains(ReadLayout(file).boxes, "moof")) << file;
        EXPECT_EQ(fs::last_write_time(file), earlier) << "the recording keeps its time";
    }
    EXPECT_EQ(DecodedPictures(left), pictures);
    for (const fs::path& file : kept) {
        EXPECT_EQ(ReadAll(file), before[file]) << file;
    }
    EXPECT_EQ(FolderEntries(root / "Ann"),
              (std::set<std::string>{"VX20240101120000.mp4", "VX20240101120200.mp4",
                                     "VX20240101120300.mp4", "VX20240101120400.mp4",
                                     "VX20240101120600.mp4", "holiday.mp4"}));
}

}  // namespace

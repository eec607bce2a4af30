// libdecode.so on clips made by our recorder: what it exports, the pace of its
// callbacks, pause, restart and close, the clip length, the colours, and files
// it must refuse.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "ext/decode/decode.h"
#include "record/FirstFrameReader.h"
#include "tests/common/ToolRunner.h"
#include "tests/common/WaitFor.h"
#include "tests/ext/decode/DecodeClips.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the callback saw; the callback has no context argument, so it is global.
struct Seen {
    std::atomic<int> pictures{0};
    std::atomic<bool> inCallback{false};
    std::atomic<int> callbackDelayMs{0};
    std::atomic<bool> overlap{false};  // a callback started while another ran
    std::atomic<int> lastBar{-1};      // the moving bar's place in the last picture
    std::mutex lock;                   // guards times and first
    std::vector<Clock::time_point> times;
    std::vector<unsigned char> first;  // the first picture's record bytes
    int width = 0;
    int height = 0;
};
Seen* seen = nullptr;

void Record(const decode_callback* picture) {
    if (seen->inCallback.exchange(true)) {
        seen->overlap = true;
    }
    {
        std::lock_guard guard(seen->lock);
        seen->times.push_back(Clock::now());
        if (seen->first.empty()) {
            seen->width = picture->width;
            seen->height = picture->height;
            seen->first.assign(
                picture->pixels,
                picture->pixels + static_cast<size_t>(picture->width) * picture->height * 3);
        }
    }
    // The bar stands in the lower half at column 8 x the picture's number; the
    // first row in memory is the bottom row.
    const unsigned char* row = picture->pixels;
    for (int x = 0; x < picture->width; ++x) {
        if (row[x * 3] > 200 && row[x * 3 + 1] > 200 && row[x * 3 + 2] > 200) {
            seen->lastBar = x / 8;
            break;
        }
    }
    std::this_thread::sleep_for(milliseconds(seen->callbackDelayMs.load()));
    seen->pictures++;
    seen->inCallback = false;
}

class DecodeLibrary : public testing::Test {
  protected:
    void SetUp() override { seen = &seen_; }
    void TearDown() override {
        if (handle_ >= 0) {
            decode_close(handle_);
        }
        seen = nullptr;
    }
    int Open(const std::string& path) {
        handle_ = decode_open(path.c_str(), Record);
        return handle_;
    }
    int Close() {
        const int result = decode_close(handle_);
        handle_ = -1;
        return result;
    }

    Seen seen_;
    int handle_ = -1;
};

TEST(DecodeExports, OnlyTheSixCalls) {
    ORVEX_EXPORTS_CHECKED_IN_PLAIN_BUILD();
    const std::set<std::string> exported =
        ExportedSymbols(std::string(ORVEX_PROGRAM_DIR) + "/libdecode.so");
    const std::set<std::string> expected = {"decode_getlength T", "decode_open T",
                                            "decode_pause T",     "decode_restart T",
                                            "decode_seek T",      "decode_close T"};
    EXPECT_EQ(exported, expected);
}

TEST_F(DecodeLibrary, PlaysEveryPictureAtPlayingPace) {
    ASSERT_GE(Open(Clips().clip), 0);
    ASSERT_TRUE(WaitFor([&] { return seen_.pictures == kClipPictures; }, std::chrono::seconds(10)));
    std::lock_guard guard(seen_.lock);
    // 40 pictures 1/20 s apart: the last comes 1.95 s after the first.
    const double span =
        std::chrono::duration<double>(seen_.times.back() - seen_.times.front()).count();
    EXPECT_NEAR(span, 1.95, 0.3);
    EXPECT_FALSE(seen_.overlap);
    // At its end the clip simply stops; close still works.
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(decode_close(12345), -1);
}

TEST_F(DecodeLibrary, PauseStopsCallbacksAndRestartResumesWithoutBurst) {
    ASSERT_GE(Open(Clips().clip), 0);
    ASSERT_TRUE(WaitFor([&] { return seen_.pictures >= 10; }));
    ASSERT_EQ(decode_pause(handle_), 0);
    const int atPause = seen_.pictures;
    EXPECT_FALSE(seen_.inCallback);
    std::this_thread::sleep_for(milliseconds(600));
    EXPECT_EQ(seen_.pictures, atPause);

    const auto resumed = Clock::now();
    ASSERT_EQ(decode_restart(handle_), 0);
    ASSERT_TRUE(WaitFor([&] { return seen_.pictures == kClipPictures; }, std::chrono::seconds(5)));
    std::lock_guard guard(seen_.lock);
    // The rest plays at 20 a second from the restart: no catching up on the pause.
    const int rest = kClipPictures - atPause;
    const double span = std::chrono::duration<double>(seen_.times.back() - resumed).count();
    EXPECT_NEAR(span, (rest - 1) / 20.0, 0.3);
    int withinFirst200ms = 0;
    for (const auto& time : seen_.times) {
        withinFirst200ms += time >= resumed && time < resumed + milliseconds(200) ? 1 : 0;
    }
    EXPECT_LE(withinFirst200ms, 6);
}

// A seek while paused passes the picture there once and the pause holds;
// after the restart the clip plays on from there. After its end a seek plays
// from there again, and one past the end gives nothing.
TEST_F(DecodeLibrary, SeekGoesOnFromThePointAlsoAfterTheEnd) {
    ASSERT_GE(Open(Clips().clip), 0);
    ASSERT_TRUE(WaitFor([&] { return seen_.pictures >= 5; }));
    ASSERT_EQ(decode_pause(handle_), 0);
    const int atPause = seen_.pictures;
    ASSERT_EQ(decode_seek(handle_, 1000), 0);
    ASSERT_TRUE(WaitFor([&] { return seen_.pictures == atPause + 1; }));
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_EQ(seen_.pictures, atPause + 1) << "the pause holds after the one picture";
    EXPECT_EQ(seen_.lastBar, 20) << "1 s in is picture 20";

    ASSERT_EQ(decode_restart(handle_), 0);
    ASSERT_TRUE(WaitFor([&] { return seen_.pictures == atPause + 20; }, std::chrono::seconds(5)));
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(seen_.pictures, atPause + 20);
    EXPECT_EQ(seen_.lastBar, kClipPictures - 1);

    ASSERT_EQ(decode_seek(handle_, 1500), 0);
    ASSERT_TRUE(WaitFor([&] { return seen_.pictures == atPause + 30; }, std::chrono::seconds(5)));
    EXPECT_EQ(seen_.lastBar, kClipPictures - 1);
    ASSERT_EQ(decode_seek(handle_, 5000), 0);
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_EQ(seen_.pictures, atPause + 30);
    EXPECT_FALSE(seen_.overlap);
    EXPECT_EQ(decode_seek(12345, 0), -1);
}

TEST_F(DecodeLibrary, CloseWaitsForASlowCallbackAndNoneStartsAfter) {
    seen_.callbackDelayMs = 150;
    ASSERT_GE(Open(Clips().clip), 0);
    ASSERT_TRUE(WaitFor([&] { return seen_.inCallback.load(); }));
    const auto start = Clock::now();
    ASSERT_EQ(Close(), 0);
    EXPECT_LT(Clock::now() - start, milliseconds(1000));
    EXPECT_FALSE(seen_.inCallback);
    const int atClose = seen_.pictures;
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(seen_.pictures, atClose);
    EXPECT_EQ(decode_pause(handle_), -1);
}

// The first picture as played, turned top-down and into B, G, R, A, matches
// the first-frame reader's: the red square stays top-left and no colour shifts
// when playing starts over the first picture.
TEST_F(DecodeLibrary, FirstPictureMatchesTheFirstFrameReader) {
    ASSERT_GE(Open(Clips().clip), 0);
    ASSERT_TRUE(WaitFor([&] { return seen_.pictures >= 1; }));
    Close();
    std::unique_ptr<uint8_t[]> reference;
    int width = 0;
    int height = 0;
    ASSERT_EQ(ReadFirstFrame(Clips().clip, &reference, &width, &height), 1);
    std::lock_guard guard(seen_.lock);
    ASSERT_EQ(seen_.width, width);
    ASSERT_EQ(seen_.height, height);
    long long difference = 0;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = &seen_.first[static_cast<size_t>(height - 1 - y) * width * 3];
        for (int x = 0; x < width; ++x) {
            const uint8_t* bgra = &reference[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                difference += std::abs(int(row[x * 3 + c]) - int(bgra[2 - c]));
            }
        }
    }
    EXPECT_LE(static_cast<double>(difference) / (width * height * 3), 1.0);
    // Red at the top-left (the last row in memory), grey at the bottom-left.
    const unsigned char* topLeft =
        &seen_.first[static_cast<size_t>(height - 8) * width * 3 + 8 * 3];
    EXPECT_GT(topLeft[0], 200);
    EXPECT_LT(topLeft[1], 50);
    EXPECT_LT(topLeft[2], 50);
    const unsigned char* bottomLeft = &seen_.first[8 * width * 3 + 8 * 3];
    EXPECT_NEAR(bottomLeft[0], 128, 8);
    EXPECT_NEAR(bottomLeft[1], 128, 8);
}

// A recording cut by a crash plays its whole fragments, then stops.
TEST_F(DecodeLibrary, KilledRecordingPlaysItsWholeFragments) {
    ASSERT_GE(Open(Clips().killed), 0);
    ASSERT_TRUE(WaitFor([&] { return seen_.pictures >= 10; }));
    int last = -1;
    while (last != seen_.pictures) {
        last = seen_.pictures;
        std::this_thread::sleep_for(milliseconds(400));
    }
    EXPECT_GE(last, 10);
    EXPECT_LT(last, kClipPictures);
}

TEST(DecodeLength, NormalKilledAndOtherFiles) {
    EXPECT_EQ(decode_getlength(Clips().clip.c_str()), 2);
    EXPECT_GE(decode_getlength(Clips().killed.c_str()), 0);
    EXPECT_LE(decode_getlength(Clips().killed.c_str()), 2);
    EXPECT_EQ(decode_getlength(Clips().audio.c_str()), 0);
    EXPECT_EQ(decode_getlength((Clips().folder.Path() / "missing.mp4").c_str()), 0);
    EXPECT_EQ(decode_getlength(nullptr), 0);
}

// Files the decoder must refuse without opening anything else, quickly.
class DecodeBadFiles : public DecodeLibrary {
  protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        folder_.Write(name, bytes);
        return (folder_ / name).string();
    }
    void ExpectRefused(const std::string& path) {
        SCOPED_TRACE(path);
        const auto start = Clock::now();
        EXPECT_EQ(decode_getlength(path.c_str()), 0);
        EXPECT_EQ(Open(path), -1);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    }
    const TempProgramFolder folder_{false};
};

TEST_F(DecodeBadFiles, NoVideoGarbageAndZeros) {
    ExpectRefused(Clips().audio);
    ExpectRefused(Write("garbage.mp4", std::string(100000, 'x')));
    ExpectRefused((folder_.Path() / "missing.mp4").string());
    // 2 GB of zeros, sparse: opening reads a bounded part of it.
    const std::string zeros = Write("zeros.mp4", "");
    std::filesystem::resize_file(zeros, 2ull << 30);
    ExpectRefused(zeros);
}

// A playlist or concatenation list named .mp4 that points at a real clip: the
// clip is never opened.
TEST_F(DecodeBadFiles, ListsNamedMp4OpenNothingElse) {
    const std::string target = (folder_.Path() / "target.mp4").string();
    std::filesystem::copy_file(Clips().clip, target);
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, target.c_str(), IN_OPEN), 0);
    ExpectRefused(Write("list.mp4", "#EXTM3U\n#EXTINF:2,\n" + target + "\n"));
    ExpectRefused(Write("concat.mp4", "ffconcat version 1.0\nfile '" + target + "'\n"));
    ExpectRefused(Write("url.mp4", "#EXTM3U\n#EXTINF:2,\nfile://" + target + "\n"));
    char events[4096];
    EXPECT_LE(read(watch, events, sizeof events), 0) << "the listed clip was opened";
    close(watch);
}

// A path longer than 259 bytes is used whole, never cut.
TEST_F(DecodeBadFiles, LongPathPlays) {
    const std::filesystem::path folder = folder_.Path() / std::string(200, 'd');
    std::filesystem::create_directory(folder);
    const std::string path = (folder / (std::string(100, 'c') + ".mp4")).string();
    ASSERT_GT(path.size(), 259u);
    std::filesystem::copy_file(Clips().clip, path);
    EXPECT_EQ(decode_getlength(path.c_str()), 2);
    ASSERT_GE(Open(path), 0);
    EXPECT_TRUE(WaitFor([&] { return seen_.pictures >= 3; }));
}

}  // namespace

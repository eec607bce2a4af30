// Playback with our libdecode.so on a real 2 s recording, with a host that
// counts what it is handed.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/common/RunUntil.h"
#include "tests/viewer/PlaybackClip.h"
#include "viewer/DecodePlayback.h"

namespace {

using std::chrono::milliseconds;
using State = VideoPlayback::State;

class CountingHost : public PlaybackHost {
  public:
    bool SetFrame(const std::uint8_t* bgra, int width, int height, bool) override {
        frames.fetch_add(bgra != nullptr && width == kWidth && height == kHeight ? 1 : 0);
        return true;
    }
    void ShowFirstPicture() override { ++firstPictures; }
    void RequestRepaint() override {}

    std::atomic<int> frames{0};
    int firstPictures = 0;
};

class PlaybackTest : public testing::Test {
  protected:
    MediaFolder media_;
    const std::string clip_ = WriteClip(media_, "VX20240101120000.mp4");
    CountingHost host_;
};

// Play, pause anywhere, a press beside the badge does not resume, a press on
// it does; the clip ends by itself and asks for its first picture again.
TEST_F(PlaybackTest, PlaysPausesResumesAndEnds) {
    DecodePlayback playback(Library());
    playback.Open(clip_, kWidth, kHeight, host_);
    EXPECT_EQ(playback.GetProgress().clipLength, 2);
    playback.Press(false);
    EXPECT_EQ(playback.GetState(), State::Stopped);
    playback.Press(true);
    ASSERT_EQ(playback.GetState(), State::Playing);
    ASSERT_TRUE(RunUntil([&] { return host_.frames >= 10; }));

    playback.Press(false);
    EXPECT_EQ(playback.GetState(), State::Paused);
    const int atPause = host_.frames;
    RunFor(milliseconds(1300));
    EXPECT_EQ(host_.frames, atPause);
    EXPECT_LE(playback.GetProgress().secondsPlayed, 1);
    playback.Press(false);
    EXPECT_EQ(playback.GetState(), State::Paused);

    playback.Press(true);
    EXPECT_EQ(playback.GetState(), State::Playing);
    ASSERT_TRUE(RunUntil([&] { return host_.firstPictures == 1; }, milliseconds(5000)));
    EXPECT_EQ(host_.frames, 40);
    EXPECT_EQ(playback.GetState(), State::Stopped);
    EXPECT_EQ(playback.DroppedPictures(), 0u);
}

// Pictures of another size than the first one are dropped and counted, never
// written past the buffer; a clip that shows none still ends.
TEST_F(PlaybackTest, DropsPicturesOfAnotherSize) {
    DecodePlayback playback(Library());
    playback.Open(clip_, kWidth / 2, kHeight / 2, host_);
    playback.Press(true);
    ASSERT_TRUE(RunUntil([&] { return host_.firstPictures == 1; }, milliseconds(5000)));
    EXPECT_EQ(host_.frames, 0);
    EXPECT_GE(playback.DroppedPictures(), 10u);
}

// Without the library a press plays nothing and no bar is shown.
TEST_F(PlaybackTest, MissingLibraryPlaysNothing) {
    DecodePlayback playback(std::make_shared<DecodeLibrary>(media_.Path("no-such-library.so")));
    playback.Open(clip_, kWidth, kHeight, host_);
    playback.Press(true);
    EXPECT_EQ(playback.GetState(), State::Stopped);
    EXPECT_EQ(playback.GetProgress().clipLength, 0);
}

}  // namespace

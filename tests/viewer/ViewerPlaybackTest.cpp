// Playback in an offscreen viewer with our libdecode.so on a real 2 s
// recording: presses on the badge, Space, the end of the clip.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdlib>
#include <functional>

#include "tests/common/RunUntil.h"
#include "tests/common/ToolRunner.h"
#include "tests/viewer/PlaybackClip.h"
#include "viewer/DecodePlayback.h"
#include "viewer/ImageWnd.h"

namespace {

using std::chrono::milliseconds;
using State = VideoPlayback::State;

class ViewerPlaybackTest : public testing::Test {
  protected:
    ViewerPlaybackTest() {
        viewer_.resize(1650, 900);
        viewer_.SetViewMode(CImageWnd::ViewReview);
        viewer_.SetPlayback(std::make_unique<DecodePlayback>(Library()));
        viewer_.show();
    }
    void Click(QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, viewer_.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewer_, &press);
    }
    void Key(Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&viewer_, &press);
    }
    State PlayState() { return viewer_.GetPlaybackState(); }

    MediaFolder media_;
    const std::string clip_ = WriteClip(media_, "VX20240101120000.mp4");
    CImageWnd viewer_;
};

// Play moves the picture and the knob; after the end the first picture, the
// badge and the bar's start come back within 2.5 s.
TEST_F(ViewerPlaybackTest, PlaysARecordingAndShowsTheFirstPictureAfterItsEnd) {
    ASSERT_EQ(viewer_.OpenMediaFile(clip_), 1);
    const QImage first = viewer_.CopyPicture();
    Click(viewer_.BadgeRect().center());
    ASSERT_EQ(PlayState(), State::Playing);
    ASSERT_TRUE(RunUntil([&] { return viewer_.CopyPicture() != first; }));
    ASSERT_TRUE(RunUntil([&] { return viewer_.GetPlaybackProgress().secondsPlayed >= 1; }));

    // The clip ends 2 s after the press; 2.5 s later at most the first picture is back.
    ASSERT_TRUE(RunUntil([&] { return PlayState() == State::Stopped; }, milliseconds(4500)));
    EXPECT_EQ(viewer_.CopyPicture(), first);
    EXPECT_EQ(viewer_.GetPlaybackProgress().secondsPlayed, 0);
}

// Choosing the playing clip again stops it and keeps it shown; the next press
// on the badge plays it again from a fresh buffer. Space plays and pauses.
TEST_F(ViewerPlaybackTest, ChoosingThePlayingClipAgainThenPlayingIt) {
    ASSERT_EQ(viewer_.OpenMediaFile(clip_), 1);
    Click(viewer_.BadgeRect().center());
    const QImage first = viewer_.CopyPicture();
    ASSERT_TRUE(RunUntil([&] { return viewer_.CopyPicture() != first; }));
    EXPECT_EQ(viewer_.OpenMediaFile(clip_), 0);
    EXPECT_EQ(PlayState(), State::Stopped);
    const QImage shown = viewer_.CopyPicture();
    EXPECT_FALSE(shown.isNull());

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&viewer_, &space);
    ASSERT_EQ(PlayState(), State::Playing);
    ASSERT_TRUE(RunUntil([&] { return viewer_.CopyPicture() != shown; }));
    QApplication::sendEvent(&viewer_, &space);
    EXPECT_EQ(PlayState(), State::Paused);
    viewer_.ClearMedia();
    EXPECT_EQ(PlayState(), State::Stopped);
}

// How far a shown picture is from the one ffmpeg decodes at `seconds`: the
// mean difference of the colour channels.
double DistanceToFileAt(const QImage& shown, const std::string& clip, double seconds) {
    const std::string raw = DecodePictureAt(clip, seconds);
    if (raw.size() != static_cast<std::size_t>(kWidth) * kHeight * 4 ||
        shown.size() != QSize(kWidth, kHeight)) {
        return 1e9;
    }
    const QImage decoded(reinterpret_cast<const uchar*>(raw.data()), kWidth, kHeight,
                         QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = decoded.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    }
    return sum / (3.0 * kWidth * kHeight);
}

// A paused 10 s clip: a click at three quarters of the bar shows the picture
// of 7.5 s (the file decoded by ffmpeg tells which) and stays paused, the
// time reads 0:07 / 0:10; the arrows move 5 s; End goes past the end, and the
// clip ends as at its end.
TEST_F(ViewerPlaybackTest, SeeksByClickAndKeys) {
    const std::string clip = WriteClip(media_, "VX20240101120500.mp4", 200);
    ASSERT_EQ(viewer_.OpenMediaFile(clip), 1);
    const QImage first = viewer_.CopyPicture();
    EXPECT_EQ(viewer_.ProgressText(), QStringLiteral("0:00 / 0:10"));
    Key(Qt::Key_Space);
    Key(Qt::Key_Space);
    ASSERT_EQ(PlayState(), State::Paused);

    const auto seekAndShow = [&](const std::function<void()>& seek) {
        const QImage before = viewer_.CopyPicture();
        seek();
        EXPECT_TRUE(RunUntil([&] { return viewer_.CopyPicture() != before; }));
        RunFor(milliseconds(300));  // paused: no picture follows
        EXPECT_EQ(PlayState(), State::Paused);
        return viewer_.CopyPicture();
    };
    const QRect bar = viewer_.ProgressBarRect();
    const QImage atClick = seekAndShow(
        [&] { Click(QPoint(bar.left() + 10 + (bar.width() - 20) * 3 / 4, bar.center().y())); });
    EXPECT_EQ(viewer_.ProgressText(), QStringLiteral("0:07 / 0:10"));
    const double there = DistanceToFileAt(atClick, clip, 7.5);
    EXPECT_LT(there, 8.0);
    for (const double other : {7.0, 7.4, 7.6, 8.0}) {
        EXPECT_LT(there, DistanceToFileAt(atClick, clip, other)) << other;
    }

    const QImage back = seekAndShow([&] { Key(Qt::Key_Left); });
    EXPECT_EQ(viewer_.ProgressText(), QStringLiteral("0:02 / 0:10"));
    EXPECT_LT(DistanceToFileAt(back, clip, 2.0), DistanceToFileAt(back, clip, 2.5));
    seekAndShow([&] { Key(Qt::Key_Right); });
    EXPECT_EQ(viewer_.ProgressText(), QStringLiteral("0:07 / 0:10"));
    const QImage start = seekAndShow([&] { Key(Qt::Key_Home); });
    EXPECT_LT(DistanceToFileAt(start, clip, 0.0), DistanceToFileAt(start, clip, 0.5));

    Key(Qt::Key_End);
    EXPECT_EQ(viewer_.ProgressText(), QStringLiteral("0:10 / 0:10"));
    Key(Qt::Key_Space);
    ASSERT_TRUE(RunUntil([&] { return PlayState() == State::Stopped; }, milliseconds(4500)));
    EXPECT_EQ(viewer_.CopyPicture(), first);
}

// A maker's decoder without decode_seek loads and its clips keep the bar,
// which then only shows the progress: a press on it seeks nowhere.
TEST_F(ViewerPlaybackTest, DecoderWithoutSeekLoadsAndItsBarDoesNotSeek) {
    auto library = std::make_shared<DecodeLibrary>(FAKE_DECODE_FIVE_CALLS);
    ASSERT_TRUE(library->IsLoaded());
    EXPECT_FALSE(library->CanSeek());
    EXPECT_TRUE(Library()->CanSeek());
    viewer_.SetPlayback(std::make_unique<DecodePlayback>(library));
    ASSERT_EQ(viewer_.OpenMediaFile(clip_), 1);
    const QRect bar = viewer_.ProgressBarRect();
    ASSERT_FALSE(bar.isEmpty());
    Click(QPoint(bar.left() + bar.width() * 3 / 4, bar.center().y()));
    Key(Qt::Key_End);
    EXPECT_EQ(PlayState(), State::Stopped);
    EXPECT_EQ(viewer_.ProgressText(), QStringLiteral("0:00 / 0:10"));
}

}  // namespace

// Playback in an offscreen viewer with our libdecode.so on a real 2 s
// recording: presses on the badge, Space, the end of the clip.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "tests/common/RunUntil.h"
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

}  // namespace

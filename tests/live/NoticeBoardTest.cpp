/*
 * Checks NoticeText, which makes a badge's text from a notice kind and the current LiveValues, and
 * NoticeBoard, which holds one badge, counts it down on Tick, lets a running recording's blinking
 * mark override other notices, and shows a timed red alert and a timed saved-file name beside the
 * badge. Tick returns true when the mark blinks on or off or an alert or saved name has ended, and
 * false when an ordinary notice runs out. Close drops passing notices, the alert and the saved
 * name, but keeps a running recording's mark.
 */
#include "live/NoticeBoard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(NoticeText, TextsFollowTheCurrentValues) {
    LiveValues v;
    v.zoomStep = 2;
    v.brightness = 281;
    v.colourMode = 2;
    v.edgeLevel = 3;
    struct {
        int kind;
        int value;
        const char* text;
    } cases[] = {
        {kNoticeZoom, 0, "X 1.40"},          {kNoticeBrightness, 0, "1.10"},
        {kNoticeColourMode, 0, "B&W"},       {kNoticeEdge, 0, "High"},
        {kNoticeMode, 3, "Mode 3"},          {kNoticeWhiteBalance, 0, "AWB"},
        {kNoticeChildMode, 0, "Child Mode"}, {kNoticeAdultMode, 0, "Adult Mode"},
        {kNoticeRecording, 1, ""},           {77, 0, ""},
    };
    // kNoticeMode takes its number from the passed value; the recording kind and the unknown kind
    // 77 both give an empty text.
    for (const auto& c : cases) {
        EXPECT_EQ(NoticeText(c.kind, c.value, v), c.text) << c.kind;
    }
    LiveValues initial;
    EXPECT_EQ(NoticeText(kNoticeBrightness, 0, initial), "1.00");
    EXPECT_EQ(NoticeText(kNoticeEdge, 0, initial), "Normal");
    EXPECT_EQ(NoticeText(kNoticeColourMode, 0, initial), "Normal");
}

TEST(NoticeBoard, NoticeOfDurationFiveLastsFiveTicks) {
    LiveValues v;
    NoticeBoard board;
    board.Show(kNoticeWhiteBalance, 0, 5, v);
    // A duration of 5 keeps the badge up through four ticks; the fifth hides it, resets the kind
    // to 0 and still returns false.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(board.Tick());
        EXPECT_TRUE(board.View().visible) << i;
    }
    EXPECT_FALSE(board.Tick());
    EXPECT_FALSE(board.View().visible);
    EXPECT_EQ(board.Kind(), 0);
}

TEST(NoticeBoard, UnknownKindShowsNothing) {
    LiveValues v;
    NoticeBoard board;
    // Kind 3 is not one Show displays: nothing becomes visible and the kind stays 0.
    board.Show(3, 0, 5, v);
    EXPECT_FALSE(board.View().visible);
    EXPECT_EQ(board.Kind(), 0);
}

TEST(NoticeBoard, RecordingMarkBlinksAndHidesOtherNotices) {
    LiveValues v;
    NoticeBoard board;
    v.recording = 1;
    // The mark only shows while v.recording is set; the value 1 and duration 3 set its blink.
    board.Show(kNoticeRecording, 1, 3, v);
    NoticeView view = board.View();
    EXPECT_TRUE(view.visible);
    EXPECT_TRUE(view.recordingDot);

    v.zoomStep = 2;
    board.Show(kNoticeZoom, 0, 5, v);  // ignored during a recording
    EXPECT_TRUE(board.View().recordingDot);

    // Three ticks on, three off.
    EXPECT_FALSE(board.Tick());
    EXPECT_FALSE(board.Tick());
    // The third tick hides the mark and returns true for a repaint; three more bring it back.
    EXPECT_TRUE(board.Tick());
    EXPECT_FALSE(board.View().visible);
    board.Tick();
    board.Tick();
    EXPECT_TRUE(board.Tick());
    EXPECT_TRUE(board.View().visible);

    // The live view closes and opens again: the recording goes on, so does its mark.
    board.Close();
    EXPECT_EQ(board.Kind(), kNoticeRecording);

    v.recording = 0;
    // A recording notice with v.recording cleared takes the mark away, after which ordinary
    // notices such as zoom show again.
    board.Show(kNoticeRecording, 1, 1, v);
    EXPECT_FALSE(board.View().visible);
    EXPECT_EQ(board.Kind(), 0);
    board.Show(kNoticeZoom, 0, 5, v);
    EXPECT_EQ(board.View().text, "X 1.40");
}

TEST(NoticeBoard, CloseDropsPassingNotices) {
    LiveValues v;
    NoticeBoard board;
    board.Show(kNoticeWhiteBalance, 0, 5, v);
    board.Close();
    EXPECT_FALSE(board.View().visible);
}

// The red alert stands apart from the badge: shown during a recording, gone
// after its time even without ticks, and a tick reports its end for a repaint.
TEST(NoticeBoard, AlertShowsBesideTheBadgeForItsTime) {
    using namespace std::chrono_literals;
    LiveValues v;
    NoticeBoard board;
    v.recording = 1;
    board.Show(kNoticeRecording, 1, 3, v);
    board.ShowAlert("Recording stopped: disk full", 300ms);
    NoticeView view = board.View();
    EXPECT_EQ(view.alert, "Recording stopped: disk full");
    EXPECT_TRUE(view.recordingDot) << "the badge goes on as before";
    // Starting an alert does not make the next tick ask for a repaint.
    EXPECT_FALSE(board.Tick());

    board.ShowAlert("Picture not saved: disk full", 300ms);  // a newer alert replaces it
    EXPECT_EQ(board.View().alert, "Picture not saved: disk full");
    v.recording = 0;
    board.Show(kNoticeRecording, 1, 1, v);  // the mark goes; the alert stays
    EXPECT_FALSE(board.View().visible);
    EXPECT_EQ(board.View().alert, "Picture not saved: disk full");
    const auto shown = std::chrono::steady_clock::now();
    // The alert runs out by clock time alone: no tick is called while waiting, and the loop gives
    // up after 10 seconds.
    while (!board.View().alert.empty()) {
        ASSERT_LT(std::chrono::steady_clock::now() - shown, 10s);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - shown, 300ms);
    // Its end is reported by the first tick after it and by no later one.
    EXPECT_TRUE(board.Tick()) << "the alert's end needs a repaint";
    EXPECT_FALSE(board.Tick());

    board.ShowAlert("Picture not saved: disk full", 10s);
    // Close clears the alert even with most of its 10 seconds left.
    board.Close();
    EXPECT_EQ(board.View().alert, "") << "closing the live view takes the alert away";
}

// A saved file's name takes the badge's place for its time, also during a
// recording, whose blinking mark comes back after it; a tick reports its end.
TEST(NoticeBoard, SavedNameShowsForItsTimeAlsoWhileRecording) {
    using namespace std::chrono_literals;
    LiveValues v;
    NoticeBoard board;
    v.recording = 1;
    board.Show(kNoticeRecording, 1, 3, v);
    board.ShowSaved("Picture saved: VX20240101120000.jpg", 300ms);
    NoticeView view = board.View();
    EXPECT_EQ(view.saved, "Picture saved: VX20240101120000.jpg");
    EXPECT_TRUE(view.recordingDot);
    board.ShowSaved("Picture saved: VX20240101120001.jpg", 300ms);  // a newer one replaces it
    EXPECT_EQ(board.View().saved, "Picture saved: VX20240101120001.jpg");
    const auto shown = std::chrono::steady_clock::now();
    // Like the alert, the saved name expires by time without ticks.
    while (!board.View().saved.empty()) {
        ASSERT_LT(std::chrono::steady_clock::now() - shown, 10s);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(board.Tick()) << "its end asks for a repaint";
    // Once the saved name ends, the recording's mark shows again.
    EXPECT_TRUE(board.View().recordingDot);
    board.ShowSaved("Recording saved: VX20240101120000.mp4 (1:42)", 10s);
    // Close drops the saved name even before its 10 seconds are up.
    board.Close();
    EXPECT_EQ(board.View().saved, "") << "closing the live view drops it";
}

}  // namespace

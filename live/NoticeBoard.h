#pragma once
// The live window's short notices (zoom factor, the blinking recording mark,
// the name of a file just saved and others): what to show and for how long. Shown from the
// interface thread and the video thread, ticked by the video thread; one lock guards it.

#include <chrono>
#include <mutex>
#include <string>

#include "live/LiveValues.h"

enum NoticeKind : int {
    kNoticeWhiteBalance = 1,
    kNoticeColourMode = 2,
    kNoticeEdge = 16,
    kNoticeBrightness = 32,
    kNoticeZoom = 64,
    kNoticeRecording = 128,
    kNoticeMode = 512,
    kNoticeChildMode = 1024,
    kNoticeAdultMode = 2048,
};

// What the paint handler draws: the badge, and above it the red alert.
struct NoticeView {
    bool visible = false;
    bool recordingDot = false;  // a dark red dot instead of text
    std::string text;
    std::string alert;  // empty when no alert shows
    std::string saved;  // shown in the badge's place instead of the badge; empty when none
};

class NoticeBoard {
  public:
    // Prepares and shows a notice; the texts of some kinds read the current `values`.
    // While a recording runs only the recording mark is shown.
    void Show(int kind, int value, int duration, const LiveValues& values);
    // One tick (about 200 ms). True when the badge blinked or the alert or the
    // saved name ran out, so the picture needs a repaint.
    bool Tick();
    // The live view closed: passing notices and the alert go; a running
    // recording's mark stays.
    void Close();

    // A red alert with `text` for `duration`, shown apart from the badge and
    // also during a recording: something the user must not miss ("Picture not
    // saved: disk full"). A newer alert replaces an older one.
    void ShowAlert(std::string text, std::chrono::milliseconds duration);

    // "Picture saved: VX….jpg" for `duration` in the badge's place, also
    // during a recording, whose mark comes back after it. A newer one replaces
    // an older one.
    void ShowSaved(std::string text, std::chrono::milliseconds duration);

    NoticeView View() const;
    int Kind() const;

  private:
    mutable std::mutex lock_;  // guards every field below
    int kind_ = 0;
    bool visible_ = false;
    bool blinkMode_ = false;
    bool blinkPhase_ = false;
    int tickCount_ = 0;
    int duration_ = 0;
    int value_ = 0;
    std::string text_;
    std::string alert_;
    std::chrono::steady_clock::time_point alertUntil_;
    std::string saved_;
    std::chrono::steady_clock::time_point savedUntil_;
};

// The badge text of a notice kind, or empty for a kind without text.
std::string NoticeText(int kind, int value, const LiveValues& values);

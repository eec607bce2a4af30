#pragma once
// Playback without windows: the play state, the picture counter, the end rule
// and the progress, driven by presses, decoded pictures and the one-second
// ticks of the viewer's playback timer, so tests drive it directly.

#include <atomic>

#include "viewer/VideoPlayback.h"

class PlaybackModel {
  public:
    using State = VideoPlayback::State;
    // What a press asks for in the current state.
    enum class Action { None, Start, Pause, Resume };
    enum class TickResult { Idle, Continue, Ended };

    // A clip was opened: stopped, nothing played. `clipLength` in seconds,
    // 0 when playing is impossible (no progress bar then).
    void Opened(int clipLength);
    // Stopped or paused: only a press on the badge starts or resumes;
    // playing: any press pauses.
    Action PressAction(bool onBadge) const;
    void Started(int clipLength);
    void Paused();
    void Resumed();
    // Playing went to `seconds`; the end rule starts again as after a resume.
    void Seeked(int seconds);
    void Stopped();

    // A picture was shown. Any thread.
    void PictureShown() { pictures_.fetch_add(1, std::memory_order_relaxed); }
    // A tick while playing counts a second. The clip has ended when no picture
    // came during the last second although one came since the start or the
    // resume, or when none came in the first seconds at all.
    TickResult Tick();

    // Any thread.
    State GetState() const { return state_.load(); }
    VideoPlayback::Progress GetProgress() const { return {secondsPlayed_, clipLength_}; }

  private:
    std::atomic<State> state_{State::Stopped};
    std::atomic<unsigned> pictures_{0};  // never reset
    unsigned picturesAtLastTick_ = 0;
    bool pictureSinceStart_ = false;  // since the start or the resume
    int ticksWithoutPicture_ = 0;
    int secondsPlayed_ = 0;
    int clipLength_ = 0;
};

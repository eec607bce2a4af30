/*
 * Keeps the play state and the progress, and decides when a clip has ended. Tick compares the
 * picture counter, which PictureShown raises from any thread, with its value at the previous tick.
 * Started, Resumed and Seeked each take a fresh snapshot of the counter and clear the end rule, so
 * pictures shown before them never count.
 */
#include "viewer/PlaybackModel.h"

#include <algorithm>

namespace {

// A decoder that gives no picture at all this many seconds after a start or a
// resume has stalled (or the resume came at the clip's very end).
constexpr int kTicksWithoutFirstPicture = 2;

}  // namespace

void PlaybackModel::Opened(int clipLength) {
    state_ = State::Stopped;
    secondsPlayed_ = 0;
    clipLength_ = clipLength;
}

PlaybackModel::Action PlaybackModel::PressAction(bool onBadge) const {
    switch (state_.load()) {
        case State::Playing:
            return Action::Pause;
        case State::Paused:
            return onBadge ? Action::Resume : Action::None;
        case State::Stopped:
            break;
    }
    return onBadge ? Action::Start : Action::None;
}

void PlaybackModel::Started(int clipLength) {
    // Kept at least 1, unlike in Opened, so a started clip always has a length and a progress bar.
    clipLength_ = std::max(clipLength, 1);
    secondsPlayed_ = 0;
    Resumed();
}

void PlaybackModel::Paused() {
    state_ = State::Paused;
}

void PlaybackModel::Resumed() {
    picturesAtLastTick_ = pictures_.load(std::memory_order_relaxed);
    pictureSinceStart_ = false;
    ticksWithoutPicture_ = 0;
    state_ = State::Playing;
}

void PlaybackModel::Seeked(int seconds) {
    // Only the position and the end rule change here; a paused clip stays paused.
    secondsPlayed_ = std::clamp(seconds, 0, clipLength_);
    picturesAtLastTick_ = pictures_.load(std::memory_order_relaxed);
    pictureSinceStart_ = false;
    ticksWithoutPicture_ = 0;
}

void PlaybackModel::Stopped() {
    state_ = State::Stopped;
}

PlaybackModel::TickResult PlaybackModel::Tick() {
    if (state_ != State::Playing) {
        return TickResult::Idle;
    }
    ++secondsPlayed_;
    const unsigned pictures = pictures_.load(std::memory_order_relaxed);
    if (pictures != picturesAtLastTick_) {
        picturesAtLastTick_ = pictures;
        pictureSinceStart_ = true;
        ticksWithoutPicture_ = 0;
        return TickResult::Continue;
    }
    ++ticksWithoutPicture_;
    // With no picture at all, tick 1 gives Continue and tick 2 gives Ended. Once a picture has
    // come, the first tick without a new one ends the clip. That tick has already counted its
    // second.
    return pictureSinceStart_ || ticksWithoutPicture_ >= kTicksWithoutFirstPicture
               ? TickResult::Ended
               : TickResult::Continue;
}

#pragma once
// The WiFi camera's signal watch. The camera has signal while pictures that can
// be shown keep coming: a picture that arrives but cannot be decoded (damaged,
// or claiming a size no camera sends) counts as none, so a camera that sends
// only such pictures is "No signal" like a silent one, and its stream is
// started again about once a second.

#include <chrono>
#include <utility>

class PictureWatch {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLostAfter{2000};
    static constexpr std::chrono::milliseconds kRetryInterval{1000};

    explicit PictureWatch(Clock::time_point start) : lastShown_(start), lastRetry_(start) {}

    // A picture was decoded at `now`.
    void Shown(Clock::time_point now) {
        lastShown_ = now;
        undecodable_ = false;
    }
    // A picture came that cannot be decoded. True for the first one since the
    // last picture shown, so a stream of them is told once.
    bool Undecodable() { return !std::exchange(undecodable_, true); }
    // Whether no picture could be shown for kLostAfter.
    bool Lost(Clock::time_point now) const { return now - lastShown_ >= kLostAfter; }
    // While lost, true once per kRetryInterval: time to start the stream again.
    bool RetryDue(Clock::time_point now) {
        if (!Lost(now) || now - lastRetry_ < kRetryInterval) {
            return false;
        }
        lastRetry_ = now;
        return true;
    }

  private:
    Clock::time_point lastShown_;
    Clock::time_point lastRetry_;
    bool undecodable_ = false;
};

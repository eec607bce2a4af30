#pragma once
// The WiFi camera's brightness buttons: one worker runs the presses in order,
// each its own read of the camera's brightness level and write of the next
// level, so quick presses never read the same value and lose a step. The
// interface thread only queues a press and returns.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "camera/MlCamera.h"
#include "live/DoneEvent.h"

// The level one press writes for the level read: 20 down from 20 and above, 20
// up from 80 and below, otherwise unchanged.
int NextWifiBrightness(int level, bool down);

class WifiBrightness {
  public:
    static constexpr std::size_t kMaxPending = 8;

    // `camera` stays loaded until the worker has ended; `address` is "host:port".
    WifiBrightness(std::shared_ptr<const MlCamera> camera, std::string address,
                   std::chrono::milliseconds stopWait = std::chrono::milliseconds(2000));
    // Stop.
    ~WifiBrightness();
    WifiBrightness(const WifiBrightness&) = delete;
    WifiBrightness& operator=(const WifiBrightness&) = delete;

    // Queues one press; false when kMaxPending presses wait already.
    bool Press(bool down);
    // Drops the waiting presses and ends the worker after the request in flight.
    void Stop();

  private:
    void Worker();
    bool Quitting();

    const std::shared_ptr<const MlCamera> camera_;
    const std::string address_;
    const std::chrono::milliseconds stopWait_;

    std::mutex lock_;  // guards pending_ and quit_
    std::condition_variable wake_;
    std::deque<bool> pending_;  // true = down
    bool quit_ = false;

    std::thread thread_;
    DoneEvent done_;
};

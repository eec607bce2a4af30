#pragma once
// A manual-reset event a worker thread signals as it ends, waited for with a bound.

#include <chrono>
#include <condition_variable>
#include <mutex>

class DoneEvent {
  public:
    void Signal() {
        std::lock_guard guard(lock_);
        done_ = true;
        changed_.notify_all();
    }
    void Reset() {
        std::lock_guard guard(lock_);
        done_ = false;
    }
    // True when the event was (or became) signalled within `timeout`.
    bool Wait(std::chrono::milliseconds timeout) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, timeout, [this] { return done_; });
    }

  private:
    std::mutex lock_;  // guards done_
    std::condition_variable changed_;
    bool done_ = false;
};

#pragma once
// A manual-reset event a worker thread signals as it ends, waited for with a bound.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

// Joins `thread` once it signalled `done`, waiting until `until` at most; else
// detaches it to end on its own. True when it ended or never ran.
inline bool JoinBy(std::thread& thread, DoneEvent& done,
                   std::chrono::steady_clock::time_point until) {
    if (!thread.joinable()) {
        return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (done.Wait(std::max(left, std::chrono::milliseconds(0)))) {
        thread.join();
        return true;
    }
    thread.detach();
    return false;
}

/*
 * Runs brightness presses for a WiFi camera one after another. Press queues a direction under
 * lock_. The worker takes presses one at a time, reads the camera's level and writes the level
 * NextWifiBrightness gives. Stop sets quit_, empties the queue and joins the worker, logging if
 * done_ is not signalled within stopWait_.
 */
#include "camera/WifiBrightness.h"

#include <cstdio>

namespace {
constexpr int kStep = 20;
constexpr int kTopLevel = 100;
}  // namespace

int NextWifiBrightness(int level, bool down) {
    if (down) {
        // 60 down gives 40, but 10 down stays 10; up, 80 gives 100 and 90 stays 90.
        return level >= kStep ? level - kStep : level;
    }
    return level <= kTopLevel - kStep ? level + kStep : level;
}

WifiBrightness::WifiBrightness(std::shared_ptr<const MlCamera> camera, std::string address,
                               std::chrono::milliseconds stopWait)
    : camera_(std::move(camera)), address_(std::move(address)), stopWait_(stopWait) {
    // Started in the body, so every member, done_ included, exists before the worker runs.
    thread_ = std::thread(&WifiBrightness::Worker, this);
}

WifiBrightness::~WifiBrightness() {
    Stop();
}

bool WifiBrightness::Press(bool down) {
    {
        std::lock_guard guard(lock_);
        // After Stop, and while kMaxPending presses wait, further presses are refused.
        if (quit_ || pending_.size() >= kMaxPending) {
            return false;
        }
        pending_.push_back(down);
    }
    wake_.notify_one();
    return true;
}

void WifiBrightness::Stop() {
    {
        std::lock_guard guard(lock_);
        quit_ = true;
        pending_.clear();
    }
    wake_.notify_one();
    if (!thread_.joinable()) {
        return;
    }
    // The join follows either way, so Stop still blocks until a slow request returns; the wait
    // only decides whether that is logged.
    if (!done_.Wait(stopWait_)) {
        // A request to the camera is still under way; the library must stay
        // loaded until it returns.
        std::printf("%s:%d brightness request still busy, waiting\n", "WifiBrightness::Stop",
                    __LINE__);
    }
    thread_.join();
}

bool WifiBrightness::Quitting() {
    std::lock_guard guard(lock_);
    return quit_;
}

void WifiBrightness::Worker() {
    for (;;) {
        bool down = false;
        {
            std::unique_lock guard(lock_);
            // The predicate covers spurious wakeups and a notify sent before the wait began.
            wake_.wait(guard, [this] { return quit_ || !pending_.empty(); });
            if (quit_) {
                break;
            }
            down = pending_.front();
            pending_.pop_front();
        }
        const int level = camera_->SendGetDeviceValue(address_, kMlBrightnessLevel);
        // A negative level: the camera did not answer, nothing is written. After
        // Stop the press is dropped rather than sent late.
        if (level >= 0 && !Quitting()) {
            camera_->SendSetDeviceValue(address_, kMlSetBrightnessLevel,
                                        NextWifiBrightness(level, down));
        }
    }
    // Signalled only after the last request has returned.
    done_.Signal();
}

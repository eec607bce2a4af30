#include "camera/I2CCtrl.h"

#include <cstdio>

namespace {

constexpr std::uint8_t kWritePending = 0x82;
constexpr std::uint8_t kButtonEvent = 0x81;
constexpr int kBusTake = 32;
constexpr int kBusRelease = 120;

// The library reports success in the low byte of a result.
bool Succeeded(int result) {
    return (result & 0xFF) != 0;
}

}  // namespace

CI2CCtrl::CI2CCtrl(std::shared_ptr<const AcamCalls> calls, I2CTimings timings)
    : calls_(std::move(calls)), timings_(timings) {}

CI2CCtrl::~CI2CCtrl() {
    Stop();
}

void CI2CCtrl::SetEventSink(std::function<void(int)> sink) {
    std::lock_guard guard(lock_);
    sink_ = std::move(sink);
}

void CI2CCtrl::Start() {
    const int state = state_.load();
    if (state == kI2CIdle) {
        command_ = kI2CRun;
        state_ = kI2CStarting;
        done_.Reset();
        thread_ = std::thread(&CI2CCtrl::Worker, this);
    } else if (state == kI2CRunning && command_.load() > kI2CRun) {
        command_ = kI2CRun;
    }
}

void CI2CCtrl::Release() {
    if (state_.load() == kI2CRunning) {
        command_ = kI2CRelease;
    }
}

void CI2CCtrl::Stop() {
    {
        std::lock_guard guard(lock_);
        command_ = kI2CQuit;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        if (!done_.Wait(timings_.stopWait)) {
            // The worker is inside a library call; the library and this record
            // must outlive it, so wait on.
            std::printf("%s:%d controller link still busy, waiting\n", "CI2CCtrl::Stop", __LINE__);
        }
        thread_.join();
    }
    // Only now that no worker can call it, and only if the worker opened it.
    if (opened_.exchange(false)) {
        calls_->unInitialize();
    }
    {
        std::lock_guard guard(lock_);
        write_ = {};
    }
    state_ = kI2CIdle;
    command_ = kI2CQuit;
}

bool CI2CCtrl::QueueWrite(std::uint8_t step) {
    std::lock_guard guard(lock_);
    if (write_[1] == kWritePending) {
        return false;
    }
    write_ = {0x20, kWritePending, 0x01, step, step};
    return true;
}

bool CI2CCtrl::WritePending() const {
    std::lock_guard guard(lock_);
    return write_[1] == kWritePending;
}

bool CI2CCtrl::Pause(std::chrono::milliseconds time) {
    std::unique_lock guard(lock_);
    return !wake_.wait_for(guard, time, [this] { return command_.load() == kI2CQuit; });
}

bool CI2CCtrl::TakeBus() {
    busTaken_ = Succeeded(calls_->configureI2C(kBusTake, 0));
    return busTaken_;
}

void CI2CCtrl::ReleaseBus() {
    if (!busTaken_) {
        return;
    }
    calls_->configureI2C(kBusRelease, 0);
    std::this_thread::sleep_for(timings_.busRelease);
    calls_->configureI2C(kBusRelease, 0);
    busTaken_ = false;
}

bool CI2CCtrl::ReadEvent() {
    std::array<std::uint8_t, 4> record{};
    if (!Succeeded(calls_->readFromI2C(0, static_cast<int>(record.size()), record.data()))) {
        return false;
    }
    if (record[0] == kButtonEvent) {
        const int code = record[2] * 256 + record[3];
        std::lock_guard guard(lock_);
        if (sink_) {
            sink_(code);
        }
    }
    return true;
}

bool CI2CCtrl::SendPendingWrite() {
    std::array<std::uint8_t, 5> record;
    {
        // Copied under the lock that QueueWrite fills it under, so a record is
        // never sent half written.
        std::lock_guard guard(lock_);
        if (write_[1] != kWritePending) {
            return true;
        }
        record = write_;
    }
    const bool written =
        Succeeded(calls_->writeToI2C(0, static_cast<int>(record.size()), record.data()));
    std::lock_guard guard(lock_);
    write_[1] = 0;
    return written;
}

void CI2CCtrl::Worker() {
    if (Pause(timings_.startDelay)) {
        opened_ = calls_ && calls_->initialize() == 1;
        state_ = opened_ && TakeBus() ? kI2CRunning : kI2CNoController;
    }
    // A failure ends the loop; the state says so only once the bus is let go.
    bool failed = false;
    int passes = 0;
    while (state_.load() == kI2CRunning && !failed) {
        const int command = command_.load();
        if (command == kI2CQuit) {
            break;
        }
        if (command == kI2CRun) {
            if (!busTaken_) {
                // Back from a release: the camera gets the bus again after a pause.
                if (!Pause(timings_.startDelay)) {
                    break;
                }
                calls_->configureI2C(kBusTake, 0);
                busTaken_ = true;
            }
            if (++passes > timings_.passesPerRead) {
                passes = 0;
                failed = !ReadEvent();
            } else {
                failed = !SendPendingWrite();
            }
        } else if (command == kI2CRelease) {
            ReleaseBus();
            int expected = kI2CRelease;  // unless Start or Stop changed it meanwhile
            command_.compare_exchange_strong(expected, kI2CReleased);
        }
        if (!Pause(timings_.pass)) {
            break;
        }
    }
    ReleaseBus();
    if (state_.load() != kI2CNoController) {
        state_ = kI2CStopped;
    }
    done_.Signal();
}

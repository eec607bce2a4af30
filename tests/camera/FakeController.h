#pragma once
// A camera controller behind the controller library's call table: it logs
// every call, reports button events the test latches, and can fail its reads
// and writes or hold a write until the test lets it go. Safe from any thread.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera/AcamDll.h"

class FakeController {
  public:
    using Record = std::array<std::uint8_t, 5>;

    // `initialize` is what ALC_Initialize answers, `configure` what taking and
    // releasing the bus answer.
    explicit FakeController(int initialize = 1, int configure = 1)
        : initialize_(initialize), configure_(configure) {}

    // The table points at this controller, which must outlive every user.
    std::shared_ptr<const AcamCalls> Calls() {
        auto calls = std::make_shared<AcamCalls>();
        calls->initialize = [this] { return Call("init", initialize_); };
        calls->configureI2C = [this](int mode, int) {
            return Call(mode == 32 ? "take" : mode == 120 ? "release" : "configure?", configure_);
        };
        calls->readFromI2C = [this](int, int length, unsigned char* buffer) {
            std::lock_guard guard(lock_);
            log_.push_back("read");
            if (failReads_ || length != 4) {
                return 0;
            }
            buffer[0] = latched_ != 0 ? 0x81 : 0x00;
            buffer[1] = 0;
            buffer[2] = static_cast<unsigned char>(latched_ >> 8);
            buffer[3] = static_cast<unsigned char>(latched_ & 0xFF);
            latched_ = 0;
            return 0x101;  // only the low byte counts
        };
        calls->writeToI2C = [this](int, int length, unsigned char* buffer) {
            std::unique_lock guard(lock_);
            log_.push_back("write");
            changed_.wait(guard, [this] { return !holdWrites_; });
            if (length == 5) {
                writes_.push_back({buffer[0], buffer[1], buffer[2], buffer[3], buffer[4]});
            }
            return failWrites_ ? 0x100 : 1;
        };
        calls->unInitialize = [this] { Call("uninit", 0); };
        return calls;
    }

    void LatchButton(int code) {
        std::lock_guard guard(lock_);
        latched_ = code;
    }
    void FailReads() {
        std::lock_guard guard(lock_);
        failReads_ = true;
    }
    void FailWrites() {
        std::lock_guard guard(lock_);
        failWrites_ = true;
    }
    void HoldWrites(bool hold) {
        std::lock_guard guard(lock_);
        holdWrites_ = hold;
        changed_.notify_all();
    }

    std::vector<std::string> Log() const {
        std::lock_guard guard(lock_);
        return log_;
    }
    std::size_t CallCount() const {
        std::lock_guard guard(lock_);
        return log_.size();
    }
    std::size_t Count(const std::string& call) const {
        std::lock_guard guard(lock_);
        std::size_t count = 0;
        for (const auto& entry : log_) {
            count += entry == call;
        }
        return count;
    }
    std::vector<Record> Writes() const {
        std::lock_guard guard(lock_);
        return writes_;
    }

  private:
    int Call(const char* name, int result) {
        std::lock_guard guard(lock_);
        log_.push_back(name);
        return result;
    }

    const int initialize_;
    const int configure_;
    mutable std::mutex lock_;  // guards everything below
    std::condition_variable changed_;
    std::vector<std::string> log_;
    std::vector<Record> writes_;
    int latched_ = 0;
    bool failReads_ = false;
    bool failWrites_ = false;
    bool holdWrites_ = false;
};

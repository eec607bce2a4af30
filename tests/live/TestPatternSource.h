#pragma once
// A picture source for the live window's tests: its own producer thread converts
// a moving grey ramp into a real mailbox, the way a camera's streaming thread does,
// and it reports the mode number and key presses the test sets.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "frames/FrameMailbox.h"
#include "live/LiveSource.h"

class TestPatternSource : public LiveSource {
  public:
    struct Shared {
        std::atomic<int> width{320};
        std::atomic<int> height{240};
        std::atomic<bool> producing{true};
        std::atomic<int> mode{0};
        std::atomic<int> key{0};
        std::atomic<int> pictures{0};
        std::atomic<int> gainR{256};
        std::atomic<bool> signal{true};
    };

    explicit TestPatternSource(Shared& shared) : shared_(shared) {}
    ~TestPatternSource() override {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void StartGrabbing() override {
        thread_ = std::thread([this] { Produce(); });
    }
    FrameMailbox* Mailbox() override { return &mailbox_; }
    int ReadMode() override { return shared_.mode.load(); }
    int TakeKey() override { return shared_.key.exchange(0); }
    bool HasSignal() const override { return shared_.signal.load(); }
    void SetColourParams(const ColourParams& params) override {
        std::lock_guard guard(lock_);
        params_ = params;
        shared_.gainR = params.gainR;
    }

  private:
    void Produce() {
        std::vector<std::uint8_t> bgr;
        int phase = 0;
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!shared_.producing) {
                continue;
            }
            const int w = shared_.width;
            const int h = shared_.height;
            bgr.resize(static_cast<std::size_t>(w) * h * 3);
            for (std::size_t i = 0; i < bgr.size(); i += 3) {
                bgr[i] = 60;  // a reddish ramp, so white balance has work to do
                bgr[i + 1] = static_cast<std::uint8_t>((i / 3 + phase) % 200);
                bgr[i + 2] = 180;
            }
            ++phase;
            if (!mailbox_.PrepareSlots(w, h)) {
                continue;
            }
            FrameSlot* slot = mailbox_.AcquireForWrite();
            if (slot == nullptr || !mailbox_.EnsureCapacity(*slot, w, h)) {
                continue;
            }
            ColourParams params;
            {
                std::lock_guard guard(lock_);
                params = params_;
            }
            BgrToYuv444(bgr.data(), *slot, w, h, params);
            mailbox_.ReleaseAfterWrite(*slot, w, h);
            ++shared_.pictures;
        }
    }

    Shared& shared_;
    FrameMailbox mailbox_;
    std::mutex lock_;  // guards params_
    ColourParams params_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

#include "camera/WifiKeyPoll.h"

#include <atomic>
#include <cstdio>
#include <system_error>

#include "camera/MlCamera.h"
#include "live/DoneEvent.h"

namespace {

constexpr std::chrono::milliseconds kKeyInterval(100);
constexpr std::chrono::milliseconds kDestroyWait(2000);
constexpr int kModeEveryKeyPasses = 5;

}  // namespace

// What the thread uses, held by shared pointer so a thread that outlives
// Stop's wait never uses freed memory; the library stays loaded too.
struct WifiKeyPoll::Shared {
    Shared(std::shared_ptr<const MlCamera> lib, std::string addr)
        : library(std::move(lib)), address(std::move(addr)) {}

    const std::shared_ptr<const MlCamera> library;
    const std::string address;
    std::atomic<int> key{0};
    std::atomic<int> mode{0};
    std::atomic<bool> running{false};
    DoneEvent done;
};

WifiKeyPoll::WifiKeyPoll(std::shared_ptr<const MlCamera> library, std::string address)
    : library_(std::move(library)),
      address_(std::move(address)),
      shared_(std::make_shared<Shared>(library_, address_)) {}

WifiKeyPoll::~WifiKeyPoll() {
    Stop(std::chrono::steady_clock::now() + kDestroyWait);
}

bool WifiKeyPoll::Start() {
    if (thread_.joinable()) {
        return true;
    }
    shared_->running = true;
    shared_->done.Reset();
    try {
        thread_ = std::thread(&WifiKeyPoll::Run, shared_);
    } catch (const std::system_error&) {
        shared_->running = false;
        return false;
    }
    return true;
}

bool WifiKeyPoll::Stop(std::chrono::steady_clock::time_point until) {
    if (!thread_.joinable()) {
        return true;
    }
    shared_->running = false;
    if (!JoinBy(thread_, shared_->done, until)) {
        std::printf("%s:%d key thread still busy\n", "WifiKeyPoll::Stop", __LINE__);
        // The late thread keeps the old state; a later Start gets fresh state.
        shared_ = std::make_shared<Shared>(library_, address_);
        return false;
    }
    shared_->key = 0;
    shared_->mode = 0;
    return true;
}

int WifiKeyPoll::TakeKey() {
    // Taken and cleared in one step, so a press arriving meanwhile is not lost.
    return shared_->key.exchange(0);
}

int WifiKeyPoll::ReadMode() const {
    return shared_->mode;
}

void WifiKeyPoll::Run(std::shared_ptr<Shared> s) {
    const MlCamera& library = *s->library;
    for (int pass = 0; s->running; ++pass) {
        const int key = library.SendGetKeyStatus(s->address);
        if (key > 0) {
            s->key = key;
        }
        if (pass % kModeEveryKeyPasses == 0) {
            s->mode = library.SendGetDeviceValue(s->address, kMlCameraMode);
        }
        std::this_thread::sleep_for(kKeyInterval);
    }
    s->done.Signal();
}

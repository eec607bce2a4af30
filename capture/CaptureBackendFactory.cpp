/*
 * Picks the capture backend from the ini file and, for virtual cameras, routes three signals to
 * the first virtual camera's key and plug state. The handlers reach that state only through two
 * atomic pointers, which are set before the handlers are installed. The owning shared pointer goes
 * into a vector that is only ever appended to, so any state a handler may still point at stays
 * alive.
 */
#include "capture/CaptureBackendFactory.h"

#include <atomic>
#include <csignal>
#include <vector>

#include "capture/V4l2Backend.h"
#include "capture/VirtualCameraConfig.h"
#include "store/IniFile.h"

namespace {

// Lock-free atomics are safe in a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::atomic<int>*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
// Every camera ever pressed stays alive: a handler may still hold an older one.
std::vector<std::shared_ptr<VirtualCameraState>> gSignalledCameras;
std::atomic<std::atomic<int>*> gSignalledKey{nullptr};
std::atomic<std::atomic<bool>*> gSignalledPlug{nullptr};

void PressSignalledKey(int signal) {
    if (std::atomic<int>* key = gSignalledKey.load()) {
        // SIGUSR1 stores key 1 and SIGUSR2 key 2; a second signal overwrites whatever value is
        // still there.
        key->store(signal == SIGUSR1 ? 1 : 2);
    }
}

void TogglePlug(int) {
    if (std::atomic<bool>* unplugged = gSignalledPlug.load()) {
        unplugged->store(!unplugged->load());
    }
}

}  // namespace

std::unique_ptr<CaptureBackend> MakeCaptureBackend(const std::string& iniPath) {
    const IniFile ini = IniFile::Load(iniPath);
    const IniLookup lookup = [&ini](const std::string& key) {
        return ini.GetString(kVirtualCameraSection, key);
    };
    if (VirtualCamerasEnabled(lookup)) {
        return std::make_unique<VirtualBackend>(ReadVirtualCameras(lookup));
    }
    return std::make_unique<V4l2Backend>();
}

void PressVirtualKeysOnSignals(CaptureBackend& backend) {
    auto* virtualCameras = dynamic_cast<VirtualBackend*>(&backend);
    // A backend that is not a VirtualBackend, or has no camera 0, takes the ignoring path.
    std::shared_ptr<VirtualCameraState> first =
        virtualCameras != nullptr ? virtualCameras->State(0) : nullptr;
    if (!first) {
        // Without virtual cameras the signals press nothing; by default they
        // would end the program.
        std::signal(SIGUSR1, SIG_IGN);
        std::signal(SIGUSR2, SIG_IGN);
        std::signal(SIGRTMIN, SIG_IGN);
        return;
    }
    // Both pointers are published before the handlers are installed, so a signal that arrives
    // right after installation finds them set.
    gSignalledKey = &first->key;
    gSignalledPlug = &first->unplugged;
    gSignalledCameras.push_back(std::move(first));
    std::signal(SIGUSR1, PressSignalledKey);
    std::signal(SIGUSR2, PressSignalledKey);
    std::signal(SIGRTMIN, TogglePlug);
}

/*
 * Presents the configured virtual cameras as devices with paths "virtual:N", N being the position
 * from 0. Open returns a VirtualDevice that shares that camera's state with the backend. A test
 * holding State(n) therefore sees and changes what the open device does.
 */
#include "capture/VirtualBackend.h"

#include <charconv>
#include <string>

#include "capture/VirtualDevice.h"

namespace {
constexpr std::string_view kPathPrefix = "virtual:";
}

VirtualBackend::VirtualBackend(std::vector<VirtualCameraSpec> cameras)
    : cameras_(std::move(cameras)) {
    for (std::size_t i = 0; i < cameras_.size(); ++i) {
        // One state per camera, made once, so it outlives each opening and the unplugged flag
        // persists.
        states_.push_back(std::make_shared<VirtualCameraState>());
    }
}

std::vector<DeviceInfo> VirtualBackend::ListDevices() {
    std::vector<DeviceInfo> devices;
    for (std::size_t i = 0; i < cameras_.size(); ++i) {
        if (!states_[i]->unplugged) {
            // Each virtual camera sits on a port of its own.
            const std::string n = std::to_string(i);
            devices.push_back({cameras_[i].name, cameras_[i].vidPid, std::string(kPathPrefix) + n,
                               cameras_[i].serial, "virtual-" + n});
        }
    }
    return devices;
}

std::unique_ptr<CaptureDevice> VirtualBackend::Open(const DeviceInfo& device) {
    if (device.path.compare(0, kPathPrefix.size(), kPathPrefix) != 0) {
        return nullptr;
    }
    std::size_t n = 0;
    const char* first = device.path.data() + kPathPrefix.size();
    const char* last = device.path.data() + device.path.size();
    // The number must fill the rest of the path, so "virtual:" or "virtual:1x" fail. A camera that
    // is unplugged or has no modes fails too.
    auto [end, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || end != last || n >= cameras_.size() || states_[n]->unplugged ||
        cameras_[n].formats.empty()) {
        return nullptr;
    }
    ++states_[n]->opened;
    return std::make_unique<VirtualDevice>(cameras_[n], states_[n]);
}

std::shared_ptr<VirtualCameraState> VirtualBackend::State(std::size_t n) const {
    return n < states_.size() ? states_[n] : nullptr;
}

/*
 * Builds the USB capture for the live view and opens one camera from it. MakeBackend reads the
 * virtual-camera keys of syscfg.ini in the program folder and chooses the V4L2 backend when none
 * are declared. Otherwise it builds the virtual backend and, when the first camera has state,
 * routes SIGUSR1 and SIGUSR2 to that camera's key. OpenUsb rescans the devices, picks one by
 * stored name, opens it, and writes the format the device took back into the settings.
 */
#include "app/LiveCamera.h"

#include <csignal>
#include <string>

#include "camera/IniFile.h"
#include "camera/MediaPaths.h"
#include "capture/UsbLiveSource.h"
#include "capture/V4l2Backend.h"
#include "capture/VirtualCameraConfig.h"

namespace {

// With virtual cameras, SIGUSR1 and SIGUSR2 press the first camera's picture and
// record keys, so a demonstration or a test script can press them from outside.
// A lock-free atomic store is safe in a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);
std::shared_ptr<VirtualCameraState> gVirtualKeys;  // keeps gVirtualKey alive
std::atomic<int>* gVirtualKey = nullptr;

void PressVirtualKey(int signal) {
    if (gVirtualKey != nullptr) {
        // SIGUSR1 stores 1; the only other signal installed, SIGUSR2, stores 2.
        gVirtualKey->store(signal == SIGUSR1 ? 1 : 2);
    }
}

std::unique_ptr<CaptureBackend> MakeBackend() {
    const IniFile ini = IniFile::Load(GetAppFolder() + "/syscfg.ini");
    std::vector<VirtualCameraSpec> cameras = ReadVirtualCameras(
        [&ini](const std::string& key) { return ini.GetString(kVirtualCameraSection, key); });
    if (cameras.empty()) {
        return std::make_unique<V4l2Backend>();
    }
    auto backend = std::make_unique<VirtualBackend>(std::move(cameras));
    // Only camera 0 is wired to the signals; when it has no state, no handler is installed and
    // both signals keep their previous disposition.
    gVirtualKeys = backend->State(0);
    if (gVirtualKeys) {
        gVirtualKey = &gVirtualKeys->key;
        std::signal(SIGUSR1, PressVirtualKey);
        std::signal(SIGUSR2, PressVirtualKey);
    }
    return backend;
}

}  // namespace

LiveCamera::LiveCamera() : capture_(std::make_unique<CUVCCapture>(MakeBackend())) {}

std::unique_ptr<LiveSource> LiveCamera::OpenUsb(UVCConfig& uvc) {
    capture_->ReleaseAll();
    const int count = capture_->EnumerateDevices();
    // Zero devices or a failed scan gives no source.
    if (count <= 0) {
        return nullptr;
    }
    int index = 0;
    // An empty stored name, or one that matches no device, leaves index 0, the first camera.
    for (int i = 0; i < count; ++i) {
        const DeviceSlot* slot = capture_->Slot(i);
        if (slot != nullptr && !uvc.name.empty() && slot->info.name == uvc.name) {
            index = i;
            break;
        }
    }
    StreamFormat format;
    // A default StreamFormat is passed unless format, width and height are all positive; the frame
    // rate is copied as stored, even when it is zero.
    if (uvc.dataformat > 0 && uvc.width > 0 && uvc.height > 0) {
        format = {uvc.dataformat, uvc.width, uvc.height, uvc.framerate};
    }
    auto source = UsbLiveSource::Open(*capture_, index, format);
    if (!source) {
        return nullptr;
    }
    // The slot is read after opening, so the settings get what the device actually runs at, and
    // changed=1 marks them for saving.
    const DeviceSlot* slot = capture_->Slot(index);
    uvc.index = index;
    uvc.name = slot->info.name;
    uvc.dataformat = slot->formatCode;
    uvc.width = slot->width;
    uvc.height = slot->height;
    uvc.framerate = slot->frameRate;
    uvc.changed = 1;
    return source;
}

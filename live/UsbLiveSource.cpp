/*
 * Adapts one capture slot to the live window's source interface. Open prepares the slot and falls
 * back to the device's own format when needed. The source remembers the camera and the format it
 * streams, so Reopen can find the same camera again after a loss. Most other calls forward to the
 * capture object for the current slot index.
 */
#include "live/UsbLiveSource.h"

#include "capture/DeviceWatch.h"
#include "capture/UVCCapture.h"
#include "capture/UVCDeviceChoice.h"

namespace {

// Binds, builds and allocates slot `index` in `format`; false when a step fails.
bool OpenSlot(CUVCCapture& capture, int index, const StreamFormat& format) {
    // The format is set before binding so that the graph is built in it; a slot that is already
    // streaming is released first.
    capture.SetSlotFormat(index, format);
    if (capture.IsStreaming(index)) {
        capture.ReleaseSlot(index);
    }
    if (!capture.BindDevice(index) || capture.BuildGraph(index) < 0) {
        return false;
    }
    if (!capture.AllocateFrameBuffers(index)) {
        capture.ReleaseSlot(index);
        return false;
    }
    return true;
}

// The names the formats go by in the notice: the list's, but YUY2 as YUYV.
const char* FormatLabel(int code) {
    return code == kFormatYuy2 ? "YUYV" : FormatName(code);
}

std::string Describe(const StreamFormat& f) {
    return std::to_string(f.width) + "×" + std::to_string(f.height) + " " + FormatLabel(f.code);
}

}  // namespace

std::unique_ptr<UsbLiveSource> UsbLiveSource::Open(CUVCCapture& capture, int index,
                                                   const StreamFormat& format) {
    if (index < 0 || index >= CUVCCapture::kMaxDevices) {
        return nullptr;
    }
    bool fellBack = false;
    if (!OpenSlot(capture, index, format)) {
        // A default StreamFormat keeps the device's own format. When no format was asked there is
        // nothing to fall back to, so the first failure ends the open.
        if (format.code == kFormatNone || !OpenSlot(capture, index, StreamFormat{})) {
            return nullptr;
        }
        fellBack = true;
    }
    return std::unique_ptr<UsbLiveSource>(new UsbLiveSource(capture, index, fellBack));
}

std::string FormatFallbackNotice(const StreamFormat& asked, const StreamFormat& used) {
    return "Camera format " + Describe(asked) + " not offered; showing " + Describe(used);
}

// format_ is declared after index_ and camera_, so UsedFormat reads a slot index that is already
// set. It records what the camera actually streams, not what was asked.
UsbLiveSource::UsbLiveSource(CUVCCapture& capture, int index, bool fellBack)
    : capture_(capture),
      index_(index),
      fellBack_(fellBack),
      camera_(capture.Slot(index)->info),
      format_(UsedFormat()) {
    // Without a node folder there is no watcher, and CameraMayHaveArrived then always returns
    // false.
    if (const std::string folder = capture.NodeFolder(); !folder.empty()) {
        nodes_ = std::make_unique<DeviceWatch>(folder);
    }
}

bool UsbLiveSource::CameraMayHaveArrived() {
    return nodes_ && nodes_->TakeArrival();
}

bool UsbLiveSource::HasSignal() const {
    return capture_.IsStreaming(index_);
}

bool UsbLiveSource::Reopen() {
    // Every slot is released, and the new listing may place the camera at a different index.
    capture_.ReleaseAll();
    const int count = capture_.EnumerateDevices();
    for (int i = 0; i < count; ++i) {
        const DeviceSlot* slot = capture_.Slot(i);
        // The first listed slot that holds the same camera and opens in the remembered format is
        // taken.
        if (slot != nullptr && SameCamera(camera_, slot->info) && OpenSlot(capture_, i, format_)) {
            index_ = i;
            capture_.StartGrabbing(i);
            return true;
        }
    }
    return false;
}

StreamFormat UsbLiveSource::UsedFormat() const {
    const DeviceSlot* slot = capture_.Slot(index_);
    return slot != nullptr
               ? StreamFormat{slot->formatCode, slot->width, slot->height, slot->frameRate}
               : StreamFormat{};
}

UsbLiveSource::~UsbLiveSource() {
    capture_.ReleaseAll();
}

void UsbLiveSource::StartGrabbing() {
    capture_.StartGrabbing(index_);
}

FrameMailbox* UsbLiveSource::Mailbox() {
    return capture_.Mailbox(index_);
}

int UsbLiveSource::ReadMode() {
    return capture_.ReadCameraMode(index_);
}

int UsbLiveSource::TakeKey() {
    return capture_.TakeCameraKey(index_);
}

void UsbLiveSource::SetColourParams(const ColourParams& params) {
    // Parameters sent while the camera is not streaming are dropped, not kept for later.
    if (capture_.IsStreaming(index_)) {
        capture_.SetColourParams(index_, params);
    }
}

int UsbLiveSource::OpenedWidth() const {
    const DeviceSlot* slot = capture_.Slot(index_);
    return slot != nullptr ? slot->width : 0;
}

int UsbLiveSource::OpenedHeight() const {
    const DeviceSlot* slot = capture_.Slot(index_);
    return slot != nullptr ? slot->height : 0;
}

#include "live/UsbLiveSource.h"

#include "capture/UVCCapture.h"

std::unique_ptr<UsbLiveSource> UsbLiveSource::Open(CUVCCapture& capture, int index,
                                                   const StreamFormat& format) {
    if (index < 0 || index >= CUVCCapture::kMaxDevices) {
        return nullptr;
    }
    capture.SetSlotFormat(index, format);
    if (capture.IsStreaming(index)) {
        capture.ReleaseSlot(index);
    }
    if (!capture.BindDevice(index) || capture.BuildGraph(index) < 0) {
        return nullptr;
    }
    if (!capture.AllocateFrameBuffers(index)) {
        capture.ReleaseSlot(index);
        return nullptr;
    }
    return std::unique_ptr<UsbLiveSource>(new UsbLiveSource(capture, index));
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

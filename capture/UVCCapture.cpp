/*
 * Keeps up to ten camera slots and takes each through enumerating, binding, setting a format,
 * building, allocating buffers, grabbing and release. BuildGraph applies the recorded mode through
 * ConfigureStream and starts the stream into the slot's grabber. AllocateFrameBuffers relies on
 * BuildGraph for the grabber and the size in use. Most public methods take lock_ themselves;
 * ConfigureStream and ReleaseLocked expect it held.
 */
#include "capture/UVCCapture.h"

#include <cstdio>

CUVCCapture::CUVCCapture(std::unique_ptr<CaptureBackend> backend) : backend_(std::move(backend)) {}

CUVCCapture::~CUVCCapture() {
    ReleaseAll();
}

// The backend list is read before lock_ is taken. Slots are refilled in list order, so a camera's
// index follows its place in that list.
int CUVCCapture::EnumerateDevices() {
    std::vector<DeviceInfo> devices =
        backend_ ? backend_->ListDevices() : std::vector<DeviceInfo>{};
    std::lock_guard lock(lock_);
    int n = 0;
    for (DeviceInfo& info : devices) {
        if (n == kMaxDevices) {
            break;  // cameras beyond the tenth are not offered
        }
        DeviceSlot& slot = slots_[n++];
        if (info.name.size() > kMaxNameLength) {
            info.name.resize(kMaxNameLength);
        }
        slot.info = std::move(info);
        slot.enumerated = true;
    }
    // Slots past the list forget a camera that has gone, unless it is open.
    for (int i = n; i < kMaxDevices; ++i) {
        if (!slots_[i].device) {
            slots_[i].enumerated = false;
            slots_[i].info = DeviceInfo{};
        }
    }
    return n;
}

// An open slot counts as bound without reopening. An unknown slot triggers enumeration first,
// outside lock_, since EnumerateDevices takes the same non-recursive mutex.
bool CUVCCapture::BindDevice(int index) {
    if (!ValidIndex(index)) {
        return false;
    }
    if (!slots_[index].enumerated) {
        EnumerateDevices();
    }
    std::lock_guard lock(lock_);
    DeviceSlot& slot = slots_[index];
    if (slot.device) {
        return true;
    }
    if (!slot.enumerated || !backend_) {
        return false;
    }
    slot.device = backend_->Open(slot.info);
    return slot.device != nullptr;
}

// The list is cleared first, so every failure leaves it empty. Modes with no format code, or a
// size or rate of zero or less, are skipped, and the cap of 50 counts only kept modes.
int CUVCCapture::EnumerateFormats(int index, std::vector<StreamFormat>& list) {
    list.clear();
    if (!ValidIndex(index)) {
        return 0;
    }
    std::lock_guard lock(lock_);
    DeviceSlot& slot = slots_[index];
    if (!slot.device) {
        return 0;
    }
    for (const StreamFormat& f : slot.device->Formats()) {
        if (list.size() == kMaxFormats) {
            break;
        }
        if (f.code != kFormatNone && f.width > 0 && f.height > 0 && f.fps > 0) {
            list.push_back(f);
        }
    }
    return static_cast<int>(list.size());
}

// The slot is released again at the end whether binding worked or not, so a stream running before
// the call is stopped after it.
bool CUVCCapture::HasMjpegMode(int index, int width, int height) {
    if (!ValidIndex(index)) {
        return false;
    }
    if (slots_[index].running) {
        ReleaseSlot(index);
    }
    bool found = false;
    std::vector<StreamFormat> list;
    if (BindDevice(index) && EnumerateFormats(index, list) > 0) {
        for (const StreamFormat& f : list) {
            found = found || (f.code == kFormatMjpg && f.width == width && f.height == height);
        }
    }
    ReleaseSlot(index);
    return found;
}

// Only records the mode; nothing reaches the device before BuildGraph. A code below 1, or a zero
// size, later means keeping the device's current format.
bool CUVCCapture::SetSlotFormat(int index, const StreamFormat& format) {
    if (!ValidIndex(index)) {
        return false;
    }
    std::lock_guard lock(lock_);
    DeviceSlot& slot = slots_[index];
    slot.formatCode = format.code;
    slot.width = format.width;
    slot.height = format.height;
    slot.frameRate = format.fps;
    return true;
}

// Called with lock_ held, a device open and a grabber made. On success the slot's size is the one
// actually streamed, and the grabber's buffers are sized before any sample arrives.
bool CUVCCapture::ConfigureStream(DeviceSlot& slot) {
    CaptureDevice& device = *slot.device;
    if (slot.formatCode >= 1 && slot.width >= 1 && slot.height >= 1) {
        if (!device.SetFormat({slot.formatCode, slot.width, slot.height, slot.frameRate})) {
            return false;
        }
    } else {
        StreamFormat current;
        if (!device.CurrentFormat(current) || current.width <= 0 || current.height <= 0) {
            return false;
        }
        slot.width = current.width;
        slot.height = current.height;
        slot.formatCode = current.code;
        slot.frameRate = current.fps;
        // Example: the current mode reports no format at 1920x1080, so the slot keeps 1920x1080
        // and asks for YUY2 at rate 0.
        if (current.code == kFormatNone) {
            // A format the converter does not read: ask for YUY2 at that size.
            slot.formatCode = kFormatYuy2;
            if (!device.SetFormat({kFormatYuy2, current.width, current.height, 0})) {
                return false;
            }
        }
    }
    slot.grabber->SetStreamSize(slot.width, slot.height);
    return true;
}

// A running slot returns BuildOk without reapplying its format. Every failure releases the slot
// and closes the device, so BindDevice must come before another attempt.
int CUVCCapture::BuildGraph(int index) {
    if (!ValidIndex(index)) {
        return BuildNoDevice;
    }
    std::lock_guard lock(lock_);
    DeviceSlot& slot = slots_[index];
    if (!slot.device) {
        ReleaseLocked(slot);
        return BuildNoDevice;
    }
    if (slot.running) {
        return BuildOk;
    }
    if (!slot.grabber) {
        slot.grabber = std::make_unique<CSampleGrabberCB>();
    }
    if (!ConfigureStream(slot)) {
        std::printf("%s:%d format %d %dx%d refused\n", "CUVCCapture::BuildGraph", __LINE__,
                    slot.formatCode, slot.width, slot.height);
        ReleaseLocked(slot);
        return BuildFormatFailed;
    }
    // The callback holds a raw grabber pointer, which stays valid because ReleaseLocked stops the
    // device before destroying the grabber.
    CSampleGrabberCB* grabber = slot.grabber.get();
    if (!slot.device->Start([grabber](const RawFrame& frame) { grabber->OnFrame(frame); })) {
        ReleaseLocked(slot);
        return BuildStartFailed;
    }
    slot.running = true;
    return BuildOk;
}

bool CUVCCapture::AllocateFrameBuffers(int index) {
    if (!ValidIndex(index)) {
        return false;
    }
    std::lock_guard lock(lock_);
    DeviceSlot& slot = slots_[index];
    // False before BuildGraph has made a grabber.
    return slot.grabber && slot.grabber->Mailbox().PrepareSlots(slot.width, slot.height);
}

void CUVCCapture::StartGrabbing(int index) {
    if (!ValidIndex(index)) {
        return;
    }
    std::lock_guard lock(lock_);
    if (CSampleGrabberCB* grabber = slots_[index].grabber.get()) {
        grabber->SetEnabled(true);
        grabber->Mailbox().ResetMailbox();
    }
}

// The identity (enumerated, info) is kept, so the slot can be bound again without enumerating.
void CUVCCapture::ReleaseLocked(DeviceSlot& slot) {
    if (slot.device) {
        slot.device->Stop();  // joins the streaming thread before the grabber goes
    }
    slot.running = false;
    slot.device.reset();
    slot.grabber.reset();
}

void CUVCCapture::ReleaseSlot(int index) {
    if (!ValidIndex(index)) {
        return;
    }
    std::lock_guard lock(lock_);
    ReleaseLocked(slots_[index]);
}

// Unlike ReleaseSlot, also forgets every identity, so the next BindDevice enumerates afresh.
void CUVCCapture::ReleaseAll() {
    std::lock_guard lock(lock_);
    for (DeviceSlot& slot : slots_) {
        ReleaseLocked(slot);
        slot.enumerated = false;
        slot.info = DeviceInfo{};
    }
}

// 0 covers a bad index, no open device and a failed read. With takeKey only a positive value is
// written back to 0; the write's own result is not checked.
int CUVCCapture::ReadControl(int index, CameraControl control, bool takeKey) {
    if (!ValidIndex(index)) {
        return 0;
    }
    std::lock_guard lock(lock_);
    CaptureDevice* device = slots_[index].device.get();
    int value = 0;
    if (!device || !device->ReadControl(control, value)) {
        return 0;
    }
    if (takeKey && value > 0) {
        device->WriteControl(control, 0);
    }
    return value;
}

int CUVCCapture::ReadCameraMode(int index) {
    return ReadControl(index, CameraControl::Zoom, false);
}

int CUVCCapture::TakeCameraKey(int index) {
    return ReadControl(index, CameraControl::Focus, true);
}

// Takes no lock; the pointer stays valid for the object's life, as slots_ is a fixed array.
const DeviceSlot* CUVCCapture::Slot(int index) const {
    return ValidIndex(index) ? &slots_[index] : nullptr;
}

// The pointer is valid only until the slot is released, which destroys the grabber and its
// mailbox.
FrameMailbox* CUVCCapture::Mailbox(int index) {
    if (!ValidIndex(index)) {
        return nullptr;
    }
    std::lock_guard lock(lock_);
    return slots_[index].grabber ? &slots_[index].grabber->Mailbox() : nullptr;
}

// Dropped while no grabber exists, so parameters set before BuildGraph are not kept.
void CUVCCapture::SetColourParams(int index, const ColourParams& params) {
    if (!ValidIndex(index)) {
        return;
    }
    std::lock_guard lock(lock_);
    if (slots_[index].grabber) {
        slots_[index].grabber->SetColourParams(params);
    }
}

// Asks the device rather than the running flag, which stays true after the stream ends on its own.
bool CUVCCapture::IsStreaming(int index) const {
    if (!ValidIndex(index)) {
        return false;
    }
    std::lock_guard lock(lock_);
    return slots_[index].device && slots_[index].device->Streaming();
}

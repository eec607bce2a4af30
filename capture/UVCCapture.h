#pragma once
// USB camera capture: up to ten cameras from a capture backend, each in a
// DeviceSlot that can be bound, given a format, started and released. Every
// sample is converted on the streaming thread into the slot's mailbox, from
// which the live video thread takes the newest picture.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/CaptureBackend.h"
#include "capture/SampleGrabberCB.h"

struct DeviceSlot {
    int formatCode = kFormatNone;  // requested; <= 0 keeps the device's current format
    int width = 0;                 // requested, then in use once built
    int height = 0;
    int frameRate = 0;  // the listed rate of the chosen mode
    std::unique_ptr<CSampleGrabberCB> grabber;
    bool enumerated = false;                // device identity known (the slot's "moniker")
    DeviceInfo info;                        // friendly name, VidPid, backend handle
    std::unique_ptr<CaptureDevice> device;  // the opened camera ("capture filter")
    bool running = false;
};

class CUVCCapture {
  public:
    static constexpr int kMaxDevices = 10;
    static constexpr int kMaxFormats = 50;
    static constexpr std::size_t kMaxNameLength = 255;

    // Result codes of BuildGraph.
    enum BuildResult : int {
        BuildOk = 0,
        BuildNoDevice = -1,      // no opened device in the slot
        BuildFormatFailed = -2,  // the format could not be read or set
        BuildStartFailed = -3,   // streaming could not start
    };

    explicit CUVCCapture(std::unique_ptr<CaptureBackend> backend);
    ~CUVCCapture();
    CUVCCapture(const CUVCCapture&) = delete;
    CUVCCapture& operator=(const CUVCCapture&) = delete;

    // Fills the slots from the backend's list; returns how many (0 to 10).
    int EnumerateDevices();
    bool BindDevice(int index);
    // The bound device's convertible modes, at most 50, in the device's order.
    int EnumerateFormats(int index, std::vector<StreamFormat>& list);
    // Whether the camera offers MJPG at exactly that size; the slot ends released.
    bool HasMjpegMode(int index, int width, int height);

    bool SetSlotFormat(int index, const StreamFormat& format);
    int BuildGraph(int index);
    bool AllocateFrameBuffers(int index);
    // Live video thread: let samples through and start the mailbox afresh.
    void StartGrabbing(int index);
    // Stops the stream (no sample is delivered after this) and closes the device.
    void ReleaseSlot(int index);
    void ReleaseAll();

    // Camera controls: mode number (zoom) and hardware key (focus, written
    // back to 0 so each press is reported once). 0 when unreadable.
    int ReadCameraMode(int index);
    int TakeCameraKey(int index);

    // For the dialog, the live window and tests; null for a bad index.
    const DeviceSlot* Slot(int index) const;
    FrameMailbox* Mailbox(int index);
    void SetColourParams(int index, const ColourParams& params);
    // True while the slot streams; false once a camera pulled out has ended it.
    bool IsStreaming(int index) const;
    // The backend's node folder (CaptureBackend::NodeFolder).
    std::string NodeFolder() const { return backend_ ? backend_->NodeFolder() : std::string(); }

  private:
    static bool ValidIndex(int index) { return index >= 0 && index < kMaxDevices; }
    bool ConfigureStream(DeviceSlot& slot);
    void ReleaseLocked(DeviceSlot& slot);
    int ReadControl(int index, CameraControl control, bool takeKey);

    std::unique_ptr<CaptureBackend> backend_;
    // Guards the slots' devices and grabbers between the interface thread
    // (bind, build, release) and the live video thread (controls, grabbing).
    // Never held by the streaming thread.
    mutable std::mutex lock_;
    DeviceSlot slots_[kMaxDevices];
};

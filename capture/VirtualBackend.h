#pragma once
// Cameras that exist only in software: each has a name, a VidPid and a list of
// modes, and streams the test pattern in YUY2, MJPG, RGB24 or RGB32 at the
// mode's rate. Tests (and a demonstration) set the mode number and key presses
// and can pull a camera out.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "capture/CaptureBackend.h"

struct VirtualCameraSpec {
    std::string name;
    std::string vidPid;
    std::vector<StreamFormat> formats;  // the first is the current one at opening
    std::string serial;
};

// What a test can change on a virtual camera while it streams.
struct VirtualCameraState {
    std::atomic<int> mode{0};            // read as the zoom control
    std::atomic<int> key{0};             // read as the focus control
    std::atomic<bool> unplugged{false};  // gone: streaming ends, opening fails
    std::atomic<bool> stalled{false};    // streams on without delivering a picture
    std::atomic<int> framesDelivered{0};
    std::atomic<int> opened{0};  // how often the camera was opened
};

class VirtualBackend final : public CaptureBackend {
  public:
    explicit VirtualBackend(std::vector<VirtualCameraSpec> cameras);

    std::vector<DeviceInfo> ListDevices() override;
    std::unique_ptr<CaptureDevice> Open(const DeviceInfo& device) override;

    // The camera declared n-th (from 0), null for a bad number.
    std::shared_ptr<VirtualCameraState> State(std::size_t n) const;

  private:
    std::vector<VirtualCameraSpec> cameras_;
    std::vector<std::shared_ptr<VirtualCameraState>> states_;
};

#pragma once
// Cameras on V4L2: the capture nodes /dev/video* in number order, at most ten,
// named by the driver and identified by their USB ids from sysfs.

#include <string>

#include "capture/CaptureBackend.h"

class V4l2Backend final : public CaptureBackend {
  public:
    explicit V4l2Backend(std::string devDir = "/dev", std::string sysDir = "/sys");

    std::vector<DeviceInfo> ListDevices() override;
    std::unique_ptr<CaptureDevice> Open(const DeviceInfo& device) override;
    std::string NodeFolder() const override { return devDir_; }

  private:
    std::string devDir_;
    std::string sysDir_;
};

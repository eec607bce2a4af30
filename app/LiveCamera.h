#pragma once
// The USB cameras of the live view: the capture over the V4L2 cameras, or over
// virtual cameras when syscfg.ini declares them, and the opening of the chosen one.

#include <memory>

#include "app/SysConfig.h"
#include "capture/UVCCapture.h"
#include "capture/VideoWnd.h"

class LiveCamera {
  public:
    // Reads the [VirtualCamera] section of the settings file.
    LiveCamera();

    // Opens the camera the stored device settings name (the first camera when no
    // stored name matches) in the stored format when it has one. Fills `uvc` with
    // the choice and sets its changed flag. Null when no camera opens.
    std::unique_ptr<LiveSource> OpenUsb(UVCConfig& uvc);

  private:
    std::unique_ptr<CUVCCapture> capture_;
};

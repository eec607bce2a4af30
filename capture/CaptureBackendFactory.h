#pragma once
// The capture backend the program uses: the virtual cameras when syscfg.ini
// switches them on (section VirtualCamera, see VirtualCameraConfig.h), else V4L2.

#include <memory>
#include <string>

#include "capture/CaptureBackend.h"

std::unique_ptr<CaptureBackend> MakeCaptureBackend(const std::string& iniPath);

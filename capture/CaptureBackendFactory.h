#pragma once
// The capture backend the program uses: the virtual cameras when syscfg.ini
// switches them on (section VirtualCamera, see VirtualCameraConfig.h), else V4L2.

#include <memory>
#include <string>

#include "capture/CaptureBackend.h"

std::unique_ptr<CaptureBackend> MakeCaptureBackend(const std::string& iniPath);

// When `backend` holds virtual cameras, SIGUSR1 and SIGUSR2 press the first
// camera's picture and record keys from then on, and SIGRTMIN pulls it out or
// plugs it in again, so a demonstration or a test script can do so from
// outside. Any other backend: the three signals are ignored, so a stray one
// does not end the program.
void PressVirtualKeysOnSignals(CaptureBackend& backend);

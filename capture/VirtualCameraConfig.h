#pragma once
// Virtual cameras declared in syscfg.ini, off unless switched on:
//
//   [VirtualCamera]
//   Enabled=1
//   Count=2
//   Name1=ORVEX Otoscope
//   VidPid1=3822058F
//   Serial1=0001
//   Formats1=MJPG 1280x960@30, MJPG 640x480@30, YUYV 640x480@30
//   Name2=Other Camera
//   Formats2=YUYV 640x480@30, RGB24 320x240@15
//
// Format names: YUYV (or YUY2), MJPG, RGB24, RGB32. A VidPid that is not eight
// hexadecimal digits is left empty, as for a camera that is not on USB.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/VirtualBackend.h"

inline constexpr char kVirtualCameraSection[] = "VirtualCamera";
inline constexpr int kMaxVirtualCameras = 16;

// "MJPG 1280x960@30, YUYV 640x480@30": the entries that read as a known
// format, a positive size and a positive rate, in order.
std::vector<StreamFormat> ParseVirtualFormats(std::string_view text);

// Reads the section through lookup(key); empty unless Enabled is 1.
using IniLookup = std::function<std::optional<std::string>(const std::string& key)>;
std::vector<VirtualCameraSpec> ReadVirtualCameras(const IniLookup& lookup);
// Whether Enabled is 1: the virtual cameras, however many (none is a machine
// without a camera), replace the real ones.
bool VirtualCamerasEnabled(const IniLookup& lookup);

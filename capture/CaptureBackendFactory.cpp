#include "capture/CaptureBackendFactory.h"

#include "camera/IniFile.h"
#include "capture/V4l2Backend.h"
#include "capture/VirtualCameraConfig.h"

std::unique_ptr<CaptureBackend> MakeCaptureBackend(const std::string& iniPath) {
    const IniFile ini = IniFile::Load(iniPath);
    std::vector<VirtualCameraSpec> cameras = ReadVirtualCameras(
        [&ini](const std::string& key) { return ini.GetString(kVirtualCameraSection, key); });
    if (!cameras.empty()) {
        return std::make_unique<VirtualBackend>(std::move(cameras));
    }
    return std::make_unique<V4l2Backend>();
}

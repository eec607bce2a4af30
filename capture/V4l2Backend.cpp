/*
 * Finds V4L2 capture nodes for the camera choice and opens one by its path. ListDevices takes the
 * node names from ListVideoNodes in number order and keeps only those QueryCaptureNode accepts. It
 * adds each kept node's USB ids, serial and port, read under the sysfs root. Open passes the
 * stored path to V4l2Device::Open.
 */
#include "capture/V4l2Backend.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "capture/V4l2Device.h"
#include "capture/V4l2Sysfs.h"

namespace {

constexpr std::size_t kMaxDevices = 10;

// The driver's name for a streaming capture node; false for other nodes
// (metadata, output, codecs) and for nodes that cannot be opened.
bool QueryCaptureNode(const std::string& path, std::string& name) {
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    v4l2_capability cap{};
    bool ok = ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
    ::close(fd);
    if (!ok) {
        return false;
    }
    // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node, while capabilities covers
    // the whole device, which would let a metadata node pass.
    std::uint32_t caps =
        (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        return false;
    }
    const char* card = reinterpret_cast<const char*>(cap.card);
    // card need not end in a zero byte, so strnlen bounds the copy by the array size.
    name.assign(card, strnlen(card, sizeof cap.card));
    return true;
}

}  // namespace

V4l2Backend::V4l2Backend(std::string devDir, std::string sysDir)
    : devDir_(std::move(devDir)), sysDir_(std::move(sysDir)) {}

std::vector<DeviceInfo> V4l2Backend::ListDevices() {
    std::vector<DeviceInfo> devices;
    for (const std::string& node : ListVideoNodes(devDir_)) {
        // The limit counts accepted nodes only, so skipped metadata or codec nodes do not use up
        // the ten.
        if (devices.size() == kMaxDevices) {
            break;
        }
        DeviceInfo info;
        info.path = devDir_ + "/" + node;
        if (QueryCaptureNode(info.path, info.name)) {
            NodeIdentity identity = ReadNodeIdentity(sysDir_, node);
            info.vidPid = std::move(identity.vidPid);
            info.serial = std::move(identity.serial);
            info.port = std::move(identity.port);
            devices.push_back(std::move(info));
        }
    }
    return devices;
}

std::unique_ptr<CaptureDevice> V4l2Backend::Open(const DeviceInfo& device) {
    return V4l2Device::Open(device.path);
}

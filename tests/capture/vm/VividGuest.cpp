// Runs inside the test VM as its only program, against the kernel's vivid
// driver: lists the node, its formats and sizes, streams YUY2 640 x 480 into
// the mailbox, checks the pictures, pulls the device out mid-stream, then
// reloads the driver under another node number and finds the camera again.
// Prints "VIVID-GUEST: PASS" or "VIVID-GUEST: FAIL <why>" on the console.

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "capture/UVCCapture.h"
#include "capture/V4l2Backend.h"

#include "tests/common/WaitFor.h"

namespace {

using namespace std::chrono_literals;

int Fail(const std::string& why) {
    std::printf("VIVID-GUEST: FAIL %s\n", why.c_str());
    return 1;
}

// vivid's own button that unregisters the device as if it were unplugged,
// found by name among the node's controls.
bool PressDisconnect(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) {
        return false;
    }
    v4l2_query_ext_ctrl q{};
    q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    bool pressed = false;
    while (!pressed && ioctl(fd, VIDIOC_QUERY_EXT_CTRL, &q) == 0) {
        if (std::strcmp(q.name, "Disconnect") == 0) {
            v4l2_control c{q.id, 1};
            pressed = ioctl(fd, VIDIOC_S_CTRL, &c) == 0;
        }
        q.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    close(fd);
    return pressed;
}

// Checks 30 consecutive pictures: size, rising sequence, a real picture.
std::string CheckPictures(FrameMailbox& mailbox, int width, int height) {
    int last = 0;
    for (int n = 0; n < 30; ++n) {
        FrameSlot* slot = nullptr;
        if (!WaitFor([&] { return (slot = mailbox.AcquireForRead()) != nullptr; }, 3000ms)) {
            return "no picture " + std::to_string(n) + " within 3 s";
        }
        if (slot->width != width || slot->height != height || slot->format != 4) {
            return "picture of " + std::to_string(slot->width) + "x" + std::to_string(slot->height);
        }
        if (slot->sequence <= last) {
            return "sequence did not rise";
        }
        last = slot->sequence;
        // vivid's default pattern is colour bars: white on the left, dark on the
        // right; a middle row's left and right ends must differ in luma.
        const std::uint8_t* row = slot->data + (height / 2) * width * 3;
        if (slot->meanY < 40 || row[0] < row[(width - 1) * 3] + 50) {
            return "picture is not vivid's colour bars (meanY " + std::to_string(slot->meanY) + ")";
        }
        mailbox.ReleaseAfterRead(*slot);
    }
    std::printf("30 pictures, last sequence %d\n", last);
    return {};
}

}  // namespace

int main() {
    CUVCCapture capture(std::make_unique<V4l2Backend>());
    const int count = capture.EnumerateDevices();
    std::printf("devices: %d\n", count);
    if (count < 1) {
        return Fail("no capture node found");
    }
    const DeviceSlot& dev = *capture.Slot(0);
    const DeviceInfo known = dev.info;
    std::printf("device 0: '%s' vidpid '%s' at %s\n", dev.info.name.c_str(),
                dev.info.vidPid.c_str(), dev.info.path.c_str());
    if (dev.info.name.find("vivid") == std::string::npos || !dev.info.vidPid.empty()) {
        return Fail("unexpected identity");
    }

    std::vector<StreamFormat> formats;
    if (!capture.BindDevice(0) || capture.EnumerateFormats(0, formats) == 0) {
        return Fail("no formats");
    }
    bool has640 = false;
    for (const StreamFormat& f : formats) {
        std::printf("format %d %dx%d@%d\n", f.code, f.width, f.height, f.fps);
        has640 = has640 || (f.code == kFormatYuy2 && f.width == 640 && f.height == 480);
    }
    if (!has640 || capture.HasMjpegMode(0, 640, 480)) {
        return Fail("format list does not show YUYV 640x480 only");
    }

    // The opening sequence of the live window, with YUY2 640 x 480 at 25.
    capture.SetSlotFormat(0, {kFormatYuy2, 640, 480, 25});
    if (!capture.BindDevice(0) || capture.BuildGraph(0) != CUVCCapture::BuildOk ||
        !capture.AllocateFrameBuffers(0)) {
        return Fail("could not start YUYV 640x480");
    }
    capture.StartGrabbing(0);
    if (std::string why = CheckPictures(*capture.Mailbox(0), 640, 480); !why.empty()) {
        return Fail(why);
    }
    if (capture.ReadCameraMode(0) != 0 || capture.TakeCameraKey(0) != 0) {
        return Fail("vivid has no zoom or focus, yet a value was read");
    }
    capture.ReleaseSlot(0);

    // Format code 0: the current format is taken and written back.
    capture.SetSlotFormat(0, {kFormatNone, 0, 0, 0});
    if (!capture.BindDevice(0) || capture.BuildGraph(0) != CUVCCapture::BuildOk ||
        capture.Slot(0)->formatCode != kFormatYuy2 || capture.Slot(0)->width != 640 ||
        !capture.AllocateFrameBuffers(0)) {
        return Fail("current format not taken");
    }
    capture.StartGrabbing(0);
    if (!WaitFor([&] { return capture.Mailbox(0)->AcquireForRead() != nullptr; }, 3000ms)) {
        return Fail("no picture in the current format");
    }

    // Pulled out mid-stream: the streaming thread ends by itself.
    if (!PressDisconnect(dev.info.path)) {
        return Fail("vivid's Disconnect control not found");
    }
    if (!WaitFor([&] { return !capture.IsStreaming(0); }, 3000ms)) {
        return Fail("stream still running after the device went away");
    }
    capture.ReleaseSlot(0);
    std::printf("stream ended by itself after the disconnect; released\n");

    // The driver unloaded and loaded again with its node under another
    // number: the camera is found again by its identity, not its node.
    if (std::system("rmmod vivid && insmod /modules/vivid.ko n_devs=1 node_types=0x1 "
                    "vid_cap_nr=3") != 0) {
        return Fail("vivid could not be reloaded");
    }
    int again = -1;
    const int listed = capture.EnumerateDevices();
    for (int i = 0; i < listed; ++i) {
        if (SameCamera(known, capture.Slot(i)->info)) {
            again = i;
        }
    }
    if (again < 0 || capture.Slot(again)->info.path == known.path) {
        return Fail("the reloaded camera was not found again under a new node");
    }
    std::printf("found again at %s (port %s)\n", capture.Slot(again)->info.path.c_str(),
                capture.Slot(again)->info.port.c_str());
    capture.SetSlotFormat(again, {kFormatYuy2, 640, 480, 25});
    if (!capture.BindDevice(again) || capture.BuildGraph(again) != CUVCCapture::BuildOk ||
        !capture.AllocateFrameBuffers(again)) {
        return Fail("the camera found again does not open");
    }
    capture.StartGrabbing(again);
    if (std::string why = CheckPictures(*capture.Mailbox(again), 640, 480); !why.empty()) {
        return Fail("after the reload: " + why);
    }
    capture.ReleaseSlot(again);
    std::printf("VIVID-GUEST: PASS\n");
    return 0;
}

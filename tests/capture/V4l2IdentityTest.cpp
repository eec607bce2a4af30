// How V4L2 nodes are found and named: node order, USB ids from sysfs-like
// trees, and which pixel formats map to which format codes.

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <fstream>

#include "capture/V4l2Device.h"
#include "capture/V4l2Sysfs.h"
#include "tests/capture/CaptureTestUtil.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A sysfs-like tree: class/video4linux/<node> links to the node's folder under
// devices/, whose "device" link points at its parent device folder.
void AddNode(const fs::path& sys, const std::string& node, const fs::path& parentDevice) {
    const fs::path nodeDir = sys / parentDevice / "video4linux" / node;
    fs::create_directories(nodeDir);
    fs::create_directory_symlink("../..", nodeDir / "device");
    fs::create_directories(sys / "class" / "video4linux");
    fs::create_directory_symlink(fs::relative(nodeDir, sys / "class" / "video4linux"),
                                 sys / "class" / "video4linux" / node);
}

TEST(V4l2Identity, VidPidFromSysfsTrees) {
    TempDir tmp;
    const fs::path sys = tmp.path() / "sys";
    // A USB camera: the node hangs off interface 1-1:1.0 of USB device 1-1.
    const fs::path usb = "devices/pci0000:00/0000:00:14.0/usb1/1-1";
    WriteFile(sys / usb / "idVendor", "058f\n");
    WriteFile(sys / usb / "idProduct", "3822\n");
    AddNode(sys, "video0", usb / "1-1:1.0");
    // A second interface node of the same camera (metadata) gets the same ids.
    AddNode(sys, "video1", usb / "1-1:1.1");
    // A platform device with no USB above it, like a kernel test driver.
    AddNode(sys, "video2", "devices/platform/vivid.0");
    // A USB device whose id file is damaged.
    const fs::path bad = "devices/pci0000:00/0000:00:14.0/usb1/1-2";
    WriteFile(sys / bad / "idVendor", "zz\n");
    WriteFile(sys / bad / "idProduct", "0c45\n");
    AddNode(sys, "video3", bad / "1-2:1.0");

    EXPECT_EQ(ReadUsbVidPid(sys.string(), "video0"), "3822058F");
    EXPECT_EQ(ReadUsbVidPid(sys.string(), "video1"), "3822058F");
    EXPECT_EQ(ReadUsbVidPid(sys.string(), "video2"), "");
    EXPECT_EQ(ReadUsbVidPid(sys.string(), "video3"), "");
    EXPECT_EQ(ReadUsbVidPid(sys.string(), "video9"), "");  // no such node
}

// The identity that finds a camera again after a replug: serial number when the
// camera has one, the port chain otherwise, the bus device when not on USB.
TEST(V4l2Identity, SerialAndPortFromSysfsTrees) {
    TempDir tmp;
    const fs::path sys = tmp.path() / "sys";
    const fs::path hub = "devices/pci0000:00/0000:00:14.0/usb1";
    // The same model on two ports, one with a serial number.
    WriteFile(sys / hub / "1-2" / "idVendor", "058f\n");
    WriteFile(sys / hub / "1-2" / "idProduct", "3822\n");
    WriteFile(sys / hub / "1-2" / "serial", "SN 0042\n");
    AddNode(sys, "video0", hub / "1-2" / "1-2:1.0");
    WriteFile(sys / hub / "1-2" / "1-2.4" / "idVendor", "058f\n");
    WriteFile(sys / hub / "1-2" / "1-2.4" / "idProduct", "3822\n");
    AddNode(sys, "video4", hub / "1-2" / "1-2.4" / "1-2.4:1.0");
    AddNode(sys, "video6", "devices/platform/vivid.0");

    const struct {
        const char* node;
        const char* vidPid;
        const char* serial;
        const char* port;
    } cases[] = {
        {"video0", "3822058F", "SN 0042", "1-2"},
        {"video4", "3822058F", "", "1-2.4"},
        {"video6", "", "", "vivid.0"},
        {"video9", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        const NodeIdentity identity = ReadNodeIdentity(sys.string(), c.node);
        EXPECT_EQ(identity.vidPid, c.vidPid);
        EXPECT_EQ(identity.serial, c.serial);
        EXPECT_EQ(identity.port, c.port);
    }
}

TEST(V4l2Identity, SameCameraAfterReplug) {
    const DeviceInfo withSerial{"Otoscope", "3822058F", "/dev/video0", "SN1", "1-2"};
    const DeviceInfo noSerial{"Otoscope", "3822058F", "/dev/video0", "", "1-2"};
    const DeviceInfo platform{"vivid", "", "/dev/video0", "", "vivid.0"};
    const struct {
        const char* what;
        DeviceInfo known, found;
        bool same;
    } cases[] = {
        {"serial on another port and node",
         withSerial,
         {"Otoscope", "3822058F", "/dev/video3", "SN1", "1-3"},
         true},
        {"another serial on the same port",
         withSerial,
         {"Otoscope", "3822058F", "/dev/video0", "SN2", "1-2"},
         false},
        {"no serial, same port, new node",
         noSerial,
         {"Otoscope", "3822058F", "/dev/video2", "", "1-2"},
         true},
        {"no serial, another port",
         noSerial,
         {"Otoscope", "3822058F", "/dev/video0", "", "1-3"},
         false},
        {"another model on the same port",
         noSerial,
         {"Otoscope", "12345678", "/dev/video0", "", "1-2"},
         false},
        {"not on USB, reloaded", platform, {"vivid", "", "/dev/video4", "", "vivid.0"}, true},
        {"not on USB, another driver",
         platform,
         {"other", "", "/dev/video0", "", "vivid.0"},
         false},
        {"nothing known", DeviceInfo{}, DeviceInfo{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameCamera(c.known, c.found), c.same) << c.what;
    }
}

TEST(V4l2Identity, NodesInNumberOrder) {
    TempDir tmp;
    for (const char* name : {"video10", "video2", "video0", "vbi0", "video", "videoX1", "video1a",
                             "media0", "video3"}) {
        WriteFile(tmp.path() / name, "");
    }
    EXPECT_EQ(ListVideoNodes(tmp.path().string()),
              (std::vector<std::string>{"video0", "video2", "video3", "video10"}));
    EXPECT_TRUE(ListVideoNodes((tmp.path() / "missing").string()).empty());
}

TEST(V4l2Identity, FormatCodeMapping) {
    const struct {
        std::uint32_t fourcc;
        int code;
    } cases[] = {
        {V4L2_PIX_FMT_YUYV, kFormatYuy2},
        {V4L2_PIX_FMT_MJPEG, kFormatMjpg},
        {V4L2_PIX_FMT_BGR24, kFormatRgb24},
        {V4L2_PIX_FMT_BGR32, kFormatRgb32},
        {V4L2_PIX_FMT_XBGR32, kFormatRgb32},
        {V4L2_PIX_FMT_ABGR32, kFormatRgb32},
        // Byte orders and layouts the converter does not read are not listed.
        {V4L2_PIX_FMT_RGB24, kFormatNone},
        {V4L2_PIX_FMT_UYVY, kFormatNone},
        {V4L2_PIX_FMT_NV12, kFormatNone},
        {V4L2_PIX_FMT_H264, kFormatNone},
        {V4L2_PIX_FMT_JPEG, kFormatNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatCodeForFourcc(c.fourcc), c.code) << std::hex << c.fourcc;
    }
    // Every code asked for maps back to a format that reads as the same code.
    for (int code : {kFormatRgb24, kFormatRgb32, kFormatYuy2, kFormatMjpg}) {
        EXPECT_EQ(FormatCodeForFourcc(FourccForFormatCode(code)), code);
    }
    EXPECT_EQ(FourccForFormatCode(kFormatNone), 0u);
    EXPECT_EQ(FourccForFormatCode(4), 0u);
}

TEST(V4l2Identity, NonVideoFilesAreNotOpened) {
    TempDir tmp;
    WriteFile(tmp.path() / "video0", "not a device");
    EXPECT_EQ(V4l2Device::Open((tmp.path() / "video0").string()), nullptr);
    EXPECT_EQ(V4l2Device::Open((tmp.path() / "video1").string()), nullptr);
}

}  // namespace

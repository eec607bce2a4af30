// Finding the camera's still-image button in a fake sysfs tree and reading its
// presses out of input_event records.

#include "camera/StillKey.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <filesystem>
#include <fstream>

#include "tests/common/TempProgramFolder.h"

namespace fs = std::filesystem;

namespace {

// KEY_CAMERA (212) is bit 20 of the fourth 64-bit word from the end.
constexpr char kCameraKeyBitmap[] = "100000 0 0 0";

// A sysfs tree: a UVC camera on USB device 1-1 (its V4L2 node video0 on
// interface 1-1:1.0) and input devices wherever the case puts them.
class FakeSysfs {
  public:
    FakeSysfs() : sys_(folder_.Path() / "sys") {
        const fs::path interface = Usb("1-1") / "1-1:1.0";
        fs::create_directories(interface / "video4linux" / "video0");
        fs::create_directories(sys_ / "class" / "video4linux");
        fs::create_directory_symlink(interface / "video4linux" / "video0",
                                     sys_ / "class" / "video4linux" / "video0");
        fs::create_directory_symlink(interface, interface / "video4linux" / "video0" / "device");
        // A capture node on the platform bus, as the kernel's virtual camera has.
        const fs::path platform = sys_ / "devices" / "platform" / "vivid.0";
        fs::create_directories(platform / "video4linux" / "video1");
        fs::create_directory_symlink(platform / "video4linux" / "video1",
                                     sys_ / "class" / "video4linux" / "video1");
        fs::create_directory_symlink(platform, platform / "video4linux" / "video1" / "device");
        fs::create_directories(sys_ / "class" / "input");
    }

    fs::path Usb(const std::string& device) const {
        return sys_ / "devices" / "pci0000:00" / "usb1" / device;
    }
    // An input device with event node `event` under `parent`, reporting `keys`.
    void AddInput(const fs::path& parent, const std::string& input, const std::string& event,
                  const std::string& keys) const {
        const fs::path device = parent / "input" / input;
        fs::create_directories(device / "capabilities");
        std::ofstream(device / "capabilities" / "key") << keys << "\n";
        fs::create_directories(device / event);
        fs::create_directory_symlink(device, device / event / "device");
        fs::create_directory_symlink(device / event, sys_ / "class" / "input" / event);
    }
    std::string Root() const { return sys_.string(); }

  private:
    TempProgramFolder folder_{false};
    fs::path sys_;
};

TEST(StillKey, FindsTheButtonOnTheCamerasUsbDevice) {
    FakeSysfs sysfs;
    // The camera's own button, on its interface.
    sysfs.AddInput(sysfs.Usb("1-1") / "1-1:1.0", "input7", "event12", kCameraKeyBitmap);
    // Another input device of the same USB device without the key (a HID interface).
    sysfs.AddInput(sysfs.Usb("1-1") / "1-1:1.2", "input8", "event13", "7 0");
    // Another camera's button on another USB device.
    sysfs.AddInput(sysfs.Usb("1-2") / "1-2:1.0", "input9", "event14", kCameraKeyBitmap);

    EXPECT_EQ(FindStillKeyNodes(sysfs.Root(), "/dev", "/dev/video0"),
              std::vector<std::string>{"/dev/input/event12"});
    // Not on USB, unknown, or not a V4L2 node at all: nothing, silently.
    EXPECT_TRUE(FindStillKeyNodes(sysfs.Root(), "/dev", "/dev/video1").empty());
    EXPECT_TRUE(FindStillKeyNodes(sysfs.Root(), "/dev", "/dev/video7").empty());
    EXPECT_TRUE(FindStillKeyNodes(sysfs.Root(), "/dev", "virtual:0").empty());
    EXPECT_TRUE(FindStillKeyNodes("/nonexistent", "/dev", "/dev/video0").empty());
}

TEST(StillKey, KeyBitmap) {
    struct Case {
        const char* bitmap;
        unsigned key;
        bool set;
    };
    const Case cases[] = {
        {kCameraKeyBitmap, KEY_CAMERA, true},
        {"fffff 0 0 0", KEY_CAMERA, false},  // bits 0 to 19 of that word only
        {"100000 0 0", KEY_CAMERA, false},   // too few words
        {"0", KEY_CAMERA, false},
        {"", KEY_CAMERA, false},
        {"1 0 0 0 0", KEY_CAMERA, false},
        {"2", 1, true},
        {"8000000000000000", 63, true},
        {"zz 0 0 0", KEY_CAMERA, false},
        {"10000000000000000000 0 0 0", KEY_CAMERA, false},  // more digits than a word holds
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyBitmapHas(c.bitmap, c.key), c.set) << "'" << c.bitmap << "' " << c.key;
    }
}

input_event Event(unsigned short type, unsigned short code, int value) {
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

// Only a key-down of KEY_CAMERA counts: not its repeats or release, not other
// keys; records split across reads are put together.
TEST(StillKey, DecoderCountsCameraKeyPresses) {
    const input_event events[] = {
        Event(EV_KEY, KEY_CAMERA, 1), Event(EV_SYN, SYN_REPORT, 0), Event(EV_KEY, KEY_CAMERA, 2),
        Event(EV_KEY, KEY_CAMERA, 0), Event(EV_KEY, KEY_ENTER, 1),  Event(EV_MSC, MSC_SCAN, 1),
        Event(EV_KEY, KEY_CAMERA, 1),
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(events);
    for (std::size_t chunk : {sizeof events, sizeof(input_event), std::size_t{5}, std::size_t{1}}) {
        SCOPED_TRACE(chunk);
        StillKeyDecoder decoder;
        int presses = 0;
        for (std::size_t at = 0; at < sizeof events; at += chunk) {
            presses += decoder.Feed(bytes + at, std::min(chunk, sizeof events - at));
        }
        EXPECT_EQ(presses, 2);
    }
}

}  // namespace

/*
 * Finds the event nodes of a UVC camera's still button and counts its presses. FindStillKeyNodes
 * resolves the V4L2 node's sysfs device to the USB interface and takes its parent, the USB device.
 * It keeps each event node whose canonical sysfs path lies under that device and whose key bitmap
 * has KEY_CAMERA. StillKeyDecoder buffers raw bytes, counts key-down records in whole input_event
 * structs and keeps any tail for the next call.
 */
#include "camera/StillKey.h"

#include <linux/input.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// In an input_event a value of 1 is a press; 0 (release) and 2 (repeat) are not counted.
constexpr int kKeyDown = 1;

// A file that cannot be read gives an empty line, which KeyBitmapHas reads as no key set.
std::string ReadLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Whether `path` lies inside the folder `folder` (both canonical).
bool IsInside(const fs::path& path, const fs::path& folder) {
    const std::string p = path.string();
    // The trailing slash keeps "/usb1/1-10/..." from counting as inside "/usb1/1-1".
    const std::string f = folder.string() + "/";
    return p.compare(0, f.size(), f) == 0;
}

}  // namespace

bool KeyBitmapHas(const std::string& bitmap, unsigned key) {
    std::istringstream in(bitmap);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    constexpr unsigned kBits = sizeof(unsigned long) * 8;
    // The words run most significant first, so with 64-bit longs key 70 is bit 6 of the second
    // word from the end.
    const std::size_t index = key / kBits;  // counted from the last word
    if (index >= words.size()) {
        return false;
    }
    const std::string& word = words[words.size() - 1 - index];
    // Words longer than a long's hex digits, or with other characters, are refused so stoul
    // neither throws nor overflows.
    if (word.size() > kBits / 4 ||
        word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    const unsigned long value = std::stoul(word, nullptr, 16);
    return ((value >> (key % kBits)) & 1UL) != 0;
}

std::vector<std::string> FindStillKeyNodes(const std::string& sysRoot, const std::string& devRoot,
                                           const std::string& videoPath) {
    const std::string node = fs::path(videoPath).filename().string();
    // Only names starting with "video" are looked up.
    if (node.rfind("video", 0) != 0) {
        return {};
    }
    std::error_code error;
    // The V4L2 node's device is the camera's USB interface; its parent is the USB device.
    const fs::path interface =
        fs::canonical(fs::path(sysRoot) / "class" / "video4linux" / node / "device", error);
    // USB interface directories carry a ':' (as in "1-1:1.0"); without one the node is not on a
    // USB interface.
    if (error || interface.filename().string().find(':') == std::string::npos) {
        return {};
    }
    const fs::path usbDevice = interface.parent_path();
    std::vector<std::string> nodes;
    for (const auto& entry : fs::directory_iterator(fs::path(sysRoot) / "class" / "input", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("event", 0) != 0) {
            continue;
        }
        std::error_code ignored;
        // The class entries are symlinks; canonical gives the device's real place in the tree for
        // IsInside.
        const fs::path real = fs::canonical(entry.path(), ignored);
        if (ignored || !IsInside(real, usbDevice) ||
            !KeyBitmapHas(ReadLine(entry.path() / "device" / "capabilities" / "key"), KEY_CAMERA)) {
            continue;
        }
        nodes.push_back(devRoot + "/input/" + name);
    }
    // Plain string order, so "event10" sorts before "event2".
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

int StillKeyDecoder::Feed(const unsigned char* bytes, std::size_t count) {
    partial_.insert(partial_.end(), bytes, bytes + count);
    int presses = 0;
    std::size_t used = 0;
    // Only whole records are read: where a record is 24 bytes, 50 bytes give two records and leave
    // 2 bytes in partial_.
    for (; partial_.size() - used >= sizeof(input_event); used += sizeof(input_event)) {
        input_event event;
        std::memcpy(&event, partial_.data() + used, sizeof event);
        if (event.type == EV_KEY && event.code == KEY_CAMERA && event.value == kKeyDown) {
            ++presses;
        }
    }
    // Only consumed bytes are dropped, so a split record's start waits for the next Feed.
    partial_.erase(partial_.begin(), partial_.begin() + static_cast<std::ptrdiff_t>(used));
    return presses;
}

#pragma once
// The UVC still-image button. The kernel reports it as the key KEY_CAMERA of an
// input device that sits on the camera's USB device; these helpers find that
// device's event node through sysfs and pick the presses out of its events.
// The roots are parameters so tests can use small fake trees.

#include <cstddef>
#include <string>
#include <vector>

// The event nodes (devRoot + "/input/eventN") of the input devices on the same
// USB device as the V4L2 node `videoPath` ("/dev/videoN") that can report
// KEY_CAMERA, in name order. Empty for a node that is not on USB.
std::vector<std::string> FindStillKeyNodes(const std::string& sysRoot, const std::string& devRoot,
                                           const std::string& videoPath);

// Whether a sysfs key capability bitmap ("capabilities/key": hexadecimal words
// of the platform's long, most significant first) has `key` set.
bool KeyBitmapHas(const std::string& bitmap, unsigned key);

// Reads struct input_event records from a byte stream that may split them.
class StillKeyDecoder {
  public:
    // Takes the bytes read; returns how many presses of KEY_CAMERA (key down,
    // not the repeats or the release) they completed.
    int Feed(const unsigned char* bytes, std::size_t count);

  private:
    std::vector<unsigned char> partial_;
};

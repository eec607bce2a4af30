#pragma once
// Finding V4L2 capture nodes and their USB identity through the file system,
// with the /dev and /sys roots given so tests can use small fake trees.

#include <string>
#include <vector>

// Names "videoN" found in devDir, ordered by N (video2 before video10).
std::vector<std::string> ListVideoNodes(const std::string& devDir);

// "PPPPVVVV" (USB product then vendor id, upper-case hex) of the USB device
// above the node in sysRoot/class/video4linux/<node>; empty when the node is
// not on USB or the ids cannot be read.
std::string ReadUsbVidPid(const std::string& sysRoot, const std::string& node);

// What identifies the camera behind a node across replugs, whatever its number.
struct NodeIdentity {
    std::string vidPid;  // as ReadUsbVidPid
    std::string serial;  // the USB device's serial number; empty when it has none
    std::string port;    // the USB device's port path ("1-2.3"); for a node not on
                         // USB the name of its bus device ("vivid.0")
};
NodeIdentity ReadNodeIdentity(const std::string& sysRoot, const std::string& node);

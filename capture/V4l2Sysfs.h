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

#pragma once
// The free space a recording leaves on its disk. A recording stops before the
// free space falls under a margin, so the disk never fills: the system, other
// programs and the next picture still find room, and the file is finished
// whole instead of being cut by a failed write.

#include <cstdint>
#include <string>

// The margin on a file system of `fileSystemBytes`: the smaller of 1 GiB and 2 %.
std::uint64_t RecordingDiskMargin(std::uint64_t fileSystemBytes);

// Whether the file system holding `path` (a file or folder that exists) has
// more than the margin plus `extraBytes` free for this user. True when it
// cannot be asked: the write itself then tells what is wrong.
bool RecordingRoomLeft(const std::string& path, std::uint64_t extraBytes = 0);

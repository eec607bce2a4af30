/*
 * Computes the free-space margin and checks a file system against it with statvfs.
 */
#include "record/DiskRoom.h"

#include <sys/statvfs.h>

#include <algorithm>

std::uint64_t RecordingDiskMargin(std::uint64_t fileSystemBytes) {
    constexpr std::uint64_t kMost = std::uint64_t{1} << 30;
    // A 10 GiB file system gets 2 %, about 205 MiB. From 50 GiB up, the 1 GiB cap applies.
    return std::min(kMost, fileSystemBytes / 50);
}

bool RecordingRoomLeft(const std::string& path, std::uint64_t extraBytes) {
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) != 0) {
        return true;
    }
    const std::uint64_t size = std::uint64_t{fs.f_blocks} * fs.f_frsize;
    const std::uint64_t available = std::uint64_t{fs.f_bavail} * fs.f_frsize;
    return available > RecordingDiskMargin(size) + extraBytes;
}

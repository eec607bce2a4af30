#pragma once
// A full disk for a test: a small tmpfs mounted over an existing folder, all but
// `freeBytes` of it taken by a filler file. Mounting needs root (or the
// capability to mount); without it Mounted() is false and the test skips. The
// mount is taken away again when the guard goes.

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

class SmallTmpfs {
  public:
    SmallTmpfs(const std::filesystem::path& folder, long sizeBytes, long freeBytes)
        : folder_(folder) {
        const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0777";
        mounted_ =
            mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (!mounted_) {
            return;
        }
        struct statvfs fs {};
        statvfs(folder.c_str(), &fs);
        const long available = static_cast<long>(fs.f_bavail * fs.f_frsize);
        std::ofstream filler(folder / ".filler", std::ios::binary);
        filler << std::string(static_cast<size_t>(std::max(0L, available - freeBytes)), 'f');
    }
    ~SmallTmpfs() {
        if (mounted_) {
            umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return mounted_; }

  private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

#pragma once
// A file that cannot be deleted for a test's life, whoever runs the test:
// immutable when the test runs as root (root ignores permissions; needs a file
// system with the immutable flag, such as ext4), else inside a folder without
// write permission.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

class Undeletable {
  public:
    explicit Undeletable(const std::filesystem::path& file) : file_(file) {
        if (geteuid() == 0) {
            immutable_ = SetImmutable(true);
        } else {
            readOnlyFolder_ = chmod(file_.parent_path().c_str(), 0555) == 0;
        }
    }
    ~Undeletable() {
        if (immutable_) {
            SetImmutable(false);
        }
        if (readOnlyFolder_) {
            chmod(file_.parent_path().c_str(), 0755);
        }
    }
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;

    // False when neither way works here: the caller skips its test, saying so.
    bool Works() const { return immutable_ || readOnlyFolder_; }

  private:
    bool SetImmutable(bool on) const {
        const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    std::filesystem::path file_;
    bool immutable_ = false;
    bool readOnlyFolder_ = false;
};

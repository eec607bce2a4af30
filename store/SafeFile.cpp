#include "store/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {

// Gives the temporary file the final name only if no file of that name exists.
// A rename that refuses to replace works on every local file system, FAT and
// exFAT memory sticks included; where the flag is unknown (some network file
// systems) a hard link does the same, since link() never replaces either.
bool PlaceWithoutReplacing(const std::string& temp, const std::string& path) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    if (link(temp.c_str(), path.c_str()) != 0) {
        return false;
    }
    unlink(temp.c_str());
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Creates a new file "<stem>.<pid>-<n>" for writing (a name left over from an
// earlier crash is skipped). Its mode is 0666 less the user's umask, as for any
// file the program makes, so pictures are no more readable by others than the
// user allows.
int CreateTemporary(const std::string& stem, std::string& path) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = stem + "." + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

std::string ParentFolder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool replaceExisting) {
    const auto slash = path.rfind('/');
    const std::string folder = ParentFolder(path);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        return false;
    }

    std::string temp;
    const int fd = CreateTemporary(folder + "/." + name, temp);
    if (fd < 0) {
        return false;
    }
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    bool placed = false;
    if (written && closed) {
        placed = replaceExisting ? rename(temp.c_str(), path.c_str()) == 0
                                 : PlaceWithoutReplacing(temp, path);
    }
    if (!placed) {
        unlink(temp.c_str());
    }
    if (placed) {
        SyncFolder(folder);
    }
    return placed;
}

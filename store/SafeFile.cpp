#include "store/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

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

// The file a replacing write goes to: `path` itself, or the file a symbolic
// link there names, so that the link stays. `mode` gets the permissions of the
// file being replaced, or 0 when there is none yet. Empty, with errno set, when
// the file may not be replaced.
std::string ReplaceTarget(const std::string& path, mode_t& mode) {
    mode = 0;
    std::string target = path;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            return {};
        }
        target = resolved;
    }
    if (stat(target.c_str(), &st) != 0) {
        return errno == ENOENT ? target : std::string();
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return {};
    }
    // Root may write anything: a file without any write bit counts as read-only too.
    if ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) {
        errno = EACCES;
        return {};
    }
    mode = st.st_mode & 07777;
    return target;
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

namespace {

// Writes `bytes` to a new temporary file beside `target`, then gives it the
// name: over an old file when `replace`, else only when the name is free.
bool WriteThenPlace(const std::string& target, std::string_view bytes, mode_t mode, bool replace) {
    const auto slash = target.rfind('/');
    const std::string folder = ParentFolder(target);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) {
        if (!target.empty()) {
            errno = EINVAL;
        }
        return false;
    }

    std::string temp;
    const int fd = CreateTemporary(folder + "/." + name, temp);
    if (fd < 0) {
        return false;
    }
    bool done = WriteAll(fd, bytes) && (mode == 0 || fchmod(fd, mode) == 0) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done) {
        done = replace ? rename(temp.c_str(), target.c_str()) == 0
                       : PlaceWithoutReplacing(temp, target);
        error = errno;
    }
    if (!done) {
        unlink(temp.c_str());
        errno = error;
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool replaceExisting) {
    mode_t mode = 0;
    const std::string target = replaceExisting ? ReplaceTarget(path, mode) : path;
    return WriteThenPlace(target, bytes, mode, replaceExisting);
}

bool ReplaceEntryAtomically(const std::string& path, std::string_view bytes) {
    return WriteThenPlace(path, bytes, 0, true);
}

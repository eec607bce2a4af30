/*
 * Writes a file so that readers see either the old content or the complete new one. The bytes go
 * to a hidden temporary file in the target's folder, which is written in full, made readable and
 * synced. That file is then renamed over the target, or hard-linked to the target's name when an
 * existing file must not be replaced. The folder is synced last so the new name reaches disk too.
 */
#include "camera/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Loops because write may take only part of the bytes; an interrupted call is retried, and any
// other error returns false.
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

}  // namespace

// "a/b" gives "a", "/x" gives "/" and a bare name gives ".", so the result can always be opened as
// a folder.
std::string ParentFolder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder that cannot be opened is skipped silently, and a failed fsync is ignored.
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
    // A path ending in '/' names no file.
    if (name.empty()) {
        return false;
    }

    // The temporary file stays in the target's folder, so rename and link never cross filesystems;
    // for "/d/f" the pattern is "/d/.f.XXXXXX", and mkostemp replaces the X's.
    std::string pattern = folder + "/." + name + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Short-circuits: a failed write skips chmod and fsync. mkostemp creates the file with mode
    // 0600, so fchmod is needed to make it readable by others.
    const bool written = WriteAll(fd, bytes) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    bool placed = false;
    if (written && closed) {
        if (replaceExisting) {
            placed = rename(temp.data(), path.c_str()) == 0;
        } else {
            // link() fails with EEXIST instead of replacing a file of that name.
            placed = link(temp.data(), path.c_str()) == 0;
        }
    }
    // After a link the temporary name is a second name for the placed file and is removed; after a
    // failure it is the only trace left.
    if (!placed || !replaceExisting) {
        unlink(temp.data());
    }
    if (placed) {
        SyncFolder(folder);
    }
    return placed;
}

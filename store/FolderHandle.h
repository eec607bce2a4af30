#pragma once
// Folder handles for the store's walks through the data folder: closed when
// they go out of scope, and opened without following a link in a folder's place.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

// Opens `name` inside the folder `parent` (AT_FDCWD for a path) as a folder,
// never through a link; null when it is not a real folder or cannot be opened.
inline Dir OpenFolderNoFollow(int parent, const char* name) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
    }
    return Dir(dir);
}

// "." or "..", which a walk skips.
inline bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

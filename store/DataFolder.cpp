/*
 * Chooses and prepares the program's data folder and clears temporary files left by interrupted
 * writers. ChooseDataFolder only inspects paths. PrepareDataFolder creates the folder and its
 * media root. RemoveStrayTemporaries opens each folder without following links and deletes the
 * regular files whose names pass IsStrayTemporaryName.
 */
#include "store/DataFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "store/FolderHandle.h"

namespace {

constexpr char kMediaRoot[] = "patientdata";

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Makes every missing folder of `path`, new ones for the user alone.
bool MakeFolders(const std::string& path) {
    // The scan starts at index 1 so an absolute path's leading slash never yields an empty first
    // part: "/a/b" makes "/a", then "/a/b". An existing part is accepted, so the check below
    // catches a last part that exists as something other than a folder.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    if (!IsFolder(path)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// Removes the stray temporary files directly inside `dir`; with `patients`,
// also those of every real folder inside it.
int RemoveIn(DIR* dir, bool patients) {
    const int fd = dirfd(dir);
    std::vector<std::string> strays;
    std::vector<std::string> folders;
    // Names are collected first and removed after the read loop, so the folder is not changed
    // while readdir walks it.
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW stats a link itself, so a link counts as neither a regular file nor
        // a folder and is skipped.
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISREG(st.st_mode) && IsStrayTemporaryName(name)) {
            strays.push_back(name);
        } else if (patients && S_ISDIR(st.st_mode)) {
            folders.push_back(name);
        }
    }
    int removed = 0;
    for (const std::string& name : strays) {
        if (unlinkat(fd, name.c_str(), 0) == 0) {
            ++removed;
        }
    }
    for (const std::string& name : folders) {
        if (const Dir folder = OpenFolderNoFollow(fd, name.c_str())) {
            // Inside a patient folder only its own strays go; the walk never goes deeper than one
            // level.
            removed += RemoveIn(folder.get(), false);
        }
    }
    return removed;
}

}  // namespace

std::string ChooseDataFolder(const std::string& appFolder, const char* xdgDataHome,
                             const char* home) {
    // The portable layout wins whenever appFolder/patientdata is a folder, even if XDG_DATA_HOME
    // is set.
    if (IsFolder(appFolder + "/" + kMediaRoot)) {
        return appFolder;
    }
    if (IsAbsolute(xdgDataHome)) {
        return std::string(xdgDataHome) + "/ORVEX";
    }
    if (IsAbsolute(home)) {
        return std::string(home) + "/.local/share/ORVEX";
    }
    return {};
}

bool PrepareDataFolder(const std::string& folder) {
    if (folder.empty() || folder[0] != '/') {
        errno = EINVAL;
        return false;
    }
    if (!MakeFolders(folder)) {
        return false;
    }
    const std::string root = folder + "/" + kMediaRoot;
    // The media root gets mode 0755, unlike the 0700 that MakeFolders uses for the folders it
    // makes.
    if (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) {
        return false;
    }
    if (!IsFolder(root)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool IsStrayTemporaryName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // A name needs a leading dot and a last dot at index 2 or later. ".a.mp4.123-4" gives the
    // suffix "123-4", which is digits, a dash and digits, and passes. ".a.mp4" fails because "mp4"
    // has no dash.
    if (name.size() < 2 || name[0] != '.' || dot == std::string::npos || dot < 2) {
        return false;
    }
    const std::string suffix = name.substr(dot + 1);
    const std::size_t dash = suffix.find('-');
    return dash != std::string::npos && AllDigits(suffix.substr(0, dash)) &&
           AllDigits(suffix.substr(dash + 1));
}

int RemoveStrayTemporaries(const std::string& dataFolder) {
    int removed = 0;
    if (const Dir data = OpenFolderNoFollow(AT_FDCWD, dataFolder.c_str())) {
        removed += RemoveIn(data.get(), false);
        // Only patientdata descends into its patient folders; pacsqueue is cleared at its own
        // level alone.
        for (const char* inner : {kMediaRoot, "pacsqueue"}) {
            if (const Dir folder = OpenFolderNoFollow(dirfd(data.get()), inner)) {
                removed += RemoveIn(folder.get(), std::strcmp(inner, kMediaRoot) == 0);
            }
        }
    }
    return removed;
}

/*
 * Keeps the program folder and the data folder as process-wide strings behind one mutex, and
 * builds media-root paths from them. GetAppFolder fills the program folder on first use from
 * /proc/self/exe, and GetDataFolder falls back to it while no data folder is set. SetAppFolder
 * clears the data folder, so it must come before SetDataFolder when both are called. The file also
 * checks patient names, builds names for new and marked media files, gives user wording for save
 * errors and creates patient folders.
 */
#include "store/MediaPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <mutex>

#include "store/Utf8.h"

namespace {

std::mutex g_folderLock;  // guards g_appFolder and g_dataFolder
std::string g_appFolder;
std::string g_dataFolder;  // empty: the program folder

std::string WithoutTrailingSlash(std::string folder) {
    // A lone "/" is kept as the root, while "/data//" becomes "/data".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string ExecutableFolder() {
    std::array<char, 4096> buffer{};
    // readlink writes no terminating NUL, so the length it returns bounds the string.
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) {
        return ".";
    }
    std::string path(buffer.data(), static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    // "/opt/app/viewer" gives "/opt/app"; a path without '/' gives the working folder ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Control characters (C0, DEL, C1), the line and paragraph separators, and
// the Unicode format characters (category Cf), which are invisible or reorder
// the text around them: U+202E shows "Anna" + U+202E + "xet" as "Annatex".
bool IsControlOrFormat(char32_t c) {
    static constexpr struct {
        char32_t first, last;
    } kRanges[] = {
        {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
        {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
        {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
        {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    };
    for (const auto& range : kRanges) {
        if (c >= range.first && c <= range.last) {
            return true;
        }
    }
    return false;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat counts a dangling link as present, so a name held by a link is not reused.
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string GetAppFolder() {
    // The lock makes concurrent first calls fill the program folder only once.
    std::lock_guard lock(g_folderLock);
    if (g_appFolder.empty()) {
        g_appFolder = ExecutableFolder();
    }
    return g_appFolder;
}

void SetAppFolder(const std::string& folder) {
    std::lock_guard lock(g_folderLock);
    g_appFolder = WithoutTrailingSlash(folder);
    g_dataFolder.clear();
}

std::string GetDataFolder() {
    {
        std::lock_guard lock(g_folderLock);
        if (!g_dataFolder.empty()) {
            return g_dataFolder;
        }
    }
    return GetAppFolder();
}

void SetDataFolder(const std::string& folder) {
    std::lock_guard lock(g_folderLock);
    g_dataFolder = WithoutTrailingSlash(folder);
}

std::string GetPatientDataFolder() {
    return GetDataFolder() + "/patientdata";
}

bool IsValidPatientName(std::string_view name) {
    return PatientNameProblem(name) == nullptr;
}

const char* PatientNameProblem(std::string_view name) {
    if (name.empty()) {
        return "no patient is chosen";
    }
    if (name.size() > kMaxPatientNameBytes) {
        return "the patient name is too long";
    }
    constexpr const char* kNotAFolderName = "the patient name cannot be a folder name";
    // The settings file trims what surrounds a value, so such a name would
    // come back as another one at the next start.
    if (name == "." || name == ".." || name.front() == ' ' || name.back() == ' ') {
        return kNotAFolderName;
    }
    for (std::size_t at = 0; at < name.size();) {
        // The name is checked one decoded character at a time, and a character that is not '/' and
        // not in the table passes.
        const Utf8Char c = DecodeUtf8(name, at);
        if (c.code == '/' || IsControlOrFormat(c.code)) {
            return kNotAFolderName;
        }
        at += c.length;
    }
    return nullptr;
}

std::string SaveFailureReason(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "disk full";
        case EFBIG:
            return "the file size limit is reached";
        case EACCES:
        case EPERM:
        case EROFS:
            return "the patient folder cannot be written";
        case ENOENT:
        case ENOTDIR:
            return "the patient folder is missing";
        case ENAMETOOLONG:
            return "the file name is too long";
        case EEXIST:
            return "a file of that name exists";
        case EIO:
            return "the disk reported an error";
        case ENOMEM:
            return "out of memory";
        default:
            return "the file cannot be written";
    }
}

std::string PatientFolder(std::string_view name) {
    if (!IsValidPatientName(name)) {
        return {};
    }
    // A refused name gives an empty path, which callers test for before using it.
    return GetPatientDataFolder() + "/" + std::string(name);
}

std::string MakeMediaFileName(bool picture, std::string_view patient, std::time_t now) {
    const std::string folder = PatientFolder(patient);
    if (folder.empty()) {
        return {};
    }
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y%m%d%H%M%S", &local);

    // At a local time of 2019-04-19 08:30:05 the stem ends in "VX20190419083005", giving
    // "VX20190419083005.jpg", then "VX20190419083005_1.jpg" when that name is taken.
    const std::string stem = folder + "/VX" + stamp.data();
    const char* extension = picture ? ".jpg" : ".mp4";
    std::string path = stem + extension;
    // Two pictures in one second must not replace each other.
    for (int counter = 1; Exists(path) && counter < 100000; ++counter) {
        path = stem + "_" + std::to_string(counter) + extension;
    }
    return path;
}

std::string MarkedCopyName(const std::string& original, int n) {
    const std::size_t slash = original.rfind('/');
    std::size_t dot = original.rfind('.');
    // A dot before the last '/' belongs to a folder name, so the mark goes at the end: "/a.b/pic"
    // gives "/a.b/pic_m". For "/p/x.jpg" with n = 2 the result is "/p/x_m2.jpg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        dot = original.size();
    }
    const std::string mark = n <= 1 ? "_m" : "_m" + std::to_string(n);
    return original.substr(0, dot) + mark + original.substr(dot);
}

bool EnsurePatientFolder(const std::string& folder) {
    struct stat st {};
    // stat follows links, so a link to a folder counts as existing. An existing folder and a
    // failed mkdir both give false, so callers must check for the folder themselves.
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return false;
    }
    return mkdir(folder.c_str(), 0755) == 0;
}

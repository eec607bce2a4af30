#include "store/MediaPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <mutex>

namespace {

std::mutex g_folderLock;  // guards g_appFolder
std::string g_appFolder;

std::string ExecutableFolder() {
    std::array<char, 4096> buffer{};
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) {
        return ".";
    }
    std::string path(buffer.data(), static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string GetAppFolder() {
    std::lock_guard lock(g_folderLock);
    if (g_appFolder.empty()) {
        g_appFolder = ExecutableFolder();
    }
    return g_appFolder;
}

void SetAppFolder(const std::string& folder) {
    std::lock_guard lock(g_folderLock);
    g_appFolder = folder;
    while (g_appFolder.size() > 1 && g_appFolder.back() == '/') {
        g_appFolder.pop_back();
    }
}

std::string GetPatientDataFolder() {
    return GetAppFolder() + "/patientdata";
}

bool IsValidPatientName(std::string_view name) {
    return PatientNameProblem(name) == nullptr;
}

const char* PatientNameProblem(std::string_view name) {
    if (name.empty()) {
        return "no patient is chosen";
    }
    if (name.size() > NAME_MAX) {
        return "the patient name is too long";
    }
    const bool unsafe =
        name == "." || name == ".." || std::any_of(name.begin(), name.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return c == '/' || u < 0x20 || u == 0x7f;
        });
    return unsafe ? "the patient name cannot be a folder name" : nullptr;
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

    const std::string stem = folder + "/VX" + stamp.data();
    const char* extension = picture ? ".jpg" : ".mp4";
    std::string path = stem + extension;
    // Two pictures in one second must not replace each other.
    for (int counter = 1; Exists(path) && counter < 100000; ++counter) {
        path = stem + "_" + std::to_string(counter) + extension;
    }
    return path;
}

bool EnsurePatientFolder(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return false;
    }
    return mkdir(folder.c_str(), 0755) == 0;
}

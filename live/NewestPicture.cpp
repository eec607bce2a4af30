/*
 * Scans one folder, not its subfolders, for picture files by extension and returns the one written
 * last. Entries whose type or write time cannot be read are skipped, and the scan goes on past
 * them.
 */
#include "live/NewestPicture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Only the last four characters count, compared in upper case, so "a.Jpg" matches but a ".jpeg"
// name never does.
bool IsPictureName(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext == ".BMP" || ext == ".JPG" || ext == ".PNG";
}

}  // namespace

std::string FindNewestPicture(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return {};
    }
    int count = 0;
    fs::path newest;
    fs::file_time_type newestTime;
    // A failed step ends the iteration (the iterator becomes the end) with the error set.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        if (!entry.is_regular_file(error) || !IsPictureName(entry.path().filename().string())) {
            continue;
        }
        const fs::file_time_type written = entry.last_write_time(error);
        if (error) {
            continue;
        }
        // Strictly newer wins, so of two files with equal times the one the directory listed first
        // stays.
        if (count == 0 || written > newestTime) {
            newest = entry.path();
            newestTime = written;
        }
        ++count;
    }
    if (error) {
        return {};
    }
    // The count covers every readable picture, so a lone picture still gives an empty result.
    return count >= 2 ? newest.string() : std::string();
}

/*
 * Lists the pictures and recordings of one patient folder, or of every patient folder under a root
 * within a span of date keys, and answers questions about single files on disk. ForEachEntry reads
 * a folder and looks up each entry without following links. CollectMedia keeps the regular files
 * whose kind is known and that a predicate accepts, with time and size already filled. Both
 * listings then sort by nanosecond time, newest first. The remaining functions stand alone: the
 * time and date texts, the errno wording, refreshing, comparing and deleting a file.
 */
#include "store/MediaListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "store/FolderHandle.h"

namespace {

std::int64_t Nanoseconds(const timespec& t) {
    // Whole seconds are scaled and the fraction added, for example 2 s and 5 ns give 2000000005,
    // so files written within one second still sort apart.
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void FillFromStat(MediaFile& file, const struct stat& st) {
    file.time = st.st_mtim.tv_sec;
    file.timeNs = Nanoseconds(st.st_mtim);
    file.size = st.st_size;
}

// Calls visit(name, stat) for every entry of `folder` but "." and "..",
// looked up without following links. Returns the errno of opening the folder,
// 0 when it was read.
template <typename Visit>
int ForEachEntry(const std::string& folder, Visit visit) {
    const Dir dir(opendir(folder.c_str()));
    if (!dir) {
        return errno;
    }
    // Looking up each name relative to the open folder's descriptor avoids building a path for
    // every entry.
    const int fd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        struct stat st {};
        // An entry removed between readdir and fstatat, or one that cannot be looked up, is
        // skipped without a trace. An error while reading also ends the loop, and 0 is still
        // returned.
        if (IsDotOrDotDot(entry->d_name) ||
            fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        visit(entry->d_name, st);
    }
    return 0;
}

// Appends the pictures and recordings of `folder` that `wanted` accepts.
template <typename Wanted>
int CollectMedia(const std::string& folder, std::vector<MediaFile>& out, Wanted wanted) {
    return ForEachEntry(folder, [&](const char* name, const struct stat& st) {
        // The lookup did not follow links, so a link to a picture is seen as a link here and left
        // out.
        if (!S_ISREG(st.st_mode)) {
            return;
        }
        MediaFile file;
        file.path = folder + "/" + name;
        file.kind = MediaKindOf(file.path);
        // Time and size are filled before the predicate runs, because the date filter of
        // ListMediaByDate reads file.time.
        FillFromStat(file, st);
        if (file.kind != MediaKind::None && wanted(file)) {
            out.push_back(std::move(file));
        }
    });
}

void SortNewestFirst(std::vector<MediaFile>& files) {
    std::sort(files.begin(), files.end(), [](const MediaFile& a, const MediaFile& b) {
        // Equal times fall back to ascending path bytes, so two readings of the same folder give
        // the same order.
        return a.timeNs != b.timeNs ? a.timeNs > b.timeNs : a.path < b.path;
    });
}

}  // namespace

MediaKind MediaKindOf(std::string_view path) {
    if (path.size() < 4) {
        return MediaKind::None;
    }
    // A path shorter than four characters is never media. "x.mp4" yields ".MP4", and a bare ".png"
    // counts as a picture.
    std::string type(path.substr(path.size() - 4));
    for (char& c : type) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (type == ".BMP" || type == ".JPG" || type == ".PNG") {
        return MediaKind::Picture;
    }
    if (type == "MPEG" || type == ".MP4") {
        return MediaKind::Video;
    }
    return MediaKind::None;
}

std::string MediaTimeText(std::time_t time) {
    std::tm local{};
    std::array<char, 64> text{};
    // strftime returns 0 when the text does not fit in 64 bytes. That case, like a time
    // localtime_r cannot convert, gives an empty text.
    if (localtime_r(&time, &local) == nullptr ||
        std::strftime(text.data(), text.size(), "%Y/%m/%d %H:%M:%S", &local) == 0) {
        return {};
    }
    return text.data();
}

int MediaDateKey(std::time_t time) {
    std::tm local{};
    // A file time outside the years 0 to 9999 (set by hand or by a broken
    // clock) has no key: the key of its year might not fit.
    if (localtime_r(&time, &local) == nullptr || local.tm_year < -1900 ||
        local.tm_year + 1900 > 9999) {
        return 0;
    }
    // For 19 April 2019, tm_year is 119, tm_mon 3 and tm_mday 19, so the key is 2019 * 10000 + 4 *
    // 100 + 19 = 20190419. The largest key, 99991231, fits an int.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::vector<MediaFile> ListFolderMedia(const std::string& folder, int* error) {
    std::vector<MediaFile> files;
    // The error is stored even when the folder could not be opened; the list is then empty.
    const int failure = CollectMedia(folder, files, [](const MediaFile&) { return true; });
    if (error != nullptr) {
        *error = failure;
    }
    SortNewestFirst(files);
    return files;
}

std::vector<MediaFile> ListMediaByDate(const std::string& root, int lowerKey, int upperKey,
                                       int* error) {
    std::vector<MediaFile> files;
    const int failure = ForEachEntry(root, [&](const char* name, const struct stat& st) {
        const std::string folder = root + "/" + name;
        // A link to a folder is a patient as the patient list shows it; its
        // files are listed through the link like any other patient's.
        struct stat target {};
        // Root entries were looked up without following links, so a link has to be followed here
        // with stat to tell whether it leads to a folder.
        if (!S_ISDIR(st.st_mode) && !(S_ISLNK(st.st_mode) && stat(folder.c_str(), &target) == 0 &&
                                      S_ISDIR(target.st_mode))) {
            return;
        }
        // A patient folder that cannot be read adds nothing, and its errno is dropped. The span is
        // half-open, so a file whose key is 0 is listed only when lowerKey is 0 or less.
        CollectMedia(folder, files, [&](const MediaFile& file) {
            const int key = MediaDateKey(file.time);
            return lowerKey <= key && key < upperKey;
        });
    });
    if (error != nullptr) {
        *error = failure;
    }
    SortNewestFirst(files);
    return files;
}

std::string UnreadableReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENOENT:
        case ENOTDIR:
            return "it is no longer there";
        case EIO:
            return "the disk reported an error";
        default:
            return std::strerror(error);
    }
}

bool IsGone(const std::string& path) {
    struct stat st {};
    // errno is read only after lstat failed. Another failure, such as EACCES, leaves open whether
    // something is there, so it reports false.
    return lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool RefreshMediaFile(MediaFile& file) {
    struct stat st {};
    // lstat does not follow links, so a link now standing at the path makes this false and leaves
    // the file unchanged.
    if (lstat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    FillFromStat(file, st);
    return true;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    // stat follows links, so a link and its target compare as the same file.
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) {
        return a == b;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool DeleteMediaFile(const std::string& path) {
    // An already missing file counts as deleted. unlink does not remove a folder, so a folder
    // gives false.
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

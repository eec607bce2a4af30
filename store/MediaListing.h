#pragma once
// The stored media as the browser lists them: which files count as pictures or
// recordings, their time and date texts, one patient's folder or every
// patient's files within a span of days, and deleting one file. Paths are kept
// as the file system's bytes. No Qt here.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

enum class MediaKind { None, Picture, Video };

// By the last four characters of the path, upper-cased: ".BMP", ".JPG" and
// ".PNG" are pictures, "MPEG" and ".MP4" recordings, anything else is not
// listed (so "z.jpeg" is not, "w.mpeg" is a recording).
MediaKind MediaKindOf(std::string_view path);

// The local time as "%Y/%m/%d %H:%M:%S".
std::string MediaTimeText(std::time_t time);

// Year x 10000 + month x 100 + day of the local time (20190419); 0 for a time
// that cannot be converted or lies outside the years 0 to 9999.
int MediaDateKey(std::time_t time);

struct MediaFile {
    std::string path;
    std::time_t time = 0;     // last write, seconds
    std::int64_t timeNs = 0;  // last write, nanoseconds (orders files of one second)
    std::int64_t size = 0;    // bytes
    MediaKind kind = MediaKind::None;
};

// The pictures and recordings directly inside `folder`: regular files only (a
// link, a folder or a device is skipped), newest first, files of the same
// moment by path. A missing or unreadable folder lists nothing, and `error`
// (when given) receives why (an errno; 0 when the folder was read).
std::vector<MediaFile> ListFolderMedia(const std::string& folder, int* error = nullptr);

// The pictures and recordings of every patient folder (a folder, or a link to
// one, directly inside `root`, as the patient list takes them) whose date key
// d satisfies lower <= d < upper, in the same order as ListFolderMedia; `error`
// as there, for `root`.
std::vector<MediaFile> ListMediaByDate(const std::string& root, int lowerKey, int upperKey,
                                       int* error = nullptr);

// Why a folder or file cannot be read, in plain words for the user
// ("permission denied", "it is no longer there"), from an errno.
std::string UnreadableReason(int error);

// The file as it is on disk now: size and times refreshed, false when it is
// gone or no longer a regular file.
bool RefreshMediaFile(MediaFile& file);

// Whether two paths name the same file on disk (same device and inode), or are
// the same text when either cannot be looked up.
bool IsSameFile(const std::string& a, const std::string& b);

// Whether nothing is at `path` any more (deleted, or moved away).
bool IsGone(const std::string& path);

// Removes one file (never a folder). True when the file is gone afterwards,
// also when it was already gone; false when it stays.
bool DeleteMediaFile(const std::string& path);

#include "store/PatientStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "store/FolderHandle.h"
#include "store/MediaPaths.h"
#include "store/SafeFile.h"
#include "store/Utf8.h"

namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

Fd OpenMediaRoot() {
    return Fd(open(GetPatientDataFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Whether the name can stand for exactly one entry of the media root. Existing
// folders are named by what the listing gave, which need not pass
// IsValidPatientName (a folder made by hand), and are opened relative to the
// media root.
bool IsEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Whether the entry is a real folder (a link to one is not).
bool IsFolder(int parent, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type == DT_DIR;
    }
    struct stat st {};
    return fstatat(parent, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// The entry as a patient: a folder or a link to a folder, with its birth time.
std::optional<PatientEntry> ReadEntry(int root, const dirent& entry) {
    if (entry.d_type != DT_DIR && entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return std::nullopt;
    }
    struct statx stx {};
    if (statx(root, entry.d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME, &stx) != 0) {
        return std::nullopt;
    }
    PatientEntry patient{entry.d_name, 0, S_ISLNK(stx.stx_mode)};
    if (patient.symlink) {
        struct stat target {};
        if (fstatat(root, entry.d_name, &target, 0) != 0 || !S_ISDIR(target.st_mode)) {
            return std::nullopt;
        }
    } else if (!S_ISDIR(stx.stx_mode)) {
        return std::nullopt;
    }
    if ((stx.stx_mask & STATX_BTIME) != 0) {
        patient.birthNs =
            static_cast<std::int64_t>(stx.stx_btime.tv_sec) * 1'000'000'000 + stx.stx_btime.tv_nsec;
    }
    return patient;
}

bool IsUnicodeSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The name with letters in lower case, for comparing names without regard to
// case. A byte that is not valid UTF-8 stays a value of its own.
std::u32string FoldCase(std::string_view name) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    std::u32string folded;
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Char c = DecodeUtf8(name, at);
        if (c.code == Utf8Char::kInvalid) {
            folded.push_back(0x110000 + static_cast<unsigned char>(name[at]));
        } else if (utf8 != nullptr) {
            folded.push_back(static_cast<char32_t>(towlower_l(static_cast<wint_t>(c.code), utf8)));
        } else {
            folded.push_back(c.code >= 'A' && c.code <= 'Z' ? c.code + ('a' - 'A') : c.code);
        }
        at += c.length;
    }
    return folded;
}

// Whether a patient other than `except` has this name, also differing only in
// case: two such folders would be told apart by nobody, and a file system that
// ignores case (a FAT memory stick) holds only one of them.
bool NameTaken(std::string_view name, std::string_view except) {
    const std::u32string folded = FoldCase(name);
    for (const PatientEntry& patient : ListPatients()) {
        if (patient.name != except && FoldCase(patient.name) == folded) {
            return true;
        }
    }
    return false;
}

// Three-way comparison with runs of digits compared as numbers; names equal
// that way (for example "7" and "07") fall back to their bytes.
int CompareNames(std::string_view a, std::string_view b) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            while (i < a.size() && a[i] == '0') {
                ++i;
            }
            while (j < b.size() && b[j] == '0') {
                ++j;
            }
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && isDigit(a[endA])) {
                ++endA;
            }
            while (endB < b.size() && isDigit(b[endB])) {
                ++endB;
            }
            // Without leading zeros the longer number is the larger.
            if (endA - i != endB - j) {
                return endA - i < endB - j ? -1 : 1;
            }
            if (const int digits = a.substr(i, endA - i).compare(b.substr(j, endB - j))) {
                return digits;
            }
            i = endA;
            j = endB;
        } else if (a[i] != b[j]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        } else {
            ++i;
            ++j;
        }
    }
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    return a.compare(b);
}

std::int64_t CountFilesIn(DIR* dir) {
    const int fd = dirfd(dir);
    std::int64_t count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (IsDotOrDotDot(entry->d_name)) {
            continue;
        }
        if (!IsFolder(fd, *entry)) {
            ++count;
        } else if (const Dir sub = OpenFolderNoFollow(fd, entry->d_name)) {
            count += CountFilesIn(sub.get());
        }
    }
    return count;
}

bool RemoveFolder(int parent, const char* name);

// Removes everything inside the folder; links are removed as links. Returns
// whether nothing is left.
bool EmptyFolder(DIR* dir) {
    const int fd = dirfd(dir);
    bool ok = true;
    // Removing entries while a folder is read may hide others from the same
    // reading, so the folder is read again until a reading removes nothing.
    for (bool removed = true; ok && removed;) {
        removed = false;
        rewinddir(dir);
        for (;;) {
            errno = 0;
            const dirent* entry = readdir(dir);
            if (entry == nullptr) {
                ok = ok && errno == 0;
                break;
            }
            const char* name = entry->d_name;
            if (IsDotOrDotDot(name)) {
                continue;
            }
            bool gone = false;
            if (IsFolder(fd, *entry)) {
                gone = RemoveFolder(fd, name);
            } else if (unlinkat(fd, name, 0) == 0 || errno == ENOENT) {
                gone = true;
            } else if (errno == EISDIR) {  // a folder the listing gave no type for
                gone = RemoveFolder(fd, name);
            }
            removed = removed || gone;
            ok = ok && gone;
        }
    }
    return ok;
}

// Removes the sub-folder `name` of `parent` with everything inside; never
// follows a link in its place. A folder that is already gone counts as removed.
bool RemoveFolder(int parent, const char* name) {
    errno = 0;
    const Dir dir = OpenFolderNoFollow(parent, name);
    if (!dir) {
        return errno == ENOENT;
    }
    const bool emptied = EmptyFolder(dir.get());
    return emptied && (unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

}  // namespace

std::vector<PatientEntry> ListPatients() {
    std::vector<PatientEntry> patients;
    const Dir dir(opendir(GetPatientDataFolder().c_str()));
    if (!dir) {
        return patients;
    }
    const int root = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        if (IsDotOrDotDot(entry->d_name)) {
            continue;
        }
        if (auto patient = ReadEntry(root, *entry)) {
            patients.push_back(std::move(*patient));
        }
    }
    SortNewestFirst(patients);
    return patients;
}

void SortNewestFirst(std::vector<PatientEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const PatientEntry& a, const PatientEntry& b) {
        if (a.birthNs != b.birthNs) {
            return a.birthNs > b.birthNs;
        }
        return CompareNames(a.name, b.name) < 0;
    });
}

void SortByName(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareNames(a, b) < 0; });
}

std::string TrimPatientName(std::string_view typed) {
    std::size_t begin = typed.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < typed.size();) {
        const Utf8Char c = DecodeUtf8(typed, at);
        if (!IsUnicodeSpace(c.code)) {
            begin = std::min(begin, at);
            end = at + c.length;
        }
        at += c.length;
    }
    return begin < end ? std::string(typed.substr(begin, end - begin)) : std::string();
}

PatientResult AddPatient(std::string_view typed) {
    PatientResult result{PatientChange::Unusable, TrimPatientName(typed)};
    if (!IsValidPatientName(result.name)) {
        return result;
    }
    if (NameTaken(result.name, {})) {
        result.change = PatientChange::Exists;
        return result;
    }
    const std::string folder = PatientFolder(result.name);
    if (EnsurePatientFolder(folder)) {
        SyncFolder(GetPatientDataFolder());
        result.change = PatientChange::Done;
        return result;
    }
    struct stat st {};
    const bool exists = stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    result.change = exists ? PatientChange::Exists : PatientChange::Failed;
    return result;
}

PatientResult RenamePatient(std::string_view name, std::string_view typed) {
    PatientResult result{PatientChange::Unusable, TrimPatientName(typed)};
    if (!IsValidPatientName(result.name)) {
        return result;
    }
    if (result.name == name) {
        result.change = PatientChange::Unchanged;
        return result;
    }
    if (NameTaken(result.name, name)) {
        result.change = PatientChange::Exists;
        return result;
    }
    result.change = PatientChange::Failed;
    const Fd root = OpenMediaRoot();
    if (!IsEntryName(name) || root.get() < 0) {
        return result;
    }
    const std::string from(name);
    if (renameat2(root.get(), from.c_str(), root.get(), result.name.c_str(), RENAME_NOREPLACE) ==
        0) {
        SyncFolder(GetPatientDataFolder());
        result.change = PatientChange::Done;
    } else if (errno == EEXIST) {
        result.change = PatientChange::Exists;
    }
    return result;
}

std::optional<std::int64_t> CountPatientFiles(std::string_view name) {
    const Fd root = OpenMediaRoot();
    if (!IsEntryName(name) || root.get() < 0) {
        return std::nullopt;
    }
    const Dir dir = OpenFolderNoFollow(root.get(), std::string(name).c_str());
    if (!dir) {
        return std::nullopt;
    }
    return CountFilesIn(dir.get());
}

bool DeletePatient(std::string_view name) {
    if (!IsEntryName(name)) {
        return false;
    }
    const Fd root = OpenMediaRoot();
    if (root.get() < 0) {
        return errno == ENOENT;
    }
    return RemoveFolder(root.get(), std::string(name).c_str());
}

std::string PatientOfFile(const std::string& file) {
    const std::string folder = ParentFolder(file);
    return folder.substr(folder.rfind('/') + 1);
}

bool IsFileOfPatient(const std::string& file, std::string_view name) {
    if (file.empty() || !IsEntryName(name)) {
        return false;
    }
    const std::string folder = ParentFolder(file);
    const std::string patient = GetPatientDataFolder() + "/" + std::string(name);
    if (folder == patient) {
        return true;
    }
    struct stat a {};
    struct stat b {};
    return stat(folder.c_str(), &a) == 0 && stat(patient.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

#pragma once
// The patients: the folders directly inside the media root. Names are kept as
// the folders' bytes; nothing here assumes they are valid UTF-8. Adding and
// renaming check the new name; deleting never follows a symbolic link. No Qt.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PatientEntry {
    std::string name;          // the folder's name, exact bytes
    std::int64_t birthNs = 0;  // birth time in ns since 1970; 0 when the file system keeps none
    bool symlink = false;      // a symbolic link to a folder rather than a folder
};

// The folders (and links to folders) directly inside the media root, newest
// first by birth time; equal times, and file systems without birth times, by
// name (SortByName's order). Files are left out. Empty without a media root.
std::vector<PatientEntry> ListPatients();
void SortNewestFirst(std::vector<PatientEntry>& entries);
// Orders names as people read them: runs of digits compare as numbers
// ("Bed 2" before "Bed 10"), letters by their bytes.
void SortByName(std::vector<std::string>& names);

// What came of adding or renaming a patient.
enum class PatientChange {
    Done,
    Unusable,   // the name fails IsValidPatientName after trimming
    Exists,     // a patient of that name, or one differing only in case, exists
    Failed,     // the file system refused (no media root, read-only, ...)
    Unchanged,  // a rename to the same name
};
struct PatientResult {
    PatientChange change = PatientChange::Failed;
    std::string name;  // the name after trimming
};

// Surrounding white space (spaces, tabs, Unicode spaces) removed.
std::string TrimPatientName(std::string_view typed);

// Makes the folder of a new patient called `typed` (trimmed).
PatientResult AddPatient(std::string_view typed);
// Renames patient `name` to `typed` (trimmed). The new name never replaces a
// folder: two patients never merge.
PatientResult RenamePatient(std::string_view name, std::string_view typed);

// The files (every entry but folders) inside the patient's folder and its
// sub-folders, links counted as files and not followed. nullopt when the
// folder cannot be opened as a folder of its own: missing, unreadable, or a
// symbolic link.
std::optional<std::int64_t> CountPatientFiles(std::string_view name);

// Deletes the patient's folder with everything inside. Links inside are
// removed as links; a patient folder that is itself a link is not touched.
// True when the folder is gone afterwards (also when it was missing); false
// when anything stays.
bool DeletePatient(std::string_view name);

// The name of the folder `file` lies in: its patient when it is a media file.
std::string PatientOfFile(const std::string& file);

// Whether `file` lies directly inside the patient's folder (the same folder,
// also when reached through another path).
bool IsFileOfPatient(const std::string& file, std::string_view name);

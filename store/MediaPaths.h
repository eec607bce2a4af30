#pragma once
// The program folder, the data folder with the media root "patientdata" (one
// folder per patient), and names of new media files. Paths are UTF-8 with '/'
// separators. No Qt here.

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

// The folder of the running program, without a trailing separator. Found from
// /proc/self/exe unless set at start-up (tests set a temporary program folder).
std::string GetAppFolder();
void SetAppFolder(const std::string& folder);

// The folder of the program's data: the media root, the settings file and
// the send queue. The program folder until SetDataFolder names another (the
// start-up does, DataFolder.h); SetAppFolder makes the program folder the
// data folder again. Without a trailing separator.
std::string GetDataFolder();
void SetDataFolder(const std::string& folder);

// The media root: the data folder followed by "/patientdata".
std::string GetPatientDataFolder();

// The patient folder of pictures taken before any patient was chosen. Its
// files belong to no one and are never sent to the archive.
inline constexpr char kDefaultPatient[] = "default";

// The longest folder name Linux file systems take, in bytes. It also keeps a
// name within the 259 characters the settings file reads back.
inline constexpr std::size_t kMaxPatientNameBytes = 255;

// A patient name becomes exactly one folder inside the media root and must
// come back unchanged from the settings file. Refused: empty, ".", "..",
// longer than kMaxPatientNameBytes, a space at either end, and any name
// holding '/', a control character (NUL and line breaks among them) or a
// Unicode format character. Bytes that are not valid UTF-8 are allowed: a
// folder made by hand may have such a name.
bool IsValidPatientName(std::string_view name);

// Why a patient name is refused, in plain words for the user ("the patient
// name is too long"); null for a name that is taken.
const char* PatientNameProblem(std::string_view name);

// Why a picture or recording could not be written into the patient's folder,
// in plain words for the user ("disk full"), from the errno of the failure.
std::string SaveFailureReason(int error);

// The patient's folder inside the media root; empty for a refused name.
std::string PatientFolder(std::string_view name);

// The full path of a new picture (".jpg") or recording (".mp4") for the patient:
// "VX" + local time "%Y%m%d%H%M%S" + extension. A name that already exists gets
// "_1", "_2", … before the extension so that nothing is replaced. Empty for a
// refused name. Creates nothing.
std::string MakeMediaFileName(bool picture, std::string_view patient,
                              std::time_t now = std::time(nullptr));

// The name of the n-th candidate (n >= 1) for the marked copy of picture
// `original`, beside it with its extension: "<stem>_m<ext>" for n = 1, then
// "<stem>_m2<ext>", … The caller takes the first that is free.
std::string MarkedCopyName(const std::string& original, int n);

// Creates the folder (one level; the parent must exist) if it is not an
// existing directory. Returns whether a folder was created.
bool EnsurePatientFolder(const std::string& folder);

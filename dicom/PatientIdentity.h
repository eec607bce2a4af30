#pragma once
// Who a patient folder belongs to in the clinic's archive: the DICOM patient
// name, id, birth date and sex kept in "patient.ini" inside the folder, and
// the study of each day. A folder without the file is sent under its folder
// name as both name and id. No Qt here.

#include <string>
#include <string_view>

inline constexpr char kPatientIdentityFile[] = "patient.ini";

struct PatientIdentity {
    std::string name;       // DICOM person name, "Family^Given" or plain text
    std::string id;         // patient id
    std::string birthDate;  // YYYYMMDD or empty
    std::string sex;        // "M", "F", "O" or empty
};

// The identity of the patient whose folder is called `folderName`. Missing or
// empty name and id fall back to the folder name; a birth date that is not
// eight digits and a sex other than M, F or O are left empty.
PatientIdentity ReadPatientIdentity(std::string_view folderName);

// Writes patient.ini of the folder atomically, keeping other lines of the file.
bool WritePatientIdentity(std::string_view folderName, const PatientIdentity& identity);

// The study and series of the patient's pictures and recordings of one day
// (date "YYYYMMDD"): read from patient.ini, or made and written there the first
// time, so every picture of that day lands in one study. Empty on failure.
struct DayStudy {
    std::string studyUid;
    std::string seriesUid;
    std::string accessionNumber;  // from the worklist, else empty
};
DayStudy StudyOfDay(std::string_view folderName, std::string_view date);

// Records the study the worklist scheduled for the patient on `date`.
bool SetStudyOfDay(std::string_view folderName, std::string_view date, const std::string& studyUid,
                   const std::string& accessionNumber);

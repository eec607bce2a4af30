/*
 * Keeps each patient's DICOM identity and per-day study records in the folder's patient.ini, in
 * sections Patient, Studies, Series and Accessions, with the day's records keyed by date. Reads
 * fill gaps with the folder name and drop values that do not fit their form. The writers load the
 * whole file first, so the other sections survive each save.
 */
#include "dicom/PatientIdentity.h"

#include <algorithm>

#include "dicom/Uid.h"
#include "store/IniFile.h"
#include "store/MediaPaths.h"

namespace {

constexpr char kSection[] = "Patient";
constexpr char kStudies[] = "Studies";
constexpr char kSeries[] = "Series";
constexpr char kAccessions[] = "Accessions";

// Empty when PatientFolder gives no folder for the name; the readers then use no file, and the
// writers fail.
std::string IdentityPath(std::string_view folderName) {
    const std::string folder = PatientFolder(folderName);
    return folder.empty() ? std::string() : folder + "/" + kPatientIdentityFile;
}

bool IsDate(std::string_view text) {
    return text.size() == 8 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

PatientIdentity ReadPatientIdentity(std::string_view folderName) {
    PatientIdentity identity;
    const std::string path = IdentityPath(folderName);
    if (!path.empty()) {
        const IniFile ini = IniFile::Load(path);
        identity.name = ini.GetString(kSection, "Name").value_or("");
        identity.id = ini.GetString(kSection, "Id").value_or("");
        identity.birthDate = ini.GetString(kSection, "BirthDate").value_or("");
        identity.sex = ini.GetString(kSection, "Sex").value_or("");
    }
    // These fallbacks apply even when no path could be made, so the name and id then come from the
    // folder name.
    if (identity.name.empty()) {
        identity.name = std::string(folderName);
    }
    if (identity.id.empty()) {
        identity.id = std::string(folderName);
    }
    if (!IsDate(identity.birthDate)) {
        identity.birthDate.clear();
    }
    if (identity.sex != "M" && identity.sex != "F" && identity.sex != "O") {
        identity.sex.clear();
    }
    return identity;
}

bool WritePatientIdentity(std::string_view folderName, const PatientIdentity& identity) {
    const std::string path = IdentityPath(folderName);
    if (path.empty()) {
        return false;
    }
    IniFile::LoadResult loaded = IniFile::LoadResult::Read;
    IniFile ini = IniFile::Load(path, &loaded);
    // Only Refused stops the write; any other load result goes on with what was loaded, and Save
    // may then create the file.
    if (loaded == IniFile::LoadResult::Refused) {
        return false;
    }
    ini.SetString(kSection, "Name", identity.name);
    ini.SetString(kSection, "Id", identity.id);
    ini.SetString(kSection, "BirthDate", identity.birthDate);
    ini.SetString(kSection, "Sex", identity.sex);
    return ini.Save(path);
}

DayStudy StudyOfDay(std::string_view folderName, std::string_view date) {
    const std::string path = IdentityPath(folderName);
    if (path.empty() || !IsDate(date)) {
        return {};
    }
    IniFile::LoadResult loaded = IniFile::LoadResult::Read;
    IniFile ini = IniFile::Load(path, &loaded);
    if (loaded == IniFile::LoadResult::Refused) {
        return {};
    }
    DayStudy study;
    // The accession number is only ever written by SetStudyOfDay; it is never made here and may
    // stay empty.
    study.studyUid = ini.GetString(kStudies, date).value_or("");
    study.seriesUid = ini.GetString(kSeries, date).value_or("");
    study.accessionNumber = ini.GetString(kAccessions, date).value_or("");
    const bool complete = IsValidDicomUid(study.studyUid) && IsValidDicomUid(study.seriesUid);
    if (complete) {
        return study;
    }
    // Only the missing or invalid UID is replaced, so a study set by the worklist keeps its UID
    // and gets just a new series.
    if (!IsValidDicomUid(study.studyUid)) {
        study.studyUid = NewDicomUid();
        ini.SetString(kStudies, date, study.studyUid);
    }
    if (!IsValidDicomUid(study.seriesUid)) {
        study.seriesUid = NewDicomUid();
        ini.SetString(kSeries, date, study.seriesUid);
    }
    // Without the record a second picture of the day would start a second study.
    return ini.Save(path) ? study : DayStudy{};
}

bool SetStudyOfDay(std::string_view folderName, std::string_view date, const std::string& studyUid,
                   const std::string& accessionNumber) {
    const std::string path = IdentityPath(folderName);
    // An invalid study UID is rejected before the file is touched; the accession number is written
    // as given, even when empty.
    if (path.empty() || !IsDate(date) || !IsValidDicomUid(studyUid)) {
        return false;
    }
    IniFile::LoadResult loaded = IniFile::LoadResult::Read;
    IniFile ini = IniFile::Load(path, &loaded);
    if (loaded == IniFile::LoadResult::Refused) {
        return false;
    }
    ini.SetString(kStudies, date, studyUid);
    // The series is replaced on every call, even when the study UID is unchanged, so pictures
    // queued after this call get a new series.
    ini.SetString(kSeries, date, NewDicomUid());
    ini.SetString(kAccessions, date, accessionNumber);
    return ini.Save(path);
}

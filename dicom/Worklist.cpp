/*
 * Asks the modality worklist for one day's scheduled steps, turns each answer into an entry, and
 * maps a chosen entry to a patient folder. QueryWorklist builds a find query, sends it over a
 * PacsAssociation and passes each answer to ReadWorklistAnswer. PatientFolderForEntry then finds
 * or makes the folder through the patient store and writes the patient's identity and the day's
 * study there.
 */
#include "dicom/Worklist.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <memory>

#include "dicom/PacsLink.h"
#include "dicom/Uid.h"
#include "store/MediaPaths.h"
#include "store/PatientStore.h"

namespace {

// The lookup status is ignored, so an absent tag gives an empty string. A value with several parts
// comes back whole, joined by backslashes.
std::string Text(DcmItem& item, const DcmTagKey& tag) {
    OFString value;
    item.findAndGetOFStringArray(tag, value);
    return value.c_str();
}

}  // namespace

bool QueryWorklist(const PacsSettings& settings, const std::string& date,
                   std::vector<WorklistEntry>* entries, std::string* error, int timeoutSeconds) {
    // The list is cleared first, so a failed query leaves it empty.
    entries->clear();
    DcmDataset query;
    // The query declares UTF-8 (ISO_IR 192) as its character set.
    query.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    // These empty elements are return keys: the worklist fills them in for each matching step.
    for (const DcmTagKey& tag : {DCM_PatientName, DCM_PatientID, DCM_PatientBirthDate,
                                 DCM_PatientSex, DCM_StudyInstanceUID, DCM_AccessionNumber}) {
        query.insertEmptyElement(tag);
    }
    DcmItem* step = nullptr;
    // The step item holds the matching keys (modality ES, our calling AE title as the station, the
    // date). Its empty start time and description are asked back.
    query.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step);
    step->putAndInsertString(DCM_Modality, "ES");
    step->putAndInsertString(DCM_ScheduledStationAETitle, settings.callingAet.c_str());
    step->putAndInsertString(DCM_ScheduledProcedureStepStartDate, date.c_str());
    step->insertEmptyElement(DCM_ScheduledProcedureStepStartTime);
    step->insertEmptyElement(DCM_ScheduledProcedureStepDescription);

    PacsAssociation association(settings, timeoutSeconds);
    std::vector<std::unique_ptr<DcmDataset>> answers;
    // If opening the association or the find does not finish as Done, the function returns false,
    // and `error` keeps the reason PacsAssociation gave.
    if (association.OpenForWorklist(error) != PacsAssociation::Outcome::Done ||
        association.Find(query, &answers, error) != PacsAssociation::Outcome::Done) {
        return false;
    }
    // Answers are turned into entries after the association is closed. Answers that name no
    // patient are dropped.
    association.Close();
    for (const auto& answer : answers) {
        if (std::optional<WorklistEntry> entry = ReadWorklistAnswer(*answer)) {
            entries->push_back(std::move(*entry));
        }
    }
    return true;
}

std::optional<WorklistEntry> ReadWorklistAnswer(DcmItem& answer) {
    WorklistEntry entry;
    entry.patient.name = Text(answer, DCM_PatientName);
    entry.patient.id = Text(answer, DCM_PatientID);
    entry.patient.birthDate = Text(answer, DCM_PatientBirthDate);
    entry.patient.sex = Text(answer, DCM_PatientSex);
    entry.studyUid = Text(answer, DCM_StudyInstanceUID);
    entry.accessionNumber = Text(answer, DCM_AccessionNumber);
    DcmItem* answered = nullptr;
    // The procedure and start time come from the step sequence's first item. An answer without
    // that item keeps both empty.
    if (answer.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, answered).good() &&
        answered != nullptr) {
        entry.procedure = Text(*answered, DCM_ScheduledProcedureStepDescription);
        entry.startTime = Text(*answered, DCM_ScheduledProcedureStepStartTime);
    }
    // An answer with only a name, or only an id, is still kept.
    if (entry.patient.id.empty() && entry.patient.name.empty()) {
        return std::nullopt;
    }
    return entry;
}

// A run of '^' or spaces becomes one space, and leading separators are dropped. "Doe^^John^"
// becomes "Doe John ", and TrimPatientName then handles the trailing space.
std::string ReadableName(const std::string& dicomName) {
    std::string name;
    for (const char c : dicomName) {
        const bool separator = c == '^' || c == ' ';
        if (!separator) {
            name += c;
        } else if (!name.empty() && name.back() != ' ') {
            name += ' ';
        }
    }
    return TrimPatientName(name);
}

std::string PatientFolderForEntry(const WorklistEntry& entry, const std::string& date,
                                  std::string* error) {
    std::string folder;
    // Only an entry with an id can match an existing folder. Folders that are links are skipped,
    // and the first folder whose stored id equals the entry's id is used.
    if (!entry.patient.id.empty()) {
        for (const PatientEntry& existing : ListPatients()) {
            if (!existing.symlink && ReadPatientIdentity(existing.name).id == entry.patient.id) {
                folder = existing.name;
                break;
            }
        }
    }
    // A new folder: the readable name, or the id when the name is refused or
    // belongs to another patient. Both come from the network: AddPatient checks
    // them like a typed name, so neither can leave the media root.
    for (const std::string& candidate :
         {ReadableName(entry.patient.name), TrimPatientName(entry.patient.id)}) {
        // Once a folder is found, no new one is made. A candidate that AddPatient neither makes
        // nor fails on (for example refused or taken) moves the loop on to the id.
        if (!folder.empty()) {
            break;
        }
        const PatientResult added = AddPatient(candidate);
        if (added.change == PatientChange::Done) {
            folder = added.name;
        } else if (added.change == PatientChange::Failed) {
            *error = "the patient folder cannot be made";
            return {};
        }
    }
    if (folder.empty()) {
        *error =
            "the worklist's patient name and id cannot be used as a folder name, or are taken "
            "by another patient";
        return {};
    }
    PatientIdentity identity = entry.patient;
    // An entry without an id gets the folder name as its id, so the written identity always has
    // one.
    if (identity.id.empty()) {
        identity.id = folder;
    }
    if (!WritePatientIdentity(folder, identity)) {
        *error = "the patient's identity cannot be written";
        return {};
    }
    // The study is written only for a valid UID. An empty or malformed study UID is skipped
    // without an error.
    if (IsValidDicomUid(entry.studyUid) &&
        !SetStudyOfDay(folder, date, entry.studyUid, entry.accessionNumber)) {
        *error = "the patient's study cannot be written";
        return {};
    }
    return folder;
}

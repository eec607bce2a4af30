#pragma once
// The patients the clinic's modality worklist schedules for us today, and
// making a chosen one the patient whose folder new pictures go to.

#include <optional>
#include <string>
#include <vector>

#include "dicom/PacsSettings.h"
#include "dicom/PatientIdentity.h"

class DcmItem;

struct WorklistEntry {
    PatientIdentity patient;
    std::string studyUid;  // empty when the worklist gives none
    std::string accessionNumber;
    std::string procedure;  // the scheduled step's description
    std::string startTime;  // HHMMSS or shorter, as the worklist gives it
};

// Asks for the scheduled procedure steps of modality ES for our AE title on
// `date` (YYYYMMDD). Every wait is bounded by `timeoutSeconds`. False with a
// reason in plain words when the worklist cannot be asked.
bool QueryWorklist(const PacsSettings& settings, const std::string& date,
                   std::vector<WorklistEntry>* entries, std::string* error,
                   int timeoutSeconds = 10);

// One answer of the worklist as an entry; nothing when it names no patient
// (neither name nor id).
std::optional<WorklistEntry> ReadWorklistAnswer(DcmItem& answer);

// The patient name as the list shows it and as a folder name: the name's
// parts ("Family^Given") joined by spaces, trimmed.
std::string ReadableName(const std::string& dicomName);

// Finds the patient folder of the entry (the one whose identity has its id),
// or makes one named after the patient, or after the id when the name would be
// refused or is taken by another patient; writes its patient.ini and today's
// study. Returns the folder name, or empty with a reason.
std::string PatientFolderForEntry(const WorklistEntry& entry, const std::string& date,
                                  std::string* error);

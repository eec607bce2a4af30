// A worklist answer mapped to the patient the list shows: the entry read from
// the answer's data set, the readable name, and the folder name made from the
// name or the id, which must be one folder inside the media root or refused.
// The input is the answer's values separated by 0x1E (patient name, id, birth
// date, sex, study UID, accession number, step description, step start time);
// DCMTK's own reading of the bytes of an association is not ours to fuzz.

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dicom/Worklist.h"
#include "store/MediaPaths.h"
#include "store/PatientStore.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// A folder name taken from the network is one folder inside the media root,
// or refused.
void CheckFolderName(const std::string& candidate) {
    const std::string name = TrimPatientName(candidate);
    if (IsValidPatientName(name)) {
        FUZZ_CHECK(name != "." && name != ".." && name.find('/') == std::string::npos);
        FUZZ_CHECK(PatientFolder(name) == GetPatientDataFolder() + "/" + name);
    } else {
        FUZZ_CHECK(PatientFolder(name).empty());
    }
}

void Put(DcmItem& item, const DcmTagKey& tag, std::string_view value) {
    item.putAndInsertOFStringArray(tag, OFString(value.data(), value.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetAppFolder("/nonexistent-orvex-fuzz");
    std::array<std::string_view, 8> values;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (std::string_view& value : values) {
        const std::size_t end = rest.find('\x1e');
        value = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    DcmDataset answer;
    Put(answer, DCM_SpecificCharacterSet, "ISO_IR 192");
    Put(answer, DCM_PatientName, values[0]);
    Put(answer, DCM_PatientID, values[1]);
    Put(answer, DCM_PatientBirthDate, values[2]);
    Put(answer, DCM_PatientSex, values[3]);
    Put(answer, DCM_StudyInstanceUID, values[4]);
    Put(answer, DCM_AccessionNumber, values[5]);
    DcmItem* step = nullptr;
    answer.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step);
    FUZZ_CHECK(step != nullptr);
    Put(*step, DCM_ScheduledProcedureStepDescription, values[6]);
    Put(*step, DCM_ScheduledProcedureStepStartTime, values[7]);

    const std::optional<WorklistEntry> entry = ReadWorklistAnswer(answer);
    if (!entry) {
        return 0;
    }
    FUZZ_CHECK(!entry->patient.name.empty() || !entry->patient.id.empty());
    const std::string readable = ReadableName(entry->patient.name);
    FUZZ_CHECK(readable.find('^') == std::string::npos);
    CheckFolderName(readable);
    CheckFolderName(entry->patient.id);
    return 0;
}

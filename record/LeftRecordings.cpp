/*
 * Walks the patient folders and picks out leftover fragmented recordings. Each one is rewritten in
 * place as a plain MP4, and the paths that succeed are collected.
 */
#include "record/LeftRecordings.h"

#include "record/PlainMp4.h"
#include "store/MediaListing.h"
#include "store/MediaPaths.h"
#include "store/PatientStore.h"

namespace {

// A name as the recorder gives it (MakeMediaFileName): "VX…" ending in ".mp4".
bool IsRecorderName(const std::string& path) {
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is taken as the
    // name.
    const std::string name = path.substr(path.rfind('/') + 1);
    // Requiring more than 6 characters keeps "VX" and ".mp4" from overlapping.
    return name.size() > 6 && name.compare(0, 2, "VX") == 0 &&
           name.compare(name.size() - 4, 4, ".mp4") == 0;
}

}  // namespace

std::vector<std::string> MakeLeftRecordingsPlain(
    std::int64_t beforeNs, const std::function<bool(const std::string&)>& skip,
    const std::atomic<bool>& stop) {
    std::vector<std::string> made;
    const std::string root = GetPatientDataFolder();
    for (const PatientEntry& patient : ListPatients()) {
        if (patient.symlink) {
            continue;
        }
        for (const MediaFile& file : ListFolderMedia(root + "/" + patient.name)) {
            if (stop) {
                return made;
            }
            // The cheap name and time tests come first, so only candidates are opened to test for
            // fragments.
            if (IsRecorderName(file.path) && file.timeNs < beforeNs && IsFragmentedMp4(file.path) &&
                !skip(file.path) && MakeRecordingPlain(file.path)) {
                made.push_back(file.path);
            }
        }
    }
    return made;
}

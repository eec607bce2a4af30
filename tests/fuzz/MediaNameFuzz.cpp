// Names and dates as they come from the disk and the user: media file names
// (their kind and the time in them, which becomes the DICOM acquisition date),
// patient names (one folder inside the media root, or refused with a reason),
// the order names are listed in, DICOM value texts, and the browser's time
// texts and date keys.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dicom/DicomObject.h"
#include "store/MediaListing.h"
#include "store/MediaPaths.h"
#include "store/PatientStore.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

constexpr char kProgramFolder[] = "/nonexistent-orvex-fuzz";

bool AllDigits(std::string_view text, std::size_t count) {
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CheckMediaName(const std::string& name) {
    MediaKindOf(name);
    // A folder that does not exist: the time comes from the name or is now.
    const std::time_t taken = AcquisitionTime(std::string(kProgramFolder) + "/" + name);
    FUZZ_CHECK(AllDigits(DicomDate(taken), 8));
    FUZZ_CHECK(AllDigits(DicomTime(taken), 6));
}

void CheckPatientName(std::string_view name) {
    const std::string folder = PatientFolder(name);
    if (IsValidPatientName(name)) {
        FUZZ_CHECK(PatientNameProblem(name) == nullptr);
        FUZZ_CHECK(name != "." && name != ".." && name.find('/') == std::string_view::npos);
        FUZZ_CHECK(name.find('\0') == std::string_view::npos);
        FUZZ_CHECK(folder == GetPatientDataFolder() + "/" + std::string(name));
    } else {
        FUZZ_CHECK(PatientNameProblem(name) != nullptr);
        FUZZ_CHECK(folder.empty());
    }
    const std::string trimmed = TrimPatientName(name);
    FUZZ_CHECK(TrimPatientName(trimmed) == trimmed);
}

void CheckValueText(std::string_view text) {
    for (const std::size_t most :
         {std::size_t{0}, std::size_t{1}, std::size_t{16}, std::size_t{64}}) {
        const std::string value = DicomValueText(text, most);
        FUZZ_CHECK(value.size() <= most);
        for (const char c : value) {
            FUZZ_CHECK(c != '\\' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetAppFolder(kProgramFolder);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // One name a line; the whole input is a name too.
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        names.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    for (const std::string& name : names) {
        CheckMediaName(name);
        CheckPatientName(name);
    }
    CheckPatientName(text);
    CheckValueText(text);
    SortByName(names);

    std::int64_t seconds = 0;
    std::memcpy(&seconds, data, std::min(size, sizeof seconds));
    const auto time = static_cast<std::time_t>(seconds);
    MediaTimeText(time);
    MediaDateKey(time);
    return 0;
}

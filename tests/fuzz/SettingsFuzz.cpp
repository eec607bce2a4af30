// The settings file as anyone may have edited it: the INI reader, the settings
// record read from the file beside the program, the WiFi camera's address and
// the archive's settings. What comes out must keep the promises the rest of
// the program builds on: a patient name that stays one folder inside the
// media root, an address and port the camera library may be given, and a
// value written back that never adds lines or changes another key.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "dicom/PacsSettings.h"
#include "store/IniFile.h"
#include "store/MediaPaths.h"
#include "store/SysConfig.h"
#include "store/WifiCameraAddress.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzTempFolder.h"

namespace {

// A program folder of the harness's own, without patientdata/, so reading the
// settings makes no patient folder.
const std::string& ProgramFolder() {
    static const FuzzTempFolder folder("settings");
    return folder.Path();
}

void CheckRecord(const SysConfig& config) {
    FUZZ_CHECK(config.patientName == "default" || IsValidPatientName(config.patientName));
    const WifiCameraAddress& camera = config.wifiCamera;
    FUZZ_CHECK(IsDottedIPv4(camera.host));
    FUZZ_CHECK(camera.port >= 1 && camera.port <= 65535);
}

void CheckArchive(const PacsSettings& pacs) {
    if (pacs.Usable()) {
        FUZZ_CHECK(IsValidHostName(pacs.host));
        FUZZ_CHECK(pacs.port >= 1 && pacs.port <= 65535);
        FUZZ_CHECK(IsValidAeTitle(pacs.calledAet) && IsValidAeTitle(pacs.callingAet));
    }
}

// Writing one key changes that key alone and adds no line of its own.
void CheckWriteBack(const IniFile& ini, std::string_view value) {
    IniFile changed = ini;
    changed.SetString("Patient", "name", value);
    const IniFile again = IniFile::Parse(changed.Text());
    for (const auto& [section, key] : {std::pair{"Profile", "WIFI"},
                                       {"Pacs", "Host"},
                                       {"WifiCamera", "Address"},
                                       {"UVCConfig", "name"}}) {
        FUZZ_CHECK(again.GetString(section, key) == ini.GetString(section, key));
    }
    const std::optional<std::string> written = again.GetString("Patient", "name");
    FUZZ_CHECK(written.has_value());
    FUZZ_CHECK(written->find_first_of("\r\n") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const IniFile ini = IniFile::Parse(text);
    CheckArchive(ReadPacsSettings(ini));
    // The value written back: the input's last line, line break and all.
    const std::size_t lastLine = text.rfind('\n', text.empty() ? 0 : text.size() - 2);
    CheckWriteBack(ini, text.substr(lastLine == std::string_view::npos ? 0 : lastLine));

    // The record as the program reads it, through the file beside the program.
    SetAppFolder(ProgramFolder());
    std::ofstream(SettingsFilePath(), std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    SysConfig config;
    LoadSettings(config);
    CheckRecord(config);
    return 0;
}

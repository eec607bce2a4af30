#include "store/SysConfig.h"

#include "store/IniFile.h"
#include "store/MediaPaths.h"

namespace {

// The keys of section Profile in the order they are written, with the field each holds.
constexpr struct {
    const char* key;
    int Profile::*field;
} kProfileKeys[] = {
    {"VideoMode", &Profile::VideoMode},       {"Language", &Profile::Language},
    {"ScreenRation", &Profile::ScreenRation}, {"ImageRotary", &Profile::ImageRotary},
    {"DualScreen", &Profile::DualScreen},     {"WIFI", &Profile::WIFI},
};

}  // namespace

std::string SettingsFilePath() {
    return GetDataFolder() + "/syscfg.ini";
}

void LoadSettings(SysConfig& config) {
    const IniFile ini = IniFile::Load(SettingsFilePath());

    UVCConfig& uvc = config.uvcConfig;
    uvc.index = -1;
    uvc.name = ini.GetString("UVCConfig", "name").value_or("");
    uvc.dataformat = ini.GetInt("UVCConfig", "dataformat", -1);
    uvc.width = ini.GetInt("UVCConfig", "width", 0);
    uvc.height = ini.GetInt("UVCConfig", "height", 0);
    uvc.framerate = ini.GetInt("UVCConfig", "framerate", 0);
    uvc.vidpid = ini.GetString("UVCConfig", "vidpid").value_or("");
    uvc.serial = ini.GetString("UVCConfig", "serial").value_or("");
    uvc.port = ini.GetString("UVCConfig", "port").value_or("");

    // The name becomes a folder name: anyone can edit this file, so a name that
    // could leave the media root counts as no name.
    config.patientName = ini.GetString("Patient", "name").value_or("");
    if (!IsValidPatientName(config.patientName)) {
        config.patientName = kDefaultPatient;
    }

    for (const auto& [key, field] : kProfileKeys) {
        config.profile.*field = ini.GetInt("Profile", key, 0);
    }

    config.wifiCamera = ReadWifiCameraAddress(ini);
    const KeyNames defaults;
    config.keys.picture = ini.GetString("Keys", "Picture").value_or(defaults.picture);
    config.keys.record = ini.GetString("Keys", "Record").value_or(defaults.record);

    EnsurePatientFolder(PatientFolder(config.patientName));
}

bool SaveSettings(const SysConfig& config, int flags) {
    const std::string path = SettingsFilePath();
    IniFile::LoadResult loaded = IniFile::LoadResult::Read;
    IniFile ini = IniFile::Load(path, &loaded);
    // A file that could not be read is left alone: writing our sections alone
    // would lose everything else in it.
    if (loaded == IniFile::LoadResult::Refused) {
        return false;
    }
    if (flags & SaveUVCConfig) {
        const UVCConfig& uvc = config.uvcConfig;
        ini.SetInt("UVCConfig", "index", uvc.index);
        ini.SetString("UVCConfig", "name", uvc.name);
        ini.SetInt("UVCConfig", "dataformat", uvc.dataformat);
        ini.SetInt("UVCConfig", "width", uvc.width);
        ini.SetInt("UVCConfig", "height", uvc.height);
        ini.SetInt("UVCConfig", "framerate", uvc.framerate);
        ini.SetString("UVCConfig", "vidpid", uvc.vidpid);
        ini.SetString("UVCConfig", "serial", uvc.serial);
        ini.SetString("UVCConfig", "port", uvc.port);
    }
    if (flags & SavePatient) {
        ini.SetString("Patient", "name", config.patientName);
    }
    if (flags & SaveProfile) {
        for (const auto& [key, field] : kProfileKeys) {
            ini.SetInt("Profile", key, config.profile.*field);
        }
    }
    return ini.Save(path);
}

/*
 * Reads and writes the settings record as an INI file in the program's folder. LoadSettings fills
 * each field it handles from the file, using a fixed default where a key is missing. SaveSettings
 * first loads the file as it stands, then sets only the sections chosen by its flags and writes
 * the whole file back. Because it starts from the file, a save with one flag does not overwrite
 * the other sections with values from the record.
 */
#include "app/SysConfig.h"

#include "camera/IniFile.h"
#include "camera/MediaPaths.h"

std::string SettingsFilePath() {
    return GetAppFolder() + "/syscfg.ini";
}

void LoadSettings(SysConfig& config) {
    const IniFile ini = IniFile::Load(SettingsFilePath());

    UVCConfig& uvc = config.uvcConfig;
    // The index is set to -1 on every load instead of being read from the file, even though
    // SaveSettings writes it.
    uvc.index = -1;
    uvc.name = ini.GetString("UVCConfig", "name").value_or("");
    // A missing key takes the third argument: -1 for dataformat and 0 for width, height and
    // framerate.
    uvc.dataformat = ini.GetInt("UVCConfig", "dataformat", -1);
    uvc.width = ini.GetInt("UVCConfig", "width", 0);
    uvc.height = ini.GetInt("UVCConfig", "height", 0);
    uvc.framerate = ini.GetInt("UVCConfig", "framerate", 0);

    // The name becomes a folder name: anyone can edit this file, so a name that
    // could leave the media root counts as no name.
    config.patientName = ini.GetString("Patient", "name").value_or("");
    if (!IsValidPatientName(config.patientName)) {
        // Only the record gets "default"; the file keeps the rejected name until a save with
        // SavePatient writes the record's name over it.
        config.patientName = "default";
    }

    Profile& p = config.profile;
    // Each profile value is 0 when its key is missing.
    p.VideoMode = ini.GetInt("Profile", "VideoMode", 0);
    p.Language = ini.GetInt("Profile", "Language", 0);
    p.ScreenRation = ini.GetInt("Profile", "ScreenRation", 0);
    p.ImageRotary = ini.GetInt("Profile", "ImageRotary", 0);
    p.DualScreen = ini.GetInt("Profile", "DualScreen", 0);
    p.WIFI = ini.GetInt("Profile", "WIFI", 0);

    config.wifiCamera = ReadWifiCameraAddress(ini);

    // This runs after validation, so the folder ensured is for the name the record finally holds,
    // including "default".
    EnsurePatientFolder(PatientFolder(config.patientName));
}

bool SaveSettings(const SysConfig& config, int flags) {
    const std::string path = SettingsFilePath();
    // Loading first keeps the stored values of sections whose flag is not set.
    IniFile ini = IniFile::Load(path);
    if (flags & SaveUVCConfig) {
        const UVCConfig& uvc = config.uvcConfig;
        ini.SetInt("UVCConfig", "index", uvc.index);
        ini.SetString("UVCConfig", "name", uvc.name);
        ini.SetInt("UVCConfig", "dataformat", uvc.dataformat);
        ini.SetInt("UVCConfig", "width", uvc.width);
        ini.SetInt("UVCConfig", "height", uvc.height);
        ini.SetInt("UVCConfig", "framerate", uvc.framerate);
    }
    if (flags & SavePatient) {
        ini.SetString("Patient", "name", config.patientName);
    }
    if (flags & SaveProfile) {
        const Profile& p = config.profile;
        ini.SetInt("Profile", "VideoMode", p.VideoMode);
        ini.SetInt("Profile", "Language", p.Language);
        ini.SetInt("Profile", "ScreenRation", p.ScreenRation);
        ini.SetInt("Profile", "ImageRotary", p.ImageRotary);
        ini.SetInt("Profile", "DualScreen", p.DualScreen);
        ini.SetInt("Profile", "WIFI", p.WIFI);
    }
    // The result is whatever IniFile::Save reports for the write.
    return ini.Save(path);
}

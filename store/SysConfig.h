#pragma once
// The settings record held by the main window for the whole run, and its
// file syscfg.ini in the program folder.

#include <string>

#include "store/WifiCameraAddress.h"

// Handed as one record to the live video window and the settings panel.
struct Profile {
    int VideoMode = 0;     // 0 high quality, other values high speed
    int Language = 0;      // interface language 0 to 7
    int ScreenRation = 0;  // 0 the picture's own aspect, 1 16:9, 2 4:3
    int ImageRotary = 0;   // bit 0 mirror, bit 1 flip
    int DualScreen = 0;    // 0 or 1 live only, 2 to 5 two-picture layouts
    int WIFI = 0;          // 0 USB camera, other values WiFi camera
};

// The USB camera last chosen; handed as one record to the live video window.
struct UVCConfig {
    int index = -1;  // written, never read back
    std::string name;
    int dataformat = -1;
    int width = 0;
    int height = 0;
    int framerate = 0;
    // The camera's identity, so a restart finds it again by its serial number
    // on whatever port it is plugged into: USB ids (product then vendor),
    // serial number (may be empty) and USB port path.
    std::string vidpid;
    std::string serial;
    std::string port;
    int changed = 0;  // set when a device was chosen in this run; not stored
};

// Keys that also take a picture or start and stop a recording on the live
// page, beside Space and R: key names as Qt writes them ("F13", "P"), several
// separated by commas. USB foot pedals present themselves as keyboards sending
// such keys. Read from [Keys], never written.
struct KeyNames {
    std::string picture = "F13";
    std::string record = "F14";
};

struct SysConfig {
    std::string patientName;
    Profile profile;
    UVCConfig uvcConfig;
    WifiCameraAddress wifiCamera;  // read from the file, never written
    KeyNames keys;
};

enum SaveFlags : int {
    SaveUVCConfig = 1,
    SavePatient = 2,
    SaveProfile = 8,
};

// The settings file: GetDataFolder() + "/syscfg.ini".
std::string SettingsFilePath();

// Reads the file into the record and makes sure the current patient's folder
// exists. A missing or refused patient name becomes "default".
void LoadSettings(SysConfig& config);

// Writes the sections chosen by `flags`, leaving every other line of the file
// as it is. Returns false when the file could not be written, or could not be
// read (then it is not touched); the record keeps its values either way.
bool SaveSettings(const SysConfig& config, int flags);

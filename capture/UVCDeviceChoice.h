#pragma once
// The device and format decision of the selection dialog, without widgets:
// the maker's cameras chosen by their USB ids, the list of every format of
// every camera, and reading a chosen list row back.

#include <string>
#include <string_view>
#include <vector>

#include "capture/CaptureBackend.h"

class CUVCCapture;

inline constexpr char kVidPidMakerA[] = "3822058F";  // MJPG 1280x960 or 640x480 by VideoMode
inline constexpr char kVidPidMakerB[] = "636B0C45";  // MJPG, the first size it offers

struct UVCChoice {
    int index = -1;
    std::string name;
    int format = 0;
    int width = 0;
    int height = 0;
    int frameRate = 0;
    DeviceInfo camera;  // the chosen camera's identity, filled in once it is open
};

// The camera chosen last time, as the settings keep it: found again by its
// serial number on whatever port and node it now sits.
struct RememberedCamera {
    DeviceInfo camera;
    StreamFormat format;
};

// One list row: the texts of the six columns.
struct UVCListRow {
    std::string name, index, format, width, height, frameRate;
};

struct UVCScanResult {
    bool found = false;  // a maker's camera was chosen
    UVCChoice choice;
    std::vector<UVCListRow> rows;
};

// Lists every camera and its formats and applies the maker's-camera rules (a
// later match wins). Without a maker's camera, the remembered camera is chosen
// when it has a serial number, the same serial is present and it still offers
// the remembered format. Leaves every slot of the capture released.
UVCScanResult ScanCameras(CUVCCapture& capture, int videoMode,
                          const RememberedCamera& remembered = {});

// "RGB24", "RGB32", "YUV422", "MJPG" or "Unknown", and back (0 for others).
const char* FormatName(int code);
int FormatCodeFromName(std::string_view name);

// A list number: optional leading '-', decimal digits; any other character
// gives -1, an empty text 0.
int ParseListNumber(std::string_view text);

UVCChoice ChoiceFromRow(const UVCListRow& row);

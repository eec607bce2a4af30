/*
 * Scans every camera for the selection dialog. It releases all slots, enumerates, applies the
 * maker rules per camera, binds each camera to list its modes as text rows and notes the first
 * camera matching the remembered one, then releases all slots again. ChooseMakerCamera can release
 * a slot through HasMjpegMode, so each camera is bound afresh after it. ChoiceFromRow later turns
 * the row texts back into a choice.
 */
#include "capture/UVCDeviceChoice.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

#include "capture/UVCCapture.h"

namespace {

// Each match overwrites result.choice, so the last matching camera wins. kVidPidMakerA cameras get
// 1280x960 in video mode 0 and 640x480 otherwise, without asking the camera. kVidPidMakerB cameras
// get the first of the four sizes, in that order, that they offer as MJPG, and nothing if they
// offer none.
void ChooseMakerCamera(CUVCCapture& capture, int index, int videoMode, UVCScanResult& result) {
    const DeviceSlot& slot = *capture.Slot(index);
    auto choose = [&](int w, int h) {
        result.choice = {index, slot.info.name, kFormatMjpg, w, h, 30};
        result.found = true;
    };
    if (slot.info.vidPid == kVidPidMakerA) {
        videoMode == 0 ? choose(1280, 960) : choose(640, 480);
    } else if (slot.info.vidPid == kVidPidMakerB) {
        static constexpr int kSizes[][2] = {{400, 400}, {1280, 720}, {960, 960}, {960, 720}};
        for (const auto& s : kSizes) {
            if (capture.HasMjpegMode(index, s[0], s[1])) {
                choose(s[0], s[1]);
                break;
            }
        }
    }
}

}  // namespace

UVCScanResult ScanCameras(CUVCCapture& capture, int videoMode, const RememberedCamera& remembered) {
    UVCScanResult result;
    std::optional<UVCChoice> rememberedChoice;
    capture.ReleaseAll();
    const int count = capture.EnumerateDevices();
    for (int i = 0; i < count; ++i) {
        std::printf("%s:%d VID&PID:%s\n", "CUVCSrcSelDlg::InitCfg", __LINE__,
                    capture.Slot(i)->info.vidPid.c_str());
        ChooseMakerCamera(capture, i, videoMode, result);
        // Prints the choice so far, which may belong to an earlier camera or still be 0x0.
        std::printf("%s:%d choose device:%dx%d\n", "CUVCSrcSelDlg::InitCfg", __LINE__,
                    result.choice.width, result.choice.height);
        std::vector<StreamFormat> formats;
        if (!capture.BindDevice(i)) {
            continue;  // a camera that cannot be opened gets no rows
        }
        capture.EnumerateFormats(i, formats);
        const DeviceInfo& info = capture.Slot(i)->info;
        const StreamFormat& wanted = remembered.format;
        // Only the first matching camera is kept. Both serials must be non-empty, and an equal
        // mode must be among those listed.
        if (!rememberedChoice && !remembered.camera.serial.empty() && !info.serial.empty() &&
            SameCamera(remembered.camera, info) &&
            std::find(formats.begin(), formats.end(), wanted) != formats.end()) {
            rememberedChoice =
                UVCChoice{i, info.name, wanted.code, wanted.width, wanted.height, wanted.fps};
        }
        for (const StreamFormat& f : formats) {
            result.rows.push_back({capture.Slot(i)->info.name, std::to_string(i),
                                   FormatName(f.code), std::to_string(f.width),
                                   std::to_string(f.height), std::to_string(f.fps)});
        }
    }
    capture.ReleaseAll();
    // A maker camera takes precedence over the remembered one.
    if (!result.found && rememberedChoice) {
        result.choice = *rememberedChoice;
        result.found = true;
    }
    return result;
}

const char* FormatName(int code) {
    switch (code) {
        case kFormatRgb24:
            return "RGB24";
        case kFormatRgb32:
            return "RGB32";
        case kFormatYuy2:
            return "YUV422";
        case kFormatMjpg:
            return "MJPG";
        default:
            return "Unknown";
    }
}

int FormatCodeFromName(std::string_view name) {
    for (int code : {kFormatYuy2, kFormatRgb24, kFormatRgb32, kFormatMjpg}) {
        if (name == FormatName(code)) {
            return code;
        }
    }
    return kFormatNone;
}

// Examples: "42" gives 42, "-7" gives -7, "4a" gives -1, "-" and "" give 0, and a twenty-digit
// number gives INT_MAX.
int ParseListNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        // Saturate instead of overflowing on an absurdly long number.
        value = value * 10 + (c - '0');
        if (value > INT_MAX) {
            value = INT_MAX;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

UVCChoice ChoiceFromRow(const UVCListRow& row) {
    return {ParseListNumber(row.index),     row.name,
            FormatCodeFromName(row.format), ParseListNumber(row.width),
            ParseListNumber(row.height),    ParseListNumber(row.frameRate)};
}

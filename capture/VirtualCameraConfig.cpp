/*
 * Builds virtual camera specs from the VirtualCamera ini section through a key lookup.
 * ReadVirtualCameras checks Enabled and reads Count, capped at kMaxVirtualCameras. For keys
 * numbered from 1, it reads name, VidPid, serial and format list, and ParseVirtualFormats turns
 * the list into modes. Cameras whose list yields no mode are dropped.
 */
#include "capture/VirtualCameraConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

int FormatCodeByName(std::string_view name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper == "YUYV" || upper == "YUY2") {
        return kFormatYuy2;
    }
    if (upper == "MJPG") {
        return kFormatMjpg;
    }
    if (upper == "RGB24") {
        return kFormatRgb24;
    }
    if (upper == "RGB32") {
        return kFormatRgb32;
    }
    return kFormatNone;
}

// Reads a positive number up to the first character of stop (or the end).
bool ReadNumber(std::string_view& s, char stop, int& value) {
    // With stop 0, the whole rest is read; otherwise the stop character must be present and is
    // consumed with the digits. Example: "640x480@30" with 'x' gives 640 and leaves "480@30".
    std::size_t end = stop ? s.find(stop) : s.size();
    if (end == std::string_view::npos) {
        return false;
    }
    std::string_view digits = s.substr(0, end);
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing characters, overflow, zero and negative numbers all fail.
    if (ec != std::errc() || p != digits.data() + digits.size() || value <= 0) {
        return false;
    }
    s.remove_prefix(stop ? end + 1 : end);
    return true;
}

bool IsVidPid(const std::string& s) {
    return s.size() == 8 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// The key's whole number; 0 when it is missing or not a number.
int ReadKeyNumber(const IniLookup& lookup, const std::string& key) {
    int value = 0;
    std::optional<std::string> text = lookup(key);
    std::string_view s = text ? Trim(*text) : std::string_view();
    return !s.empty() && ReadNumber(s, 0, value) ? value : 0;
}

}  // namespace

std::vector<StreamFormat> ParseVirtualFormats(std::string_view text) {
    std::vector<StreamFormat> formats;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view entry = Trim(text.substr(0, comma));
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);

        std::size_t space = entry.find(' ');
        // An entry with no space between name and size is skipped, as is an empty one between two
        // commas.
        if (space == std::string_view::npos) {
            continue;
        }
        StreamFormat f;
        f.code = FormatCodeByName(entry.substr(0, space));
        std::string_view rest = Trim(entry.substr(space + 1));
        constexpr int kMaxSide = 8192;  // keeps width x height x 4 well inside int
        // Example: "YUYV 641x480@30" is dropped, because YUY2 packs two pixels into four bytes and
        // needs an even width. "MJPG 640x480@30fps" fails because the rate must end the entry.
        if (f.code != kFormatNone && ReadNumber(rest, 'x', f.width) &&
            ReadNumber(rest, '@', f.height) && ReadNumber(rest, 0, f.fps) && f.width <= kMaxSide &&
            f.height <= kMaxSide && f.fps <= 1000 && (f.code != kFormatYuy2 || f.width % 2 == 0)) {
            formats.push_back(f);
        }
    }
    return formats;
}

bool VirtualCamerasEnabled(const IniLookup& lookup) {
    return ReadKeyNumber(lookup, "Enabled") == 1;
}

std::vector<VirtualCameraSpec> ReadVirtualCameras(const IniLookup& lookup) {
    std::vector<VirtualCameraSpec> cameras;
    if (!VirtualCamerasEnabled(lookup)) {
        return cameras;
    }
    // A missing or non-numeric Count reads as 0, giving no cameras.
    const int count = std::min(ReadKeyNumber(lookup, "Count"), kMaxVirtualCameras);
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        VirtualCameraSpec spec;
        spec.name = lookup("Name" + n).value_or("Virtual Camera " + n);
        std::string vidPid = lookup("VidPid" + n).value_or("");
        // Upper-cased before the check, so lower-case hex is accepted and stored upper-case like
        // the ids read from sysfs.
        std::transform(vidPid.begin(), vidPid.end(), vidPid.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        spec.vidPid = IsVidPid(vidPid) ? vidPid : std::string();
        spec.serial = lookup("Serial" + n).value_or("");
        // A camera without a Formats key gets one YUYV 640x480 mode at 30 frames per second; a key
        // whose entries all fail leaves the camera out.
        spec.formats = ParseVirtualFormats(lookup("Formats" + n).value_or("YUYV 640x480@30"));
        if (!spec.formats.empty()) {
            cameras.push_back(std::move(spec));
        }
    }
    return cameras;
}

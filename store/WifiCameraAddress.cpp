/*
 * Reads where the WiFi camera is reached from the settings file's WifiCamera section, one key at a
 * time, keeping the default for any value that fails its check and printing a line about each
 * refused one. Shared helpers parse strict decimals and compare words without case. The address's
 * methods turn host and port into the strings the camera library and the RTSP decoder take.
 */
#include "store/WifiCameraAddress.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "store/IniFile.h"

namespace {

// A whole decimal number of 1 to `maxDigits` digits without a leading zero; -1 otherwise.
int ParseDecimal(std::string_view text, std::size_t maxDigits) {
    // A lone "0" passes but "08" does not; callers check the range, since five digits still allow
    // 99999.
    if (text.empty() || text.size() > maxDigits || (text.size() > 1 && text.front() == '0')) {
        return -1;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        // At most five digits reach here, so the sum cannot overflow an int.
        value = value * 10 + (c - '0');
    }
    return value;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The port under `key` when it is one of 1 to 65535; `port` is kept otherwise.
void ReadPort(const IniFile& ini, const char* key, int& port) {
    if (const auto text = ini.GetString(kWifiCameraSection, key)) {
        const int value = ParseDecimal(*text, 5);
        if (value >= 1 && value <= 65535) {
            port = value;
        } else {
            std::printf("%s:%d refused camera %s\n", "ReadWifiCameraAddress", __LINE__, key);
        }
    }
}

std::string LibraryAddressOf(const std::string& host, int port) {
    return port == kDefaultWifiCameraPort ? host : host + ":" + std::to_string(port);
}

}  // namespace

std::string WifiCameraAddress::LibraryAddress() const {
    return LibraryAddressOf(host, port);
}

std::string WifiCameraAddress::ControlAddress() const {
    return LibraryAddressOf(host, stream == Stream::Rtsp ? httpPort : port);
}

std::string WifiCameraAddress::RtspUrl() const {
    return "rtsp://" + host + ":" + std::to_string(port) + "/live";
}

bool IsDottedIPv4(std::string_view text) {
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.');
        // Only the fourth part may lack a following dot: "1.2.3" fails at its third part, and
        // "1.2.3.4.5" fails at its fourth.
        if ((dot == std::string_view::npos) != (part == 3)) {
            return false;
        }
        const int value = ParseDecimal(text.substr(0, dot), 3);
        if (value < 0 || value > 255) {
            return false;
        }
        text.remove_prefix(dot == std::string_view::npos ? text.size() : dot + 1);
    }
    return true;
}

WifiCameraAddress ReadWifiCameraAddress(const IniFile& ini) {
    WifiCameraAddress address;
    // Stream is read before Port so that RTSP's default 554 is set first and an explicit Port
    // still overrides it.
    if (const auto stream = ini.GetString(kWifiCameraSection, "Stream")) {
        if (EqualsNoCase(*stream, "rtsp")) {
            address.stream = WifiCameraAddress::Stream::Rtsp;
            address.port = kDefaultRtspPort;
        } else if (!EqualsNoCase(*stream, "http")) {
            std::printf("%s:%d refused camera stream\n", "ReadWifiCameraAddress", __LINE__);
        }
    }
    if (const auto host = ini.GetString(kWifiCameraSection, "Address")) {
        if (IsDottedIPv4(*host)) {
            address.host = *host;
        } else {
            std::printf("%s:%d refused camera address\n", "ReadWifiCameraAddress", __LINE__);
        }
    }
    ReadPort(ini, "Port", address.port);
    ReadPort(ini, "HttpPort", address.httpPort);
    return address;
}

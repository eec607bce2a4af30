#pragma once
// Where the WiFi camera is reached: its IPv4 address, port, stream kind and,
// beside an RTSP stream, the port of its HTTP key and value requests, read
// from the settings file's section WifiCamera (keys Address, Port, Stream and
// HttpPort). The settings file can be edited by anyone, so only a dotted IPv4
// address, ports of 1 to 65535 and the stream "http" or "rtsp" are taken;
// anything else gives the default.

#include <string>
#include <string_view>

class IniFile;

inline constexpr char kWifiCameraSection[] = "WifiCamera";
// The camera's own network address and its HTTP port.
inline constexpr char kDefaultWifiCameraHost[] = "192.168.1.1";
inline constexpr int kDefaultWifiCameraPort = 80;
inline constexpr int kDefaultRtspPort = 554;

struct WifiCameraAddress {
    // MJPEG over HTTP through the camera library, or an RTSP stream through
    // the playback decoder.
    enum class Stream { Http, Rtsp };

    std::string host = kDefaultWifiCameraHost;
    int port = kDefaultWifiCameraPort;
    Stream stream = Stream::Http;
    // With an RTSP stream, the port the camera answers key and value requests on.
    int httpPort = kDefaultWifiCameraPort;

    // The address text the camera library takes: the dotted address alone for
    // the default port, which a camera maker's library expects, else "host:port".
    std::string LibraryAddress() const;
    // The same for the key and value requests: the stream's own address with
    // MJPEG over HTTP, the HTTP port beside an RTSP stream.
    std::string ControlAddress() const;
    // rtsp://host:port/live
    std::string RtspUrl() const;
};

WifiCameraAddress ReadWifiCameraAddress(const IniFile& ini);

// Four decimal numbers 0 to 255 joined by dots, nothing else (no leading zeros,
// which some readers take as octal).
bool IsDottedIPv4(std::string_view text);

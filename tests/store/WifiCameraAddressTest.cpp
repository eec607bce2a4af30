// The WiFi camera's address and port from the settings file: taken only when
// they cannot change what the camera library is asked for.

#include "store/WifiCameraAddress.h"

#include <gtest/gtest.h>

#include "store/IniFile.h"

namespace {

TEST(WifiCameraAddress, DefaultsWhenTheSectionIsMissing) {
    const WifiCameraAddress address = ReadWifiCameraAddress(IniFile::Parse("[Profile]\nWIFI=1\n"));
    EXPECT_EQ(address.host, kDefaultWifiCameraHost);
    EXPECT_EQ(address.port, kDefaultWifiCameraPort);
    // A camera maker's library takes the dotted address alone.
    EXPECT_EQ(address.LibraryAddress(), kDefaultWifiCameraHost);
}

TEST(WifiCameraAddress, LibraryAddressNamesOnlyAPortOtherThanTheDefault) {
    EXPECT_EQ((WifiCameraAddress{"127.0.0.1", 80}).LibraryAddress(), "127.0.0.1");
    EXPECT_EQ((WifiCameraAddress{"127.0.0.1", 8080}).LibraryAddress(), "127.0.0.1:8080");
}

TEST(WifiCameraAddress, ValuesAreTakenOnlyWhenWellFormed) {
    const struct {
        const char* address;
        const char* portText;
        bool hostTaken;
        int port;
    } cases[] = {
        {"127.0.0.1", "8554", true, 8554},
        {"127.0.0.1", "65535", true, 65535},
        {"127.0.0.1/stream?x=", "1", false, 1},
        {"127.0.0.1:99", "0", false, kDefaultWifiCameraPort},
        {"127.0.0.256", "65536", false, kDefaultWifiCameraPort},
        {"127.0.0", "80abc", false, kDefaultWifiCameraPort},
        {"127.0.0.1.1", "-80", false, kDefaultWifiCameraPort},
        {"127.00.0.1", "080", false, kDefaultWifiCameraPort},
        {"localhost", "", false, kDefaultWifiCameraPort},
        {"127..0.1", "99999999999", false, kDefaultWifiCameraPort},
        {"", " 80", false, kDefaultWifiCameraPort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " port " + c.portText);
        const IniFile ini = IniFile::Parse(std::string("[wificamera]\naddress=") + c.address +
                                           "\nPORT=" + c.portText + "\n");
        const WifiCameraAddress address = ReadWifiCameraAddress(ini);
        EXPECT_EQ(address.host, c.hostTaken ? std::string(c.address) : kDefaultWifiCameraHost);
        EXPECT_EQ(address.port, c.port);
    }
}

// Stream=rtsp gives the RTSP URL, on port 554 unless a port is named; any
// other value keeps the HTTP stream.
TEST(WifiCameraAddress, StreamKind) {
    using Stream = WifiCameraAddress::Stream;
    const struct {
        const char* lines;
        Stream stream;
        int port;
    } cases[] = {
        {"", Stream::Http, kDefaultWifiCameraPort},
        {"Stream=http\n", Stream::Http, kDefaultWifiCameraPort},
        {"Stream=rtsp\n", Stream::Rtsp, kDefaultRtspPort},
        {"stream=RTSP\nPort=8554\n", Stream::Rtsp, 8554},
        {"Port=8554\nStream=rtsp\n", Stream::Rtsp, 8554},
        {"Stream=rtsp://127.0.0.1/x\n", Stream::Http, kDefaultWifiCameraPort},
        {"Stream=file\n", Stream::Http, kDefaultWifiCameraPort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const WifiCameraAddress address = ReadWifiCameraAddress(
            IniFile::Parse(std::string("[WifiCamera]\nAddress=127.0.0.1\n") + c.lines));
        EXPECT_EQ(address.stream, c.stream);
        EXPECT_EQ(address.port, c.port);
    }
    EXPECT_EQ((WifiCameraAddress{"127.0.0.1", 8554}).RtspUrl(), "rtsp://127.0.0.1:8554/live");
}

// The key and value requests go to the stream's own port with MJPEG over
// HTTP, and to HttpPort (80 unless named) beside an RTSP stream.
TEST(WifiCameraAddress, ControlAddressBesideEachStream) {
    const struct {
        const char* lines;
        const char* control;
    } cases[] = {
        {"Port=8080\nHttpPort=9000\n", "127.0.0.1:8080"},
        {"Stream=rtsp\nPort=8554\n", "127.0.0.1"},
        {"Stream=rtsp\nHttpPort=8081\n", "127.0.0.1:8081"},
        {"Stream=rtsp\nHttpPort=0\n", "127.0.0.1"},
        {"Stream=rtsp\nHttpPort=81/x\n", "127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const WifiCameraAddress address = ReadWifiCameraAddress(
            IniFile::Parse(std::string("[WifiCamera]\nAddress=127.0.0.1\n") + c.lines));
        EXPECT_EQ(address.ControlAddress(), c.control);
    }
}

}  // namespace

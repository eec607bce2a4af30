// Virtual cameras as declared in syscfg.ini.

#include <gtest/gtest.h>

#include <map>

#include "capture/VirtualCameraConfig.h"

namespace {

// Wraps a fixed map as an IniLookup that returns nullopt for keys it lacks, so tests can tell an
// absent key from an empty value. The lambda owns the moved map.
IniLookup From(std::map<std::string, std::string> keys) {
    return [keys = std::move(keys)](const std::string& key) -> std::optional<std::string> {
        auto it = keys.find(key);
        return it == keys.end() ? std::nullopt : std::optional(it->second);
    };
}

// Format names are matched without regard to case, and YUYV and YUY2 both give kFormatYuy2. Spaces
// around entries and commas are ignored.
TEST(VirtualCameraConfig, FormatLists) {
    const struct {
        const char* text;
        std::vector<StreamFormat> want;
    } cases[] = {
        {"MJPG 1280x960@30, YUYV 640x480@25",
         {{kFormatMjpg, 1280, 960, 30}, {kFormatYuy2, 640, 480, 25}}},
        {" rgb24 320x240@15 ,RGB32 8x8@1,yuy2 2x2@60",
         {{kFormatRgb24, 320, 240, 15}, {kFormatRgb32, 8, 8, 1}, {kFormatYuy2, 2, 2, 60}}},
        // Unknown names, missing parts, zero, negative, odd YUY2 widths and
        // absurd sizes are skipped; the rest of the list still counts.
        {"H264 640x480@30, MJPG 640x480, MJPG 0x480@30, MJPG 640x-4@30, YUYV 641x480@30,"
         " MJPG 100000x100000@30, MJPG 640x480@30x, MJPG 320x240@30",
         {{kFormatMjpg, 320, 240, 30}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseVirtualFormats(c.text), c.want) << c.text;
    }
}

// Only "1" switches it on; "yes" counts as off. Enabled with Count 0 is a separate state:
// VirtualCamerasEnabled is true, yet the camera list is empty.
TEST(VirtualCameraConfig, OffUnlessEnabled) {
    EXPECT_TRUE(ReadVirtualCameras(From({})).empty());
    EXPECT_TRUE(ReadVirtualCameras(From({{"Enabled", "0"}, {"Count", "2"}})).empty());
    EXPECT_TRUE(ReadVirtualCameras(From({{"Enabled", "yes"}, {"Count", "2"}})).empty());
    EXPECT_FALSE(VirtualCamerasEnabled(From({{"Enabled", "yes"}, {"Count", "2"}})));
    // On with no camera: a machine without any, the real ones not used either.
    EXPECT_TRUE(VirtualCamerasEnabled(From({{"Enabled", "1"}, {"Count", "0"}})));
    EXPECT_TRUE(ReadVirtualCameras(From({{"Enabled", "1"}, {"Count", "0"}})).empty());
}

TEST(VirtualCameraConfig, CamerasWithDefaultsAndCheckedIds) {
    auto cams = ReadVirtualCameras(From({{"Enabled", "1"},
                                         {"Count", "4"},
                                         {"Name1", "Otoscope"},
                                         {"VidPid1", "3822058f"},
                                         {"Formats1", "MJPG 1280x960@30"},
                                         {"VidPid2", "../etc"},
                                         {"Formats3", "nothing usable"}}));
    // Camera 3 is dropped, so list positions 0, 1 and 2 hold cameras 1, 2 and 4. Default names use
    // the camera's number from the config, not its list position. VidPid is uppercased, and a
    // value like "../etc" is refused and left empty. With no Formats key, the default is YUY2
    // 640x480@30.
    ASSERT_EQ(cams.size(), 3u);  // camera 3 has no usable format
    EXPECT_EQ(cams[0].name, "Otoscope");
    EXPECT_EQ(cams[0].vidPid, "3822058F");
    EXPECT_EQ(cams[0].formats, (std::vector<StreamFormat>{{kFormatMjpg, 1280, 960, 30}}));
    EXPECT_EQ(cams[1].name, "Virtual Camera 2");
    EXPECT_EQ(cams[1].vidPid, "");
    EXPECT_EQ(cams[1].formats, (std::vector<StreamFormat>{{kFormatYuy2, 640, 480, 30}}));
    EXPECT_EQ(cams[2].name, "Virtual Camera 4");

    // A Count above kMaxVirtualCameras is capped at that maximum.
    auto many = ReadVirtualCameras(From({{"Enabled", "1"}, {"Count", "1000"}}));
    EXPECT_EQ(many.size(), static_cast<std::size_t>(kMaxVirtualCameras));
}

}  // namespace

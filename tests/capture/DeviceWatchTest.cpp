// The watch for arriving capture nodes, on a folder of its own (inotify).

#include "capture/DeviceWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/capture/CaptureTestUtil.h"

namespace fs = std::filesystem;

namespace {

TEST(DeviceWatch, ReportsEachArrivingVideoNodeOnce) {
    TempDir tmp;
    DeviceWatch watch(tmp.path().string());
    ASSERT_TRUE(watch.Active());
    EXPECT_FALSE(watch.TakeArrival());

    const struct {
        const char* name;
        bool arrives;
    } cases[] = {
        {"video12", true}, {"video", false}, {"video1a", false},
        {"media0", false}, {"vbi0", false},  {"video0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(tmp.path() / c.name) << "";
        EXPECT_EQ(watch.TakeArrival(), c.arrives);
        EXPECT_FALSE(watch.TakeArrival()) << "reported twice";
    }
    // A node given its permissions after it was made counts again.
    fs::permissions(tmp.path() / "video12", fs::perms::owner_read);
    EXPECT_TRUE(watch.TakeArrival());
}

TEST(DeviceWatch, MissingFolderWatchesNothing) {
    TempDir tmp;
    DeviceWatch watch((tmp.path() / "gone").string());
    EXPECT_FALSE(watch.Active());
    EXPECT_FALSE(watch.TakeArrival());
}

}  // namespace

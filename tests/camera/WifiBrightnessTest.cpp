// The WiFi brightness worker against a fake camera library that keeps a level.

#include "camera/WifiBrightness.h"

#include <gtest/gtest.h>

#include <vector>

#include "FakeMlBrightness.h"
#include "tests/common/WaitFor.h"

namespace {

using namespace std::chrono_literals;

std::unique_ptr<WifiBrightness> MakeWorker() {
    return std::make_unique<WifiBrightness>(std::make_unique<MlCamera>(FAKE_ML_BRIGHTNESS),
                                            "127.0.0.1:8080");
}

TEST(WifiBrightness, NextLevel) {
    struct Case {
        int level;
        bool down;
        int next;
    };
    const Case cases[] = {{100, false, 100}, {80, false, 100}, {81, false, 81}, {0, false, 20},
                          {20, true, 0},     {10, true, 10},   {0, true, 0},    {55, true, 35}};
    for (const Case& c : cases) {
        EXPECT_EQ(NextWifiBrightness(c.level, c.down), c.next)
            << c.level << (c.down ? " down" : " up");
    }
}

// One press: one read, then the next level written back, changed or not; a
// camera that does not answer gets no write.
TEST(WifiBrightness, PressReadsAndWritesOnce) {
    FakeWifiLibrary fake;
    ASSERT_TRUE(fake.Loaded());
    struct Case {
        int level;
        bool down;
        std::vector<int> writes;
    };
    const Case cases[] = {
        {100, false, {100}}, {80, false, {100}}, {20, true, {0}}, {-1, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        fake.Reset(c.level);
        auto worker = MakeWorker();
        ASSERT_TRUE(worker->Press(c.down));
        // Ending the worker drops a press whose write has not begun, so the
        // worker ends only once the press has had its chance to write.
        ASSERT_TRUE(
            WaitFor([&] { return fake.Reads() == 1 && fake.Writes().size() == c.writes.size(); }));
        worker.reset();
        EXPECT_EQ(fake.Writes(), c.writes);
        EXPECT_EQ(fake.Reads(), 1);
    }
}

// Two quick presses while the camera is slow to answer: each reads what the
// one before wrote, so neither step is lost.
TEST(WifiBrightness, QuickPressesRunInOrder) {
    FakeWifiLibrary fake;
    fake.Reset(40, 100);
    auto worker = MakeWorker();
    ASSERT_TRUE(worker->Press(false));
    ASSERT_TRUE(worker->Press(false));
    ASSERT_TRUE(WaitFor([&] { return fake.Writes().size() == 2; }));
    EXPECT_EQ(fake.Writes(), (std::vector<int>{60, 80}));
    EXPECT_EQ(fake.Reads(), 2);
}

// At most eight presses wait; stopping during a slow read drops them, lets the
// read finish and writes nothing after it.
TEST(WifiBrightness, PendingPressesAreBoundedAndDroppedAtStop) {
    FakeWifiLibrary fake;
    fake.Reset(40, 500);
    auto worker = MakeWorker();
    ASSERT_TRUE(worker->Press(false));
    ASSERT_TRUE(WaitFor([&] { return fake.Reads() == 1; }));  // the first is in flight
    for (std::size_t i = 0; i < WifiBrightness::kMaxPending; ++i) {
        EXPECT_TRUE(worker->Press(true)) << i;
    }
    EXPECT_FALSE(worker->Press(true));
    worker->Stop();
    EXPECT_EQ(fake.Reads(), 1);
    EXPECT_TRUE(fake.Writes().empty());
    EXPECT_FALSE(worker->Press(true));
}

TEST(WifiBrightness, MissingLibraryChangesNothing) {
    WifiBrightness worker(std::make_unique<MlCamera>("/nonexistent/libml_camera.so"),
                          "127.0.0.1:8080");
    EXPECT_TRUE(worker.Press(false));
    worker.Stop();
}

}  // namespace

// The controller link against a fake controller, with short timings.

#include "camera/I2CCtrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "FakeController.h"
#include "tests/common/ToolRunner.h"
#include "tests/common/WaitFor.h"

namespace {

using namespace std::chrono_literals;

I2CTimings FastTimings() {
    I2CTimings timings;
    timings.startDelay = 20ms;
    timings.pass = 1ms;
    timings.busRelease = 1ms;
    timings.passesPerRead = 3;
    return timings;
}

struct Events {
    std::mutex lock;
    std::vector<int> codes;

    std::function<void(int)> Sink() {
        return [this](int code) {
            std::lock_guard guard(lock);
            codes.push_back(code);
        };
    }
    std::vector<int> Codes() {
        std::lock_guard guard(lock);
        return codes;
    }
};

bool WaitForState(const CI2CCtrl& link, int state) {
    return WaitFor([&] { return link.State() == state; });
}

// A link whose worker has opened the fake controller and runs.
class RunningLink : public ::testing::Test {
  protected:
    void SetUp() override {
        link.SetEventSink(events.Sink());
        link.Start();
        ASSERT_TRUE(WaitForState(link, kI2CRunning));
    }

    FakeController controller;  // outlives the link's worker
    Events events;
    CI2CCtrl link{controller.Calls(), FastTimings()};
};

// Without a controller, or one that cannot be opened, the worker ends in
// state 5 and stopping it closes only what was opened.
TEST(I2CCtrl, NoControllerEndsInStateFive) {
    struct Case {
        const char* name;
        bool library;
        int initialize;
        int configure;
        std::vector<std::string> calls;  // up to and including Stop
    };
    const Case cases[] = {
        {"no library", false, 1, 1, {}},
        {"no controller", true, 0, 1, {"init"}},
        {"bus refused", true, 1, 0x100, {"init", "take", "uninit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeController controller(c.initialize, c.configure);
        CI2CCtrl link(c.library ? controller.Calls() : nullptr, FastTimings());
        link.Start();
        EXPECT_EQ(link.State(), kI2CStarting);
        ASSERT_TRUE(WaitForState(link, kI2CNoController));
        link.Start();  // a failed controller is not tried again before Stop
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(link.State(), kI2CNoController);
        link.Stop();
        EXPECT_EQ(link.State(), kI2CIdle);
        EXPECT_EQ(controller.Log(), c.calls);
    }
}

TEST_F(RunningLink, ButtonEventReachesTheSinkOnce) {
    controller.LatchButton(256);
    ASSERT_TRUE(WaitFor([&] { return !events.Codes().empty(); }));
    // Several more reads find nothing new.
    const std::size_t reads = controller.Count("read");
    ASSERT_TRUE(WaitFor([&] { return controller.Count("read") >= reads + 3; }));
    EXPECT_EQ(events.Codes(), std::vector<int>{256});
    controller.LatchButton(512);
    ASSERT_TRUE(WaitFor([&] { return events.Codes().size() == 2; }));
    EXPECT_EQ(events.Codes()[1], 512);
}

TEST_F(RunningLink, ReadFailureStopsTheWorkerAndReleasesTheBus) {
    controller.FailReads();
    ASSERT_TRUE(WaitForState(link, kI2CStopped));
    std::vector<std::string> log = controller.Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "read");
    EXPECT_EQ(log[log.size() - 2], "release");
    EXPECT_EQ(log[log.size() - 1], "release");
    // A stopped link sends nothing more; Stop closes the library once.
    const std::size_t calls = controller.CallCount();
    link.QueueWrite(kI2CStepBrighter);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(controller.CallCount(), calls);
    link.Stop();
    log = controller.Log();
    EXPECT_EQ(log.back(), "uninit");
    EXPECT_EQ(controller.Count("uninit"), 1u);
}

// A queued write leaves once, whole; a second one while the first is still
// pending is refused; after it went, the next is taken.
TEST_F(RunningLink, QueuedWriteIsSentOnce) {
    controller.HoldWrites(true);
    ASSERT_TRUE(link.QueueWrite(kI2CStepDarker));
    ASSERT_TRUE(WaitFor([&] { return controller.Count("write") == 1; }));
    EXPECT_TRUE(link.WritePending());
    EXPECT_FALSE(link.QueueWrite(kI2CStepBrighter));
    controller.HoldWrites(false);
    ASSERT_TRUE(WaitFor([&] { return !link.WritePending(); }));
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(controller.Writes().size(), 1u);
    EXPECT_EQ(controller.Writes()[0], (FakeController::Record{0x20, 0x82, 0x01, 0xFF, 0xFF}));

    ASSERT_TRUE(link.QueueWrite(kI2CStepBrighter));
    ASSERT_TRUE(WaitFor([&] { return controller.Writes().size() == 2; }));
    EXPECT_EQ(controller.Writes()[1], (FakeController::Record{0x20, 0x82, 0x01, 0x01, 0x01}));
    EXPECT_EQ(link.State(), kI2CRunning);
}

TEST_F(RunningLink, WriteFailureStopsTheWorker) {
    controller.FailWrites();
    link.QueueWrite(kI2CStepBrighter);
    ASSERT_TRUE(WaitForState(link, kI2CStopped));
    EXPECT_EQ(controller.Log().back(), "release");
}

// Leaving the live page lets the bus go; coming back takes it again.
TEST_F(RunningLink, ReleaseLetsTheBusGoUntilStart) {
    link.Release();
    ASSERT_TRUE(WaitFor([&] { return link.Command() == kI2CReleased; }));
    EXPECT_EQ(controller.Count("release"), 2u);
    // Released: no reads, events wait in the controller.
    controller.LatchButton(256);
    const std::size_t reads = controller.Count("read");
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(controller.Count("read"), reads);

    link.Start();
    EXPECT_EQ(link.Command(), kI2CRun);
    ASSERT_TRUE(WaitFor([&] { return events.Codes() == std::vector<int>{256}; }));
    EXPECT_EQ(controller.Count("take"), 2u);
}

// Stop ends the worker promptly from every state; once it returned neither
// the library nor the sink is called again, and the link is idle.
TEST(I2CCtrl, StopInEveryStateIsPromptAndFinal) {
    enum Reach { Idle, Starting, Running, Released, Stopped, NoController };
    for (Reach reach : {Idle, Starting, Running, Released, Stopped, NoController}) {
        SCOPED_TRACE(reach);
        FakeController controller(reach == NoController ? 0 : 1);
        Events events;
        I2CTimings timings = FastTimings();
        if (reach == Starting) {
            timings.startDelay = 60s;  // Stop must wake it, not wait it out
        }
        CI2CCtrl link(controller.Calls(), timings);
        link.SetEventSink(events.Sink());
        if (reach != Idle) {
            link.Start();
        }
        const int expected[] = {kI2CIdle,    kI2CStarting, kI2CRunning,
                                kI2CRunning, kI2CRunning,  kI2CNoController};
        ASSERT_TRUE(WaitForState(link, expected[reach]));
        if (reach == Released) {
            link.Release();
            ASSERT_TRUE(WaitFor([&] { return link.Command() == kI2CReleased; }));
        } else if (reach == Stopped) {
            controller.FailReads();
            ASSERT_TRUE(WaitForState(link, kI2CStopped));
        }
        controller.LatchButton(256);

        const auto began = std::chrono::steady_clock::now();
        link.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
        EXPECT_EQ(link.State(), kI2CIdle);
        const std::size_t calls = controller.CallCount();
        const std::size_t events_seen = events.Codes().size();
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(controller.CallCount(), calls);
        EXPECT_EQ(events.Codes().size(), events_seen);
        const bool opened = reach == Running || reach == Released || reach == Stopped;
        EXPECT_EQ(controller.Count("uninit"), opened ? 1u : 0u);
        if (opened) {
            EXPECT_EQ(controller.Log().back(), "uninit");
            // Every time the bus was taken it was let go, with the two calls.
            EXPECT_EQ(controller.Count("release"), 2 * controller.Count("take"));
        }
    }
}

// A write in flight when Stop comes: the library is closed only after it.
TEST_F(RunningLink, StopWaitsForTheCallInFlightBeforeClosing) {
    controller.HoldWrites(true);
    link.QueueWrite(kI2CStepBrighter);
    ASSERT_TRUE(WaitFor([&] { return controller.Count("write") == 1; }));
    std::thread letGo([&] {
        std::this_thread::sleep_for(100ms);
        controller.HoldWrites(false);
    });
    link.Stop();
    letGo.join();
    const std::vector<std::string> log = controller.Log();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[log.size() - 4], "write");
    EXPECT_EQ(log[log.size() - 3], "release");
    EXPECT_EQ(log[log.size() - 2], "release");
    EXPECT_EQ(log[log.size() - 1], "uninit");
}

// The stand-in delivered beside the program loads with its five calls and
// reports no controller; a library without all five is refused.
TEST(AcamDll, StandInLoadsAndFindsNoController) {
    const auto calls = LoadAcamDll(std::string(ORVEX_PROGRAM_DIR) + "/" + kAcamLibraryName);
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls->initialize(), 0);
    EXPECT_EQ(LoadAcamDll(FAKE_ACAM_INCOMPLETE), nullptr);
    EXPECT_EQ(LoadAcamDll("/nonexistent/libACamDll.so"), nullptr);

    CI2CCtrl link(calls, FastTimings());
    link.Start();
    EXPECT_TRUE(WaitForState(link, kI2CNoController));
}

TEST(AcamDll, StandInExportsExactlyTheFiveCalls) {
    ORVEX_EXPORTS_CHECKED_IN_PLAIN_BUILD();
    const std::set<std::string> exported =
        ExportedSymbols(std::string(ORVEX_PROGRAM_DIR) + "/" + kAcamLibraryName);
    const std::set<std::string> expected = {"ALC_Initialize T", "ALC_ProcConfigureI2C T",
                                            "ALC_ProcReadFromI2C T", "ALC_ProcWriteToI2C T",
                                            "ALC_UnInitialize T"};
    EXPECT_EQ(exported, expected);
}

}  // namespace

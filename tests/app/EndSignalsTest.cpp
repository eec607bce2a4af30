// The end on SIGTERM, SIGINT and SIGHUP: each reaches the interface thread as
// one call, whichever thread the kernel gave it to; the signals' former
// handling comes back with the object; a second signal ends the process at once.

#include "app/EndSignals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "tests/common/RunUntil.h"

namespace {

TEST(EndSignalsTest, EachSignalCallsTheEndOnceOnTheInterfaceThread) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        struct sigaction before {};
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(sigaction(signal, &ignore, &before), 0);
        int calls = 0;
        std::thread::id calledOn;
        {
            const EndSignals ends([&] {
                ++calls;
                calledOn = std::this_thread::get_id();
            });
            EXPECT_EQ(EndSignals::Received(), 0);
            // Sent to the process from another thread: any thread may take it.
            std::thread([signal] { kill(getpid(), signal); }).join();
            EXPECT_TRUE(RunUntil([&] { return calls == 1; }));
            RunFor(std::chrono::milliseconds(50));
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(calledOn, std::this_thread::get_id());
            EXPECT_EQ(EndSignals::Received(), signal);
        }
        struct sigaction after {};
        ASSERT_EQ(sigaction(signal, &before, &after), 0);
        EXPECT_EQ(after.sa_handler, SIG_IGN) << "the former handling is back";
    }
}

// The orderly end is under way (or stuck): the next signal ends the process
// as if it were not handled, whichever of the three it is.
TEST(EndSignalsDeathTest, ASecondSignalEndsAtOnce) {
    EXPECT_EXIT(
        {
            const EndSignals ends([] {});
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}

}  // namespace

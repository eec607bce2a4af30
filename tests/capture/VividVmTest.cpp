// The V4L2 backend against a real driver: the kernel's vivid test driver in a
// small QEMU machine. Skipped, loudly, when QEMU or the kernel cannot be had.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

TEST(VividVm, EnumeratesStreamsSurvivesUnplugAndFindsTheReloadedCamera) {
    const std::string command = std::string("'") + ORVEX_SOURCE_DIR +
                                "/tests/capture/vm/run-vivid-vm.sh' '" + VIVID_GUEST + "' '" +
                                VIVID_CACHE + "' 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string log;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        log += line;
    }
    const int status = pclose(out);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::printf("%s", log.c_str());
    if (code == 77) {
        std::fprintf(stderr, "\n*** vivid VM test NOT RUN: %s***\n", log.c_str());
        GTEST_SKIP() << "vivid VM test not run: " << log;
    }
    EXPECT_EQ(code, 0) << log;
}

// The WiFi camera source with our camera library against the simulator: the
// pictures, keys and mode the live window takes, its start and stop, and a
// camera that stalls, goes away and comes back, or sends pictures that cannot
// be decoded (also run under ThreadSanitizer).

#include "camera/WifiCamera.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <thread>

#include "camera/MlCamera.h"
#include "frames/FrameMailbox.h"
#include "tests/common/NetworkCamera.h"
#include "tests/common/WaitFor.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

std::shared_ptr<const MlCamera> Library() {
    return std::make_shared<MlCamera>(std::string(ORVEX_PROGRAM_DIR) + "/" + kMlCameraLibraryName);
}

NetworkCamera Simulator(std::vector<std::string> arguments, int port = 0) {
    arguments.insert(arguments.end(), {"--size", "320x240"});
    return NetworkCamera::Simulator(WIFI_CAMSIM, arguments, port);
}

struct Taken {
    int width = 0;
    int height = 0;
    int sequence = 0;
};

// The next picture the video thread would take, within `limit`.
std::optional<Taken> NextPicture(CWifiCamera& camera, milliseconds limit = seconds(10)) {
    Taken taken;
    const bool got = WaitFor(
        [&] {
            FrameMailbox* mailbox = camera.Mailbox();
            FrameSlot* slot = mailbox->AcquireForRead();
            if (slot == nullptr) {
                return false;
            }
            EXPECT_EQ(slot->format, kFormatPackedYuv444);
            taken = {slot->width, slot->height, slot->sequence};
            mailbox->ReleaseAfterRead(*slot);
            return true;
        },
        limit);
    return got ? std::optional(taken) : std::nullopt;
}

TEST(WifiCamera, PicturesArriveWithRisingNumbers) {
    NetworkCamera simulator = Simulator({});
    ASSERT_TRUE(simulator.Running());
    CWifiCamera camera(Library(), simulator.Address());
    ASSERT_TRUE(camera.Start());
    EXPECT_TRUE(camera.HasSignal());
    int last = 0;
    for (int i = 0; i < 10; ++i) {
        const std::optional<Taken> picture = NextPicture(camera);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 320);
        EXPECT_EQ(picture->height, 240);
        EXPECT_GT(picture->sequence, last);
        last = picture->sequence;
    }
}

TEST(WifiCamera, EachKeyPressIsTakenOnceAndTheModeIsKept) {
    NetworkCamera simulator = Simulator({"--mode", "3"});
    ASSERT_TRUE(simulator.Running());
    CWifiCamera camera(Library(), simulator.Address());
    ASSERT_TRUE(camera.Start());
    EXPECT_TRUE(WaitFor([&] { return camera.ReadMode() == 3; }));
    for (const auto& [signal, key] : {std::pair{SIGUSR1, 1}, {SIGUSR2, 2}}) {
        kill(simulator.Pid(), signal);
        int taken = 0;
        ASSERT_TRUE(WaitFor([&] { return (taken = camera.TakeKey()) != 0; }));
        EXPECT_EQ(taken, key);
        // Several key passes later it has not come again.
        EXPECT_FALSE(WaitFor([&] { return camera.TakeKey() != 0; }, milliseconds(500)));
    }
}

TEST(WifiCamera, SizeChangeIsFollowedAndMadeUpSizesSkipped) {
    NetworkCamera simulator =
        Simulator({"--resize-at", "6:640x480", "--huge-at", "3", "--truncate-at", "4"});
    ASSERT_TRUE(simulator.Running());
    CWifiCamera camera(Library(), simulator.Address());
    ASSERT_TRUE(camera.Start());
    std::set<std::pair<int, int>> sizes;
    std::optional<Taken> picture;
    while ((picture = NextPicture(camera)) && picture->width != 640) {
        sizes.insert({picture->width, picture->height});
    }
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->height, 480);
    EXPECT_EQ(sizes, (std::set<std::pair<int, int>>{{320, 240}}));
}

// A camera that keeps sending complete pictures that cannot be decoded (each
// claims 60000 x 60000 pixels) has no signal, like a silent one, and stays so
// through its reconnections; none of its pictures reaches the mailbox.
TEST(WifiCamera, PicturesThatCannotBeDecodedAreNoSignal) {
    NetworkCamera simulator = Simulator({"--undecodable-from", "1"});
    ASSERT_TRUE(simulator.Running());
    CWifiCamera camera(Library(), simulator.Address());
    ASSERT_TRUE(camera.Start());
    EXPECT_TRUE(WaitFor([&] { return !camera.HasSignal(); }, seconds(10)));
    EXPECT_FALSE(NextPicture(camera, milliseconds(2500)));
    EXPECT_FALSE(camera.HasSignal());
}

TEST(WifiCamera, SecondStartStartsNothing) {
    // The fake library counts the previews it was asked to start.
    const auto library = std::make_shared<MlCamera>(FAKE_ML_CAMERA);
    void* fake = dlopen(FAKE_ML_CAMERA, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(fake, nullptr);
    const auto starts = reinterpret_cast<int (*)()>(dlsym(fake, "FakeStartCount"));
    ASSERT_NE(starts, nullptr);
    const int before = starts();
    {
        CWifiCamera camera(library, "127.0.0.1:8554");
        ASSERT_TRUE(camera.Start());
        ASSERT_TRUE(camera.Start());
        EXPECT_TRUE(camera.IsRunning());
        EXPECT_EQ(starts(), before + 1);
    }
    dlclose(fake);
}

// A camera not there when the source starts: no signal at once, and the
// source keeps looking for it, so the camera switched on 3 s later brings its
// pictures. Without the camera library nothing starts.
TEST(WifiCamera, AbsentCameraIsLookedForUntilItComes) {
    const int port = FreeLocalPort();
    const std::string absent = "127.0.0.1:" + std::to_string(port);
    CWifiCamera camera(Library(), absent);
    ASSERT_TRUE(camera.Start());
    EXPECT_TRUE(camera.IsRunning());
    EXPECT_FALSE(camera.HasSignal());
    EXPECT_FALSE(NextPicture(camera, milliseconds(0)));

    std::this_thread::sleep_for(seconds(3));
    NetworkCamera simulator = Simulator({}, port);
    ASSERT_TRUE(simulator.Running());
    EXPECT_TRUE(WaitFor([&] { return camera.HasSignal(); }, seconds(10)));
    const std::optional<Taken> picture = NextPicture(camera);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 320);

    const auto noLibrary = std::make_shared<MlCamera>("/nonexistent/libml_camera.so");
    CWifiCamera unloaded(noLibrary, absent);
    EXPECT_FALSE(unloaded.Start());
    EXPECT_FALSE(unloaded.IsRunning());
    EXPECT_EQ(OpenWifiCamera(noLibrary, absent), nullptr);
}

TEST(WifiCamera, StopDuringAStallReturnsPromptly) {
    NetworkCamera simulator = Simulator({"--stall-at", "3"});
    ASSERT_TRUE(simulator.Running());
    CWifiCamera camera(Library(), simulator.Address());
    ASSERT_TRUE(camera.Start());
    ASSERT_TRUE(NextPicture(camera));
    // The stream has stalled once no picture came for a while.
    while (NextPicture(camera, milliseconds(700))) {
    }
    const auto start = Clock::now();
    camera.Stop();
    EXPECT_LT(Clock::now() - start, milliseconds(1500));
    EXPECT_FALSE(camera.IsRunning());
}

TEST(WifiCamera, CameraThatGoesAwayAndComesBackResumes) {
    NetworkCamera simulator = Simulator({});
    ASSERT_TRUE(simulator.Running());
    const int port = simulator.Port();
    CWifiCamera camera(Library(), simulator.Address());
    ASSERT_TRUE(camera.Start());
    const std::optional<Taken> before = NextPicture(camera);
    ASSERT_TRUE(before);

    simulator.Kill();
    EXPECT_TRUE(WaitFor([&] { return !camera.HasSignal(); }, seconds(10)));
    while (NextPicture(camera, milliseconds(0))) {
    }

    simulator = Simulator({}, port);
    ASSERT_TRUE(simulator.Running());
    EXPECT_TRUE(WaitFor([&] { return camera.HasSignal(); }, seconds(10)));
    const std::optional<Taken> after = NextPicture(camera);
    ASSERT_TRUE(after);
    EXPECT_GT(after->sequence, before->sequence);
}

}  // namespace

// Streaming through CUVCCapture with virtual cameras: pictures reach the
// mailbox, a camera pulled out ends its stream by itself, and releasing while
// samples arrive is clean (run under ThreadSanitizer by make test-tsan).

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "capture/TestPattern.h"
#include "capture/UVCCapture.h"
#include "capture/VirtualBackend.h"
#include "tests/capture/CaptureTestUtil.h"
#include "tests/common/WaitFor.h"

namespace {

using namespace std::chrono_literals;

// One virtual camera offering exactly one mode. The capture owns the backend, and the raw pointer
// stays usable to inspect or change camera state while the capture lives.
struct Streaming {
    explicit Streaming(StreamFormat mode, std::string vidPid = "") {
        auto owned = std::make_unique<VirtualBackend>(
            std::vector<VirtualCameraSpec>{{"Virtual", std::move(vidPid), {mode}}});
        backend = owned.get();
        capture = std::make_unique<CUVCCapture>(std::move(owned));
    }
    // The opening sequence the live window runs.
    bool Open(const StreamFormat& mode) {
        // The && chain stops at the first step that fails. It needs exactly one enumerated device
        // and keeps the order format, bind, build, then buffers, since buffers are sized from the
        // built graph.
        return capture->EnumerateDevices() == 1 && capture->SetSlotFormat(0, mode) &&
               capture->BindDevice(0) && capture->BuildGraph(0) == CUVCCapture::BuildOk &&
               capture->AllocateFrameBuffers(0);
    }
    VirtualBackend* backend;
    std::unique_ptr<CUVCCapture> capture;
};

TEST(UVCStreaming, PicturesOfEveryFormatReachTheMailbox) {
    // A fresh camera and capture for each format code; the 200 fps rate keeps the wait for a first
    // frame short.
    for (int code : {kFormatRgb24, kFormatRgb32, kFormatYuy2, kFormatMjpg}) {
        const StreamFormat mode{code, 64, 48, 200};
        Streaming s(mode);
        ASSERT_TRUE(s.Open(mode)) << code;
        s.capture->StartGrabbing(0);
        FrameMailbox* mailbox = s.capture->Mailbox(0);
        FrameSlot* slot = nullptr;
        // The lambda stores the slot it acquired, so the slot can be checked and released after
        // the wait succeeds.
        ASSERT_TRUE(WaitFor([&] { return (slot = mailbox->AcquireForRead()) != nullptr; })) << code;
        EXPECT_EQ(slot->width, 64);
        EXPECT_EQ(slot->height, 48);
        EXPECT_GT(slot->sequence, 0);
        EXPECT_GT(slot->meanY, 16.0f);  // the pattern, not an empty buffer

        // The exact frame that was captured is not known, so frames 1 to 1999 of the pattern are
        // rendered, flipped to bottom-up row order, converted and compared with the captured
        // picture's YUV until one matches.
        if (code == kFormatRgb24) {
            // Lossless format: the picture is exactly some frame of the pattern.
            const ConvertedPicture got = FromSlot(*slot);
            bool matched = false;
            for (std::uint32_t n = 1; n < 2000 && !matched; ++n) {
                std::vector<std::uint8_t> bgr(64 * 48 * 3);
                RenderTestPattern(n, 64, 48, bgr.data());
                matched = ConvertBottomUp(ReverseRows(bgr, 64, 48), 64, 48, {}).yuv == got.yuv;
            }
            EXPECT_TRUE(matched);
        }
        // The read slot goes back to the mailbox before the capture slot is released.
        mailbox->ReleaseAfterRead(*slot);
        s.capture->ReleaseSlot(0);
    }
}

TEST(UVCStreaming, NothingArrivesBeforeGrabbingStarts) {
    const StreamFormat mode{kFormatRgb24, 32, 24, 200};
    Streaming s(mode);
    ASSERT_TRUE(s.Open(mode));
    auto state = s.backend->State(0);
    // The camera keeps delivering after BuildGraph, but without StartGrabbing no sample may reach
    // the mailbox.
    ASSERT_TRUE(WaitFor([&] { return state->framesDelivered > 3; }));
    EXPECT_EQ(s.capture->Mailbox(0)->AcquireForRead(), nullptr);
}

TEST(UVCStreaming, CameraPulledOutEndsStreamByItself) {
    const StreamFormat mode{kFormatMjpg, 64, 48, 100};
    Streaming s(mode, "3822058F");
    ASSERT_TRUE(s.Open(mode));
    s.capture->StartGrabbing(0);
    auto state = s.backend->State(0);
    ASSERT_TRUE(WaitFor([&] { return state->framesDelivered > 2; }));
    EXPECT_TRUE(s.capture->IsStreaming(0));

    // Only the backend's state changes; nothing calls the capture, so IsStreaming has to turn
    // false because the stream ends on its own.
    state->unplugged = true;
    EXPECT_TRUE(WaitFor([&] { return !s.capture->IsStreaming(0); }));
    const int delivered = state->framesDelivered;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(state->framesDelivered, delivered);  // the live picture just stops
    // Once the camera is gone, its mode and key read as 0, the same as an unbound slot.
    EXPECT_EQ(s.capture->ReadCameraMode(0), 0);
    EXPECT_EQ(s.capture->TakeCameraKey(0), 0);

    s.capture->ReleaseSlot(0);  // releasing afterwards works
    EXPECT_EQ(s.capture->Slot(0)->device, nullptr);
    // Binding fails because the backend still reports this camera as unplugged.
    EXPECT_FALSE(s.capture->BindDevice(0));  // and it cannot be reopened
}

TEST(UVCStreaming, ReleasingWhileSamplesArrive) {
    const StreamFormat mode{kFormatYuy2, 32, 24, 1000};
    Streaming s(mode);
    // The same capture is opened and released 25 times, so each round also checks that a released
    // slot can be opened again.
    for (int round = 0; round < 25; ++round) {
        ASSERT_TRUE(s.Open(mode)) << round;
        s.capture->StartGrabbing(0);
        FrameMailbox* mailbox = s.capture->Mailbox(0);
        // The live video thread reads and changes colour settings meanwhile.
        std::atomic<bool> stop{false};
        std::atomic<int> read{0};
        // Reads frames, changes colour settings and takes keys on a second thread while the camera
        // thread keeps delivering, so a threading tool can see these calls overlap.
        std::thread video([&] {
            while (!stop) {
                if (FrameSlot* slot = mailbox->AcquireForRead()) {
                    read += slot->data[0] > 0;
                    mailbox->ReleaseAfterRead(*slot);
                }
                s.capture->SetColourParams(0, {round % 2, 0, 256, 256});
                s.capture->TakeCameraKey(0);
                std::this_thread::yield();
            }
        });
        // The timeout result is not checked; the round goes on even if fewer than three frames
        // were read.
        WaitFor([&] { return read > 2; }, 2000ms);
        stop = true;
        video.join();
        // Called after the reader thread has stopped but while the 1000 fps camera is still
        // delivering, so the release has to end the stream itself.
        s.capture->ReleaseSlot(0);  // the stream is still delivering here
        EXPECT_FALSE(s.capture->IsStreaming(0));
    }
}

}  // namespace

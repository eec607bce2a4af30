#include "camera/WifiCamera.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <new>
#include <system_error>

#include "camera/MlCamera.h"
#include "camera/PictureWatch.h"
#include "camera/WifiPicture.h"
#include "frames/FrameMailbox.h"
#include "live/DoneEvent.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kStopWait(2000);
constexpr milliseconds kNoPictureWait(10);

}  // namespace

// What the threads use. They hold it by shared pointer, so a thread that
// outlives Stop's wait never uses freed memory; the library stays loaded too.
struct CWifiCamera::Shared {
    Shared(std::shared_ptr<const MlCamera> lib, std::string addr, const ColourParams& params)
        : library(std::move(lib)), address(std::move(addr)), colour(params) {}

    ColourParams Colour() {
        std::lock_guard guard(colourLock);
        return colour;
    }

    const std::shared_ptr<const MlCamera> library;
    const std::string address;
    FrameMailbox mailbox;
    WifiPicture picture;    // frame thread only
    std::mutex colourLock;  // guards colour
    ColourParams colour;
    std::atomic<bool> signal{true};
    std::atomic<bool> running{false};  // the frame thread runs while it is set
    DoneEvent frameDone;
};

CWifiCamera::CWifiCamera(std::shared_ptr<const MlCamera> library, std::string address)
    : library_(std::move(library)),
      address_(std::move(address)),
      shared_(std::make_shared<Shared>(library_, address_, ColourParams{})),
      keys_(library_, address_) {}

CWifiCamera::~CWifiCamera() {
    Stop();
}

bool CWifiCamera::Start() {
    if (IsRunning()) {
        return true;  // already previewing: a second producer would fight the first
    }
    std::printf("InitWIFI\n");
    if (!shared_->picture.IsReady()) {
        std::printf("%s:%d no JPEG decoder\n", "CWifiCamera::Start", __LINE__);
        return false;
    }
    if (!library_->IsLoaded()) {
        std::printf("%s:%d no camera library\n", "CWifiCamera::Start", __LINE__);
        return false;
    }
    const int preview = library_->StartPreview(address_);
    std::printf("start preview:%s\n", address_.c_str());
    // A camera that is not there yet is looked for by the frame thread, with
    // no signal meanwhile.
    shared_->signal = preview != 0;
    shared_->running = true;
    shared_->frameDone.Reset();
    try {
        frameThread_ = std::thread(&CWifiCamera::FrameThread, shared_, preview);
    } catch (const std::system_error&) {
        shared_->running = false;
        library_->StopPreview(preview);
        return false;
    }
    if (!keys_.Start()) {
        Stop();  // the frame thread ends the preview it holds
        return false;
    }
    return true;
}

void CWifiCamera::Stop() {
    if (!frameThread_.joinable()) {
        return;
    }
    shared_->running = false;
    const auto until = Clock::now() + kStopWait;
    keys_.Stop(until);
    if (!JoinBy(frameThread_, shared_->frameDone, until)) {
        std::printf("%s:%d frame thread still busy\n", "CWifiCamera::Stop", __LINE__);
        // The late thread keeps the old state; a later Start gets fresh state.
        shared_ = std::make_shared<Shared>(library_, address_, shared_->Colour());
        return;
    }
    shared_->mailbox.ResetMailbox();
}

FrameMailbox* CWifiCamera::Mailbox() {
    return &shared_->mailbox;
}

int CWifiCamera::ReadMode() {
    return keys_.ReadMode();
}

int CWifiCamera::TakeKey() {
    return keys_.TakeKey();
}

void CWifiCamera::SetColourParams(const ColourParams& params) {
    std::lock_guard guard(shared_->colourLock);
    shared_->colour = params;
}

bool CWifiCamera::HasSignal() const {
    return shared_->signal;
}

void CWifiCamera::FrameThread(std::shared_ptr<Shared> s, int preview) {
    const MlCamera& library = *s->library;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kMlFrameBufferSize]);
    // A stream that did not start is lost from the start, and tried again at once.
    const auto start = Clock::now();
    PictureWatch watch(preview != 0 ? start : start - PictureWatch::kLostAfter);
    while (buffer && s->running) {
        const int bytes = library.GetVideoFrame(preview, buffer.get(), kMlFrameBufferSize);
        const auto now = Clock::now();
        // Only a picture that can be shown is signal.
        if (bytes > 0 && s->picture.Convert(buffer.get(), static_cast<std::size_t>(bytes),
                                            s->mailbox, s->Colour())) {
            watch.Shown(now);
            if (!s->signal.exchange(true)) {
                std::printf("%s:%d signal back\n", "CWifiCamera::FrameThread", __LINE__);
            }
            continue;
        }
        if (bytes > 0 && watch.Undecodable()) {
            std::printf("%s:%d a picture of %d bytes cannot be decoded\n",
                        "CWifiCamera::FrameThread", __LINE__, bytes);
        }
        // Cameras reboot, drop out of the network, are not there yet or send
        // broken pictures: after 2 s without a picture that can be shown, start
        // the stream again about once a second.
        if (watch.Lost(now) && s->signal.exchange(false)) {
            std::printf("%s:%d no signal\n", "CWifiCamera::FrameThread", __LINE__);
        }
        if (watch.RetryDue(now)) {
            library.StopPreview(preview);
            preview = library.StartPreview(s->address);
        }
        if (bytes <= 0) {
            std::this_thread::sleep_for(kNoPictureWait);
        }
    }
    library.StopPreview(preview);
    s->frameDone.Signal();
}

std::unique_ptr<LiveSource> OpenWifiCamera(std::shared_ptr<const MlCamera> library,
                                           const std::string& address) {
    auto camera = std::make_unique<CWifiCamera>(std::move(library), address);
    if (!camera->Start()) {
        return nullptr;
    }
    return camera;
}

#include "camera/RtspCamera.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "frames/FrameMailbox.h"
#include "record/DecodeLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kSignalLostAfter(2000);

}  // namespace

// What the decoder's thread uses while the stream is open.
struct CRtspCamera::Shared {
    ColourParams Colour() {
        std::lock_guard guard(colourLock);
        return colour;
    }
    void Convert(const decode_callback& picture);

    FrameMailbox mailbox;
    std::mutex colourLock;  // guards colour
    ColourParams colour;
    int width = 0;  // the size the slots were prepared for; decoder's thread only
    int height = 0;
    std::atomic<Clock::rep> lastPicture{0};
};

std::atomic<CRtspCamera::Shared*> CRtspCamera::receiver_{nullptr};

void CRtspCamera::OnPicture(const decode_callback* picture) {
    Shared* shared = receiver_.load();
    if (shared != nullptr && picture != nullptr) {
        shared->Convert(*picture);
    }
}

void CRtspCamera::Shared::Convert(const decode_callback& picture) {
    const int w = picture.width;
    const int h = picture.height;
    if (picture.pixels == nullptr || w <= 0 || h <= 0) {
        return;
    }
    if (w != width || h != height) {
        width = 0;
        height = 0;
        if (!mailbox.PrepareSlots(w, h)) {
            return;
        }
        width = w;
        height = h;
    }
    FrameSlot* slot = mailbox.AcquireForWrite();
    if (slot == nullptr || !mailbox.EnsureCapacity(*slot, w, h)) {
        return;
    }
    // The decoder's rows are bottom-up R, G, B as RgbToYuv444 reads them, but
    // that converter takes rows right to left at mirror 0: the mirror is
    // turned round so that mirror 0 shows the camera's picture as it is.
    ColourParams params = Colour();
    params.mirror = params.mirror > 0 ? 0 : 1;
    if (!RgbToYuv444(picture.pixels, *slot, w, h, params)) {
        return;
    }
    mailbox.ReleaseAfterWrite(*slot, w, h);
    lastPicture = Clock::now().time_since_epoch().count();
}

CRtspCamera::CRtspCamera(std::shared_ptr<const DecodeLibrary> library, std::string url)
    : library_(std::move(library)), url_(std::move(url)), shared_(std::make_unique<Shared>()) {}

CRtspCamera::~CRtspCamera() {
    Stop();
}

bool CRtspCamera::Start() {
    if (IsRunning()) {
        return true;
    }
    std::printf("start stream:%s\n", url_.c_str());
    Shared* expected = nullptr;
    if (!receiver_.compare_exchange_strong(expected, shared_.get())) {
        std::printf("%s:%d another stream is open\n", "CRtspCamera::Start", __LINE__);
        return false;
    }
    shared_->lastPicture = Clock::now().time_since_epoch().count();
    decoder_ = library_->Open(url_, OnPicture);
    if (decoder_ < 0) {
        receiver_ = nullptr;
        return false;
    }
    return true;
}

void CRtspCamera::Stop() {
    if (!IsRunning()) {
        return;
    }
    library_->Close(decoder_);
    decoder_ = -1;
    receiver_ = nullptr;
    shared_->mailbox.ResetMailbox();
}

FrameMailbox* CRtspCamera::Mailbox() {
    return &shared_->mailbox;
}

void CRtspCamera::SetColourParams(const ColourParams& params) {
    std::lock_guard guard(shared_->colourLock);
    shared_->colour = params;
}

bool CRtspCamera::HasSignal() const {
    const Clock::time_point last{Clock::duration(shared_->lastPicture.load())};
    return Clock::now() - last < kSignalLostAfter;
}

std::unique_ptr<LiveSource> OpenRtspCamera(std::shared_ptr<const DecodeLibrary> library,
                                           const std::string& url) {
    auto camera = std::make_unique<CRtspCamera>(std::move(library), url);
    if (!camera->Start()) {
        return nullptr;
    }
    return camera;
}

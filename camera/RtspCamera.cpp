#include "camera/RtspCamera.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "camera/MlCamera.h"
#include "frames/FrameMailbox.h"
#include "live/DoneEvent.h"
#include "record/DecodeLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kSignalLostAfter(2000);
constexpr milliseconds kRetryInterval(1000);
// How often the stream thread looks whether pictures still come.
constexpr milliseconds kWatchInterval(100);
// A close interrupts the read at once; only an open still waiting for the
// camera to answer takes longer, and that is not waited for.
constexpr milliseconds kStopWait(500);

Clock::time_point TimeOf(Clock::rep ticks) {
    return Clock::time_point(Clock::duration(ticks));
}

}  // namespace

// What the stream thread and the decoder's thread use. The stream thread holds
// it by shared pointer, so one that outlives Stop's wait never uses freed
// memory; the library stays loaded too.
struct CRtspCamera::Shared {
    Shared(std::shared_ptr<const DecodeLibrary> lib, std::string address,
           const ColourParams& params)
        : library(std::move(lib)), url(std::move(address)), colour(params) {}

    ColourParams Colour() {
        std::lock_guard guard(colourLock);
        return colour;
    }
    void Convert(const decode_callback& picture);

    const std::shared_ptr<const DecodeLibrary> library;
    const std::string url;
    FrameMailbox mailbox;
    std::mutex colourLock;  // guards colour
    ColourParams colour;
    int width = 0;  // the size the slots were prepared for; decoder's thread only
    int height = 0;
    // When the last picture came; 0 once the stream could not be opened.
    std::atomic<Clock::rep> lastPicture{0};
    DoneEvent stop;   // signalled by Stop
    DoneEvent ended;  // signalled by the stream thread as it ends
};

// The open stream of one source, its decoder and its claim on the callback;
// the stream thread's alone.
class CRtspCamera::Stream {
  public:
    explicit Stream(Shared& shared) : shared_(shared) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Not open, or open without a picture for 2 s (counted from the opening).
    bool Stalled(Clock::time_point now) const {
        return decoder_ < 0 ||
               now - std::max(TimeOf(shared_.lastPicture.load()), openedAt_) >= kSignalLostAfter;
    }

    // Closes the stream when it is open and opens it again. On failure the
    // source has no signal from now on.
    void Reopen() {
        if (decoder_ >= 0) {
            std::printf("%s:%d no picture, opening the stream again\n", "CRtspCamera::Stream",
                        __LINE__);
            Close();
        }
        Shared* expected = nullptr;
        if (receiver_.compare_exchange_strong(expected, &shared_)) {
            decoder_ = shared_.library->Open(shared_.url, OnPicture);
            if (decoder_ < 0) {
                receiver_ = nullptr;
            }
        }
        if (decoder_ < 0) {
            if (shared_.lastPicture.exchange(0) != 0) {
                std::printf("%s:%d the stream cannot be opened; trying again\n",
                            "CRtspCamera::Stream", __LINE__);
            }
            return;
        }
        openedAt_ = Clock::now();
    }

    void Close() {
        if (decoder_ < 0) {
            return;
        }
        shared_.library->Close(decoder_);
        decoder_ = -1;
        receiver_ = nullptr;
    }

  private:
    Shared& shared_;
    int decoder_ = -1;
    Clock::time_point openedAt_;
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

CRtspCamera::CRtspCamera(std::shared_ptr<const DecodeLibrary> library, std::string url,
                         std::shared_ptr<const MlCamera> keyLibrary, std::string keyAddress)
    : library_(std::move(library)),
      url_(std::move(url)),
      shared_(std::make_shared<Shared>(library_, url_, ColourParams{})) {
    if (keyLibrary && keyLibrary->IsLoaded()) {
        keys_ = std::make_unique<WifiKeyPoll>(std::move(keyLibrary), std::move(keyAddress));
    }
}

CRtspCamera::~CRtspCamera() {
    Stop();
}

bool CRtspCamera::Start() {
    if (IsRunning()) {
        return true;
    }
    if (!library_->IsLoaded()) {
        std::printf("%s:%d no stream decoder\n", "CRtspCamera::Start", __LINE__);
        return false;
    }
    std::printf("start stream:%s\n", url_.c_str());
    shared_->stop.Reset();
    shared_->ended.Reset();
    // The first opening has the time of a stall to bring a picture before the
    // camera counts as absent.
    shared_->lastPicture = Clock::now().time_since_epoch().count();
    try {
        thread_ = std::thread(&CRtspCamera::StreamThread, shared_);
    } catch (const std::system_error&) {
        return false;
    }
    if (keys_ && !keys_->Start()) {
        Stop();
        return false;
    }
    return true;
}

void CRtspCamera::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    shared_->stop.Signal();
    const Clock::time_point until = Clock::now() + kStopWait;
    if (keys_) {
        keys_->Stop(until);
    }
    if (JoinBy(thread_, shared_->ended, until)) {
        shared_->mailbox.ResetMailbox();
        return;
    }
    std::printf("%s:%d the camera has not answered the opening yet\n", "CRtspCamera::Stop",
                __LINE__);
    // The late thread keeps the old state; a later Start gets fresh state.
    shared_ = std::make_shared<Shared>(library_, url_, shared_->Colour());
}

void CRtspCamera::StreamThread(std::shared_ptr<Shared> s) {
    Stream stream(*s);
    // Cameras reboot and drop out of the network, or are not there yet: while
    // the stream is not open or brings no picture, open it again about once a
    // second.
    Clock::time_point nextAttempt{};
    do {
        const Clock::time_point now = Clock::now();
        if (now >= nextAttempt && stream.Stalled(now)) {
            nextAttempt = now + kRetryInterval;
            stream.Reopen();
        }
    } while (!s->stop.Wait(kWatchInterval));
    stream.Close();
    s->ended.Signal();
}

FrameMailbox* CRtspCamera::Mailbox() {
    return &shared_->mailbox;
}

void CRtspCamera::SetColourParams(const ColourParams& params) {
    std::lock_guard guard(shared_->colourLock);
    shared_->colour = params;
}

bool CRtspCamera::HasSignal() const {
    const Clock::rep last = shared_->lastPicture.load();
    return last != 0 && Clock::now() - TimeOf(last) < kSignalLostAfter;
}

std::unique_ptr<LiveSource> OpenRtspCamera(std::shared_ptr<const DecodeLibrary> library,
                                           const std::string& url,
                                           std::shared_ptr<const MlCamera> keyLibrary,
                                           const std::string& keyAddress) {
    auto camera =
        std::make_unique<CRtspCamera>(std::move(library), url, std::move(keyLibrary), keyAddress);
    if (!camera->Start()) {
        return nullptr;
    }
    return camera;
}

#pragma once
// The WiFi camera's RTSP stream as the live window's picture source, for
// cameras that serve rtsp://address:port/live instead of MJPEG over HTTP. The
// playback decoder (libdecode.so) reads the stream on its own thread and hands
// each picture over; it is converted with the source's colour parameters into
// the mailbox like every other camera picture. Such a camera reports no keys
// and no mode.

#include <atomic>
#include <memory>
#include <string>

#include "live/LiveSource.h"

class DecodeLibrary;
struct decode_callback;

class CRtspCamera : public LiveSource {
  public:
    CRtspCamera(std::shared_ptr<const DecodeLibrary> library, std::string url);
    ~CRtspCamera() override;  // Stop
    CRtspCamera(const CRtspCamera&) = delete;
    CRtspCamera& operator=(const CRtspCamera&) = delete;

    // Opens the stream; false when it cannot be opened within a few seconds,
    // the library is missing, or another RTSP source is running (the decoder's
    // callback has no context, so only one can receive).
    bool Start();
    // Closes the stream, interrupting a stalled read; once it returns no
    // picture is converted any more.
    void Stop();
    bool IsRunning() const { return decoder_ >= 0; }

    void StartGrabbing() override {}
    FrameMailbox* Mailbox() override;
    int ReadMode() override { return 0; }
    int TakeKey() override { return 0; }
    void SetColourParams(const ColourParams& params) override;
    // False after 2 s without a picture.
    bool HasSignal() const override;

  private:
    struct Shared;
    static void OnPicture(const decode_callback* picture);
    // The source whose stream is open; set before the decoder opens and
    // cleared after it closed, so the callback never sees a source that is gone.
    static std::atomic<Shared*> receiver_;

    const std::shared_ptr<const DecodeLibrary> library_;
    const std::string url_;
    std::unique_ptr<Shared> shared_;
    int decoder_ = -1;
};

// A started RTSP source, or null when it does not start.
std::unique_ptr<LiveSource> OpenRtspCamera(std::shared_ptr<const DecodeLibrary> library,
                                           const std::string& url);

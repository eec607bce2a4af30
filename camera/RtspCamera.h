#pragma once
// The WiFi camera's RTSP stream as the live window's picture source, for
// cameras that serve rtsp://address:port/live instead of MJPEG over HTTP. The
// playback decoder (libdecode.so) reads the stream on its own thread and hands
// each picture over; it is converted with the source's colour parameters into
// the mailbox like every other camera picture. A stream thread opens the
// stream and, while it cannot be opened or no picture has come for 2 s, closes
// and opens it again about once a second; the source reports no signal
// meanwhile. The camera's key and mode number come from its HTTP port through
// the WiFi camera library, as beside an MJPEG stream.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "camera/WifiKeyPoll.h"
#include "live/LiveSource.h"

class DecodeLibrary;
class MlCamera;
struct decode_callback;

class CRtspCamera : public LiveSource {
  public:
    // `keyLibrary` asks the camera at `keyAddress` for its key and mode; none
    // (or one that is not loaded) means no keys and mode 0.
    CRtspCamera(std::shared_ptr<const DecodeLibrary> library, std::string url,
                std::shared_ptr<const MlCamera> keyLibrary = nullptr, std::string keyAddress = {});
    ~CRtspCamera() override;  // Stop
    CRtspCamera(const CRtspCamera&) = delete;
    CRtspCamera& operator=(const CRtspCamera&) = delete;

    // Starts the stream thread, which opens the stream without holding up the
    // caller, and the key poll; false, with nothing running, when the library
    // is missing or a thread cannot be made. A camera that is not there yet, or another RTSP
    // source still receiving (the decoder's callback has no context, so only
    // one can), means no signal until the stream opens.
    bool Start();
    // Ends the key poll and the stream thread and closes the stream, interrupting a stalled
    // read; once it returns no picture is converted into this source's mailbox
    // any more. A thread still waiting for the camera to answer an open is not
    // waited for: it closes what it opened and ends on its own.
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }

    void StartGrabbing() override {}
    FrameMailbox* Mailbox() override;
    int ReadMode() override { return keys_ ? keys_->ReadMode() : 0; }
    int TakeKey() override { return keys_ ? keys_->TakeKey() : 0; }
    void SetColourParams(const ColourParams& params) override;
    // False while the stream is not open, and after 2 s without a picture.
    bool HasSignal() const override;

  private:
    struct Shared;
    class Stream;
    static void StreamThread(std::shared_ptr<Shared> shared);
    static void OnPicture(const decode_callback* picture);
    // The source whose stream is open; set before the decoder opens and
    // cleared after it closed, so the callback never sees a source that is gone.
    static std::atomic<Shared*> receiver_;

    const std::shared_ptr<const DecodeLibrary> library_;
    const std::string url_;
    std::shared_ptr<Shared> shared_;  // with the stream thread, which may outlive a Stop
    std::thread thread_;
    std::unique_ptr<WifiKeyPoll> keys_;
};

// A started RTSP source, or null when it does not start.
std::unique_ptr<LiveSource> OpenRtspCamera(std::shared_ptr<const DecodeLibrary> library,
                                           const std::string& url,
                                           std::shared_ptr<const MlCamera> keyLibrary = nullptr,
                                           const std::string& keyAddress = {});

#pragma once
// The WiFi camera as the live window's picture source. A frame thread takes the
// camera's JPEG pictures from the camera library, decodes and converts them
// into the mailbox; a key poll asks for the camera's key and mode number on a
// thread of its own, so the video thread reads both without a network request. When pictures stop
// for 2 s, or the camera is not there when the source starts, the source reports no signal and
// starts the stream again about once a second until pictures come.

#include <memory>
#include <string>
#include <thread>

#include "camera/WifiKeyPoll.h"
#include "live/LiveSource.h"

class MlCamera;

class CWifiCamera : public LiveSource {
  public:
    // `address` is what the library is given for this camera.
    CWifiCamera(std::shared_ptr<const MlCamera> library, std::string address);
    ~CWifiCamera() override;  // Stop
    CWifiCamera(const CWifiCamera&) = delete;
    CWifiCamera& operator=(const CWifiCamera&) = delete;

    // Starts the camera's preview and both threads; false, with nothing
    // running, when the library is missing or the decoder or a thread cannot
    // be made. A preview that does not start is tried again by the frame
    // thread. While running a further Start changes nothing.
    bool Start();
    // Ends both threads, waiting at most 2 s in all, and the preview. A thread that
    // has not ended by then keeps what it uses and ends on its own.
    void Stop();
    bool IsRunning() const { return frameThread_.joinable(); }

    // The consumer's calls; made between Start and Stop, never beside them.
    void StartGrabbing() override {}
    FrameMailbox* Mailbox() override;
    int ReadMode() override;
    int TakeKey() override;
    void SetColourParams(const ColourParams& params) override;
    bool HasSignal() const override;

  private:
    struct Shared;
    static void FrameThread(std::shared_ptr<Shared> shared, int preview);

    const std::shared_ptr<const MlCamera> library_;
    const std::string address_;
    std::shared_ptr<Shared> shared_;  // with the threads, which may outlive a Stop
    std::thread frameThread_;
    WifiKeyPoll keys_;
};

// A started WiFi camera source, or null when it does not start.
std::unique_ptr<LiveSource> OpenWifiCamera(std::shared_ptr<const MlCamera> library,
                                           const std::string& address);

#pragma once
// The USB camera slot as the live window's picture source.

#include <atomic>
#include <memory>
#include <string>

#include "capture/CaptureBackend.h"
#include "live/LiveSource.h"

class CUVCCapture;
class DeviceWatch;

class UsbLiveSource : public LiveSource {
  public:
    // Opens slot `index` with `format` (code 0 keeps the device's own): releases a
    // running graph, binds, builds and allocates. A camera that refuses `format`
    // is opened in the format it is set to instead, so its picture still shows
    // (FellBack() tells). Null when the camera cannot be opened at all.
    static std::unique_ptr<UsbLiveSource> Open(CUVCCapture& capture, int index,
                                               const StreamFormat& format);
    // Releases every slot: the camera stops before the source goes.
    ~UsbLiveSource() override;

    void StartGrabbing() override;
    FrameMailbox* Mailbox() override;
    int ReadMode() override;
    int TakeKey() override;
    void SetColourParams(const ColourParams& params) override;
    bool HasSignal() const override;
    bool Reopens() const override { return true; }
    // Releases the camera, lists the cameras anew and opens the one that is
    // the same camera (SameCamera) in the format it streamed in; a different
    // camera is never taken.
    bool Reopen() override;
    bool CameraMayHaveArrived() override;
    int OpenedWidth() const override;
    int OpenedHeight() const override;

    int Index() const { return index_.load(); }
    // The format the camera streams in, with the rate it reports.
    StreamFormat UsedFormat() const;
    bool FellBack() const { return fellBack_; }

  private:
    UsbLiveSource(CUVCCapture& capture, int index, bool fellBack);

    CUVCCapture& capture_;
    // The slot in use; Reopen, on the video thread, moves it to where the
    // camera is listed now.
    std::atomic<int> index_;
    const bool fellBack_;
    const DeviceInfo camera_;    // who the camera is
    const StreamFormat format_;  // what it streams
    // Watches for nodes appearing; null for cameras without nodes. Used by
    // the video thread only.
    std::unique_ptr<DeviceWatch> nodes_;
};

// What the live view tells when the camera refused `asked` and streams in
// `used`: "Camera format 1280×960 MJPG not offered; showing 640×480 YUYV".
std::string FormatFallbackNotice(const StreamFormat& asked, const StreamFormat& used);

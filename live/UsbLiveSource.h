#pragma once
// The USB camera slot as the live window's picture source.

#include <memory>

#include "capture/CaptureBackend.h"
#include "live/LiveSource.h"

class CUVCCapture;

class UsbLiveSource : public LiveSource {
  public:
    // Opens slot `index` with `format` (code 0 keeps the device's own): releases a
    // running graph, binds, builds and allocates. Null when any step fails.
    static std::unique_ptr<UsbLiveSource> Open(CUVCCapture& capture, int index,
                                               const StreamFormat& format);
    // Releases every slot: the camera stops before the source goes.
    ~UsbLiveSource() override;

    void StartGrabbing() override;
    FrameMailbox* Mailbox() override;
    int ReadMode() override;
    int TakeKey() override;
    void SetColourParams(const ColourParams& params) override;
    int OpenedWidth() const override;
    int OpenedHeight() const override;

    int Index() const { return index_; }

  private:
    UsbLiveSource(CUVCCapture& capture, int index) : capture_(capture), index_(index) {}

    CUVCCapture& capture_;
    const int index_;
};

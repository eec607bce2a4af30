#pragma once
// The receiving end of a capture stream: turns every raw camera sample into a
// packed Y,U,V picture in the slot's two-slot mailbox, exactly as BgrToYuv444
// makes it from the 24-bit BGR bottom-up picture. Runs on the streaming thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "capture/CaptureBackend.h"
#include "capture/MjpegDecoder.h"
#include "frames/FrameConvert.h"
#include "frames/FrameMailbox.h"

class CSampleGrabberCB {
  public:
    CSampleGrabberCB() = default;
    CSampleGrabberCB(const CSampleGrabberCB&) = delete;
    CSampleGrabberCB& operator=(const CSampleGrabberCB&) = delete;

    // Before streaming: the stream size; makes the work buffers for it.
    void SetStreamSize(int width, int height);

    // Streaming thread: one sample. Ignored while disabled, when no mailbox
    // slot is free, or when the sample does not match the stream size.
    void OnFrame(const RawFrame& frame);

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    void SetColourParams(const ColourParams& params);

    FrameMailbox& Mailbox() { return mailbox_; }

  private:
    // An MJPG sample decoded and converted into the slot; false when it is not
    // a whole JPEG picture of the stream size.
    bool DecodeMjpg(const RawFrame& frame, FrameSlot& slot, const ColourParams& params);
    // Any other sample through a 24-bit B,G,R top-down picture.
    bool ConvertUncompressed(const RawFrame& frame, FrameSlot& slot, ColourParams params);
    // An uncompressed sample as 24-bit B,G,R top-down: a pointer into the
    // sample itself when it already is, else into bgr_. Null when it cannot be
    // converted.
    const std::uint8_t* ToTopDownBgr(const RawFrame& frame);

    FrameMailbox mailbox_;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint8_t[]> bgr_;   // width x height x 3
    std::unique_ptr<std::uint8_t[]> argb_;  // width x height x 4, for YUY2
    MjpegDecoder decoder_;
    std::atomic<bool> enabled_{false};
    std::mutex paramsLock_;  // guards params_, set by the live window
    ColourParams params_;
};

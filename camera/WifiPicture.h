#pragma once
// Turns one JPEG picture of the WiFi camera into the next mailbox picture:
// decoded with libjpeg-turbo in whatever chroma subsampling it comes and
// converted with the source's colour parameters like a USB camera's picture,
// band by band while the decoded rows are still in the cache. The size comes
// from each picture's header; the mailbox's slots follow it, within a bound,
// since the header comes from the network.

#include <cstddef>
#include <cstdint>

#include "capture/MjpegDecoder.h"
#include "frames/FrameConvert.h"

class FrameMailbox;

class WifiPicture {
  public:
    // Pictures wider or higher than this are skipped.
    static constexpr int kMaxSide = 4096;

    // False when the decoder could not be made.
    bool IsReady() const { return decoder_.IsReady(); }

    // False when the picture is skipped: not a JPEG, damaged, beyond kMaxSide,
    // no slot free, or no memory for its size.
    bool Convert(const std::uint8_t* jpeg, std::size_t size, FrameMailbox& mailbox,
                 const ColourParams& params);

  private:
    MjpegDecoder decoder_;
    int width_ = 0;  // the size the mailbox's slots were prepared for
    int height_ = 0;
};

#pragma once

// The first picture of a recording made small, for thumbnails: the file's own
// header gives the picture size where it can (an MP4 does, so no stream probing
// is read), the decoder takes the quickest path for one picture, and the
// picture is scaled straight to the size asked for (libyuv for the planar
// 4:2:0 of recordings, swscale for anything else). Another thread can
// interrupt it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct ScaledFrame {
    std::unique_ptr<uint8_t[]> bgra;  // 32-bit B, G, R, A, stride 4 x width, alpha 255
    int width = 0;
    int height = 0;
};

// The first picture of the recording at `path`, scaled to `height` rows and
// width x height / its height columns (at least 1). Empty when the file cannot
// be read or `interrupt` (when given) is set while it reads.
ScaledFrame ReadScaledFirstFrame(const std::string& path, int height,
                                 const std::atomic<bool>* interrupt = nullptr);

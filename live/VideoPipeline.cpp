/*
 * Runs each live picture through two work buffers of the same size. Prepare sizes the buffers, and
 * TakePicture copies the source slot into the first one with brightness applied. Finish then
 * writes each enabled step from one buffer into the other and swaps them, so `current` holds the
 * latest result. Prepare must succeed before the other calls, and only Finish's return tells which
 * buffer holds the picture.
 */
#include "live/VideoPipeline.h"

#include <cstring>
#include <new>
#include <utility>

#include "frames/FrameConvert.h"
#include "frames/FrameMailbox.h"
#include "frames/PictureRoutines.h"
#include "live/LiveValues.h"

// The buffers only grow, so a smaller size reuses them. If either allocation fails, both are freed
// and the size drops to 0×0.
bool VideoPipeline::Prepare(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Four bytes per pixel; 1280×720 needs 3,686,400 bytes per buffer.
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (bytes > capacity_) {
        bufferA_.reset(new (std::nothrow) std::uint8_t[bytes]);
        bufferB_.reset(new (std::nothrow) std::uint8_t[bytes]);
        if (!bufferA_ || !bufferB_) {
            bufferA_.reset();
            bufferB_.reset();
            capacity_ = 0;
            width_ = height_ = 0;
            return false;
        }
        capacity_ = bytes;
    }
    width_ = width;
    height_ = height;
    return true;
}

void VideoPipeline::TakePicture(const FrameSlot& slot, std::int32_t brightnessGain) {
    ApplyBrightness(slot.data, bufferA_.get(), width_, height_, brightnessGain);
}

// The buffer returned depends on the swaps. With edge and zoom both on, two swaps leave current in
// A, so mode 0 returns B. OtherBuffer relies on this.
const std::uint8_t* VideoPipeline::Finish(const LiveValues& values) {
    std::uint8_t* current = bufferA_.get();
    std::uint8_t* spare = bufferB_.get();
    const int edge = values.edgeLevel.load();
    if (edge > 0) {
        SharpenLuma(current, spare, width_, height_, edge, kEdgeThreshold);
        std::swap(current, spare);
    }
    const int zoom = values.zoomStep.load();
    if (zoom > 0) {
        DigitalZoom(current, spare, width_, height_, zoom);
        std::swap(current, spare);
    }
    const std::int64_t pixels = static_cast<std::int64_t>(width_) * height_;
    switch (values.colourMode.load()) {
        case 0:
            Yuv444ToBgra(current, spare, pixels);
            return spare;
        case 1:
            Yuv444ToBgra(current, spare, pixels);
            // NBI works in place on the converted picture.
            ApplyNbi(spare, spare, pixels);
            return spare;
        default:
            // Works in place on current, with no conversion into spare.
            MakeGrey(current, width_, height_);
            return current;
    }
}

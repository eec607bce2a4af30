#pragma once
// The live picture's processing between the source's slot and the display:
// brightness, edge enhancement, digital zoom, conversion to 32-bit and the colour
// mode, in two work buffers sized for the picture. Plain C++, run by the video
// thread; a change of picture size reallocates the buffers.

#include <cstdint>
#include <memory>

struct FrameSlot;
struct LiveValues;

class VideoPipeline {
  public:
    // Makes the work buffers fit width × height. False when they cannot be had.
    bool Prepare(std::int32_t width, std::int32_t height);

    // Step one, while the caller holds the slot: copies the slot's picture into the
    // first work buffer with the brightness gain applied. The slot may be given back
    // as soon as this returns. The slot must match the prepared size.
    void TakePicture(const FrameSlot& slot, std::int32_t brightnessGain);

    // The remaining steps with the values in force; returns the displayed picture,
    // 32-bit B,G,R,A, width × height, valid until the next call.
    const std::uint8_t* Finish(const LiveValues& values);
    // The work buffer that does not hold `picture` (a result of Finish), free
    // for one more step until the next TakePicture.
    std::uint8_t* OtherBuffer(const std::uint8_t* picture) {
        return picture == bufferA_.get() ? bufferB_.get() : bufferA_.get();
    }

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

  private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::size_t capacity_ = 0;
    std::unique_ptr<std::uint8_t[]> bufferA_;
    std::unique_ptr<std::uint8_t[]> bufferB_;
};

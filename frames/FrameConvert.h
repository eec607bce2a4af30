#pragma once
// Converters between the pixel layouts a live picture passes through:
// 24-bit BGR (bottom-up) or RGB camera pictures into the packed Y,U,V slot
// layout, and packed Y,U,V into 32-bit BGRA for display and recording.

#include <cstdint>

#include "frames/FrameKernels.h"

struct FrameSlot;

// Handed to the converters by the producer.
struct ColourParams {
    std::int32_t flip = 0;     // > 0: upside down
    std::int32_t mirror = 0;   // left-right; the sense depends on the converter
    std::int32_t gainR = 256;  // red gain, 1/256 units
    std::int32_t gainB = 256;  // blue gain, 1/256 units
};

// 24-bit B,G,R source, stored bottom-up, stride 3 x width. Writes the packed
// Y,U,V picture top-down into slot.data and the six means into the slot. With
// flip > 0 the stored rows are taken first to last (an upside-down picture);
// mirror > 0 takes each row right to left. Returns false and writes nothing when
// the source or slot buffer is missing, the size is not positive, or the slot's
// capacity is below 3 x width x height.
bool BgrToYuv444(const std::uint8_t* src, FrameSlot& dst, std::int32_t width, std::int32_t height,
                 const ColourParams& params);

// A top-down 24-bit B,G,R picture converted into a slot a band of rows at a
// time, as a JPEG decoder hands its rows on, so that each band is converted
// while it is still in the cache. The slot ends exactly as BgrToYuv444 leaves
// it for the same picture stored bottom-up: the same bytes and the same means.
// flip > 0 puts the picture upside down; mirror > 0 takes each row right to left.
class BgrBandsToYuv444 {
  public:
    // False, and nothing to convert, when the slot buffer is missing or cannot
    // hold width x height or the size is not positive.
    bool Start(FrameSlot& dst, std::int32_t width, std::int32_t height, const ColourParams& params);
    // Rows firstRow .. firstRow + rows - 1 of the picture, stride 3 x width.
    // False for rows outside the picture (nothing written).
    bool Band(const std::uint8_t* bgr, std::int32_t firstRow, std::int32_t rows);
    // Writes the means of the whole picture into the slot.
    void Finish();

  private:
    FrameSlot* dst_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    ColourParams params_;
    frame_kernels::ChannelSums sums_;
};

// The same for an R,G,B source; here mirror == 0 takes each row right to left.
bool RgbToYuv444(const std::uint8_t* src, FrameSlot& dst, std::int32_t width, std::int32_t height,
                 const ColourParams& params);

// Packed Y,U,V to B,G,R,A (alpha 255) for pixelCount pixels: the inverse of the
// converters above, so every colour comes back within 2 levels.
void Yuv444ToBgra(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount);

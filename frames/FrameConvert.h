#pragma once
// Converters between the pixel layouts a live picture passes through:
// 24-bit BGR (bottom-up) or RGB camera pictures into the packed Y,U,V slot
// layout, and packed Y,U,V into 32-bit BGRA for display and recording.

#include <cstdint>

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

// The same for an R,G,B source; here mirror == 0 takes each row right to left.
bool RgbToYuv444(const std::uint8_t* src, FrameSlot& dst, std::int32_t width, std::int32_t height,
                 const ColourParams& params);

// Packed Y,U,V to B,G,R,A (alpha 255) for pixelCount pixels: the inverse of the
// converters above, so every colour comes back within 2 levels.
void Yuv444ToBgra(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount);

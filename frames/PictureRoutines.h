#pragma once
// The per-picture routines of the live view: brightness, edge enhancement,
// digital zoom, the colour modes and white balance. Plain functions over
// caller-owned buffers; none allocates, locks or keeps state. Source and
// destination must not overlap unless said otherwise.

#include <cstdint>
#include <optional>

struct FrameSlot;

// Packed Y,U,V: Y' = min(255, (Y x gain) >> 8), U and V copied. gain in 1/256
// units (256 = unchanged); a negative gain counts as 0. src may equal dst.
void ApplyBrightness(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                     std::int32_t height, std::int32_t gain);

// Packed Y,U,V edge enhancement of the luma. level 0..3 (strength 0, 0.2, 0.4,
// 0.6; out-of-range levels are clamped), threshold in luma units (live view: 30).
// Border rows and columns are copied.
void SharpenLuma(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                 std::int32_t height, std::int32_t level, std::int32_t threshold);

// Packed Y,U,V: the centre 1/z of the picture enlarged to the whole picture by
// nearest neighbour. zoomStep 0..8 (z = 1, 1.12, 1.4, 1.8, 2, 2.5, 3, 3.5, 4);
// out-of-range steps are clamped.
void DigitalZoom(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                 std::int32_t height, std::int32_t zoomStep);

// The NBI colour mode on 32-bit B,G,R,A: red becomes 0, the rest is copied.
// src may equal dst.
void ApplyNbi(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount);

// The black-and-white colour mode, in place: the buffer holds a packed Y,U,V
// picture and ends holding 32-bit B,G,R,A with B = G = R = Y and A = 255. The
// buffer must hold 4 x width x height bytes.
void MakeGrey(std::uint8_t* buffer, std::int32_t width, std::int32_t height);

struct WhiteBalanceGains {
    std::int32_t gainR;
    std::int32_t gainB;
};

// Gray-world gains from a Ready or Reading slot's means; none when the mean red
// or mean blue is not above 0.0001.
std::optional<WhiteBalanceGains> ComputeWhiteBalance(const FrameSlot& slot);

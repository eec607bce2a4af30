#pragma once
// The pixel kernels behind FrameConvert.h and PictureRoutines.h. Each kernel
// exists as a scalar reference, which is the portable path and the definition
// the tests hold the vector paths to, and as an AVX2 path chosen at run time;
// ToYuv444 also as an AVX-VNNI path, chosen first where the CPU has it.
// Kernels take checked arguments; the public functions check them.

#include <algorithm>
#include <cstdint>

namespace frame_kernels {

// One colour picture to packed Y,U,V. byte0 and byte2 are the outer bytes of a
// source pixel: blue and red for B,G,R, red and blue for R,G,B.
struct YuvJob {
    const std::uint8_t* src;
    std::uint8_t* dst;
    std::int32_t width;
    std::int32_t height;
    bool redFirst;     // source is R,G,B rather than B,G,R
    bool topDown;      // stored rows are taken first to last
    bool rightToLeft;  // each row is taken last pixel first
    std::int32_t gainR;
    std::int32_t gainB;
};

// Sums over a picture: raw source R, G, B and the stored Y, U, V.
struct ChannelSums {
    std::uint64_t r = 0, g = 0, b = 0, y = 0, u = 0, v = 0;
};

// Gains the vector converter handles with 16-bit products; others go scalar.
inline constexpr std::int32_t kMaxVectorGain = 32767;

inline std::uint8_t ClampByte(std::int64_t value) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

// One pixel's Y, U, V from R, G, B with the gains applied to R and B. Shifts of
// negative values round down. Y cannot fall below 16 for non-negative gains.
inline void PixelToYuv(std::int64_t r, std::int64_t g, std::int64_t b, std::int32_t gainR,
                       std::int32_t gainB, std::uint8_t* out) {
    const std::int64_t rg = (r * gainR) >> 8;
    const std::int64_t bg = (b * gainB) >> 8;
    out[0] = ClampByte(((8432 * rg + 16425 * g + 3176 * bg + 16384) >> 15) + 16);
    out[1] = ClampByte(((14345 * bg - 9527 * g - 4818 * rg + 16384) >> 15) + 128);
    out[2] = ClampByte(((14345 * rg - 12045 * g - 2300 * bg + 16384) >> 15) + 128);
}

// The inverse of PixelToYuv in 8-bit fixed point, rounded: 299/256 = 1.168 for
// Y - 16, 518/256 for U - 128 in blue, 100/256 and 209/256 for U and V in
// green, 409/256 for V - 128 in red. Every colour comes back within 2 levels.
inline constexpr std::int32_t kLumaFactor = 299;
inline constexpr std::int32_t kBlueFromU = 518;
inline constexpr std::int32_t kGreenFromU = 100;
inline constexpr std::int32_t kGreenFromV = 209;
inline constexpr std::int32_t kRedFromV = 409;
// The offsets of Y (16) and U, V (128), with 128 to round the shift.
inline constexpr std::int32_t kBlueConstant = 128 - 16 * kLumaFactor - 128 * kBlueFromU;
inline constexpr std::int32_t kGreenConstant =
    128 - 16 * kLumaFactor + 128 * (kGreenFromU + kGreenFromV);
inline constexpr std::int32_t kRedConstant = 128 - 16 * kLumaFactor - 128 * kRedFromV;

inline void PixelToBgra(std::int32_t y, std::int32_t u, std::int32_t v, std::uint8_t* out) {
    const std::int32_t k = kLumaFactor * y;
    out[0] = ClampByte((k + kBlueFromU * u + kBlueConstant) >> 8);
    out[1] = ClampByte((k - kGreenFromU * u - kGreenFromV * v + kGreenConstant) >> 8);
    out[2] = ClampByte((k + kRedFromV * v + kRedConstant) >> 8);
    out[3] = 255;
}

inline constexpr float kSharpenStrength[4] = {0.0f, 0.2f, 0.4f, 0.6f};

// The luma change for a Laplacian L: L x strength in single precision, 0.5 added
// in double precision, truncated towards zero.
inline std::int32_t SharpenDelta(std::int32_t laplacian, float strength) {
    return static_cast<std::int32_t>(static_cast<double>(static_cast<float>(laplacian) * strength) +
                                     0.5);
}

inline constexpr float kZoomFactor[9] = {1.0f, 1.12f, 1.4f, 1.8f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};

// Nearest-neighbour source index along one axis of the zoom; the clamp only
// guards the buffer and never changes an in-range result.
inline std::int32_t ZoomSource(std::int32_t index, float k, std::int32_t offset,
                               std::int32_t size) {
    const auto source = static_cast<std::int32_t>(static_cast<float>(index) * k) + offset;
    return std::min(source, size - 1);
}

inline std::int32_t ZoomOffset(std::int32_t size, float k) {
    const float size_f = static_cast<float>(size);
    return static_cast<std::int32_t>((size_f - size_f * k) * 0.5f);
}

namespace scalar {
void ToYuv444(const YuvJob& job, ChannelSums& sums);
// Pixels xBegin..width-1 of one output row; in is the stored source row.
void ToYuv444Row(const YuvJob& job, const std::uint8_t* in, std::uint8_t* out, std::int32_t xBegin,
                 ChannelSums& sums);
void Yuv444ToBgra(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount);
void ApplyBrightness(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount,
                     std::int32_t gain);
void SharpenLuma(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                 std::int32_t height, std::int32_t level, std::int32_t threshold);
void DigitalZoom(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                 std::int32_t height, float k);
void ApplyNbi(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount);
void MakeGrey(std::uint8_t* buffer, std::int64_t pixelCount);
}  // namespace scalar

namespace avx2 {
bool Available();
void ToYuv444(const YuvJob& job, ChannelSums& sums);
void Yuv444ToBgra(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount);
void ApplyBrightness(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount,
                     std::int32_t gain);
void SharpenLuma(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                 std::int32_t height, std::int32_t level, std::int32_t threshold);
void DigitalZoom(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                 std::int32_t height, float k);
void ApplyNbi(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount);
void MakeGrey(std::uint8_t* buffer, std::int64_t pixelCount);
}  // namespace avx2

// ToYuv444 again where the CPU also has AVX-VNNI (fused multiply-add into a sum).
namespace avxvnni {
bool Available();
void ToYuv444(const YuvJob& job, ChannelSums& sums);
}  // namespace avxvnni

// One entry per kernel: the fastest path this CPU runs.
struct KernelTable {
    void (*toYuv444)(const YuvJob& job, ChannelSums& sums);
    void (*yuv444ToBgra)(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount);
    void (*applyBrightness)(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount,
                            std::int32_t gain);
    void (*sharpenLuma)(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                        std::int32_t height, std::int32_t level, std::int32_t threshold);
    void (*digitalZoom)(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                        std::int32_t height, float k);
    void (*applyNbi)(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount);
    void (*makeGrey)(std::uint8_t* buffer, std::int64_t pixelCount);
};

// The table for this CPU, chosen at the first call.
const KernelTable& Kernels();

}  // namespace frame_kernels

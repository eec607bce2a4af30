// AVX2 kernels that change the pixel layout: camera pixels to packed Y,U,V with
// the six sums (its block loop is in Yuv444Blocks.h), packed Y,U,V to B,G,R,A,
// and the in-place grey picture. They take blocks of 8 packed pixels and
// shuffle them straight into 32-bit lanes, one pixel per lane, so the colour
// maths needs no split into planes and no shuffle across the 128-bit lanes.

#include <algorithm>
#include <cstring>

#include "frames/FrameKernels.h"
#include "frames/FrameKernelsAvx2.h"

#pragma GCC push_options
#pragma GCC target("avx2")
#include "frames/Yuv444Blocks.h"
#pragma GCC pop_options

namespace frame_kernels::avx2 {
namespace {

// Per lane, from 4 words of one channel then 4 of the next: their high bytes
// to bytes `first` and `first + 1` of 4 B,G,R,A pixels.
constexpr Mask32 HighBytesToPixels(int first) {
    Mask32 m{};
    for (int lane = 0; lane < 2; ++lane) {
        for (int k = 0; k < 16; ++k) {
            const int pixel = k / 4;
            const int channel = k % 4 - first;
            m.bytes[16 * lane + k] = channel == 0 || channel == 1
                                         ? static_cast<std::uint8_t>(8 * channel + 2 * pixel + 1)
                                         : 0x80;
        }
    }
    return m;
}

// Pixels of 4 bytes before `dst` reaches a 32-byte boundary, so that whole
// 32-byte stores do not straddle cache lines; 0 if it never does.
inline std::int64_t PixelsToAlignment(const std::uint8_t* dst) {
    const auto misalignment = reinterpret_cast<std::uintptr_t>(dst) % 32;
    return misalignment % 4 == 0 ? static_cast<std::int64_t>((32 - misalignment) % 32 / 4) : 0;
}

}  // namespace

namespace {

struct MultiplyAdd {
    ORVEX_AVX2 static __m256i Add(__m256i sum, __m256i a, __m256i b) {
        return _mm256_add_epi32(sum, _mm256_madd_epi16(a, b));
    }
};

}  // namespace

ORVEX_AVX2 void ToYuv444(const YuvJob& job, ChannelSums& sums) {
    Yuv444Blocks<MultiplyAdd>::Convert(job, sums);
}

// Clamping the sums before the shift: with S saturated to 0..65535, S >> 8
// (its high byte) is the byte that clamping S >> 8 to 0..255 gives.
ORVEX_AVX2 void Yuv444ToBgra(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount) {
    const __m256i pickYU = Load(PixelLanes({0, -1, 1, -1}, false));
    const __m256i pickYV = Load(PixelLanes({0, -1, 2, -1}, false));
    const __m256i blueYU = Pair(kLumaFactor, kBlueFromU);
    const __m256i greenYU = Pair(kLumaFactor, -kGreenFromU);
    const __m256i greenYV = Pair(0, -kGreenFromV);
    const __m256i redYV = Pair(kLumaFactor, kRedFromV);
    const __m256i blueConstant = _mm256_set1_epi32(kBlueConstant);
    const __m256i greenConstant = _mm256_set1_epi32(kGreenConstant);
    const __m256i redConstant = _mm256_set1_epi32(kRedConstant);
    const __m256i alpha = _mm256_set1_epi32(0xFFFF);
    // Per lane: high bytes of 4 x B, 4 x G words, and of 4 x R, 4 x A words.
    const __m256i fromBlueGreen = Load(HighBytesToPixels(0));
    const __m256i fromRedAlpha = Load(HighBytesToPixels(2));

    const std::int64_t head = std::min(PixelsToAlignment(dst), pixelCount);
    scalar::Yuv444ToBgra(src, dst, head);
    std::int64_t i = head;
    for (; i + 8 <= pixelCount; i += 8) {
        const __m256i block = LoadBlock(src + 3 * i, false);
        const __m256i yu = _mm256_shuffle_epi8(block, pickYU);
        const __m256i yv = _mm256_shuffle_epi8(block, pickYV);
        const __m256i blue = _mm256_add_epi32(_mm256_madd_epi16(yu, blueYU), blueConstant);
        const __m256i green = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(yu, greenYU), _mm256_madd_epi16(yv, greenYV)),
            greenConstant);
        const __m256i red = _mm256_add_epi32(_mm256_madd_epi16(yv, redYV), redConstant);
        const __m256i pixels =
            _mm256_or_si256(_mm256_shuffle_epi8(_mm256_packus_epi32(blue, green), fromBlueGreen),
                            _mm256_shuffle_epi8(_mm256_packus_epi32(red, alpha), fromRedAlpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), pixels);
    }
    scalar::Yuv444ToBgra(src + 3 * i, dst + 4 * i, pixelCount - i);
}

ORVEX_AVX2 void MakeGrey(std::uint8_t* buffer, std::int64_t pixelCount) {
    // Last pixels first, as in the reference. A block of pixels p..p+7 reads
    // bytes 3p..3p+23 before it writes 4p..4p+31, which only cover input
    // already converted.
    const std::int64_t head = std::min(PixelsToAlignment(buffer), pixelCount);
    const std::int64_t blocks = (pixelCount - head) / 8;
    const std::int64_t tail = head + 8 * blocks;
    const auto greyPixel = [buffer](std::int64_t i) {
        const std::uint8_t y = buffer[3 * i];
        std::memset(buffer + 4 * i, y, 3);
        buffer[4 * i + 3] = 255;
    };
    for (std::int64_t i = pixelCount - 1; i >= tail; --i) {
        greyPixel(i);
    }
    const __m256i spread = Load(PixelLanes({0, 0, 0, -1}, false));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (std::int64_t p = tail - 8; p >= head; p -= 8) {
        const __m256i grey =
            _mm256_or_si256(_mm256_shuffle_epi8(LoadBlock(buffer + 3 * p, false), spread), alpha);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(buffer + 4 * p), grey);
    }
    for (std::int64_t i = head - 1; i >= 0; --i) {
        greyPixel(i);
    }
}

}  // namespace frame_kernels::avx2

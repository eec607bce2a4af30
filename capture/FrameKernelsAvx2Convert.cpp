// AVX2 kernels that change the pixel layout: camera pixels to packed Y,U,V with
// the six sums, packed Y,U,V to B,G,R,A, and the in-place grey picture. They
// take blocks of 8 packed pixels and shuffle them straight into 32-bit lanes,
// one pixel per lane, so the colour maths needs no split into planes and no
// shuffle across the two 128-bit lanes.

#include <algorithm>
#include <cstring>

#include "capture/FrameKernels.h"
#include "capture/FrameKernelsAvx2.h"

namespace frame_kernels::avx2 {
namespace {

// 8 packed 3-byte pixels in a register: lane 0 loaded from p, lane 1 from p + 8,
// so a block reads exactly its 24 bytes and pixels 4..7 sit at bytes 4..15 of
// lane 1. A reversed block swaps the two sources: lane 0 then holds pixels 4..7.
ORVEX_AVX2 inline __m256i LoadBlock(const std::uint8_t* p, bool reversed) {
    return reversed ? Load2x16(p + 8, p) : Load2x16(p, p + 8);
}

struct Mask32 {
    std::uint8_t bytes[32];
};

// Shuffle from a loaded block to one 32-bit lane per pixel in output order
// (last pixel first when reversed): byte k of a lane is byte picks[k] (0..2) of
// its pixel, or zero for -1.
constexpr Mask32 PixelLanes(const int (&picks)[4], bool reversed) {
    Mask32 m{};
    for (int lane = 0; lane < 2; ++lane) {
        const int offset = (lane == 1) != reversed ? 4 : 0;
        for (int j = 0; j < 4; ++j) {
            const int pixel = reversed ? 3 - j : j;
            for (int k = 0; k < 4; ++k) {
                m.bytes[16 * lane + 4 * j + k] =
                    picks[k] < 0 ? 0x80 : static_cast<std::uint8_t>(offset + 3 * pixel + picks[k]);
            }
        }
    }
    return m;
}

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

// 16-bit pairs (a, b) in every 32-bit lane, for _mm256_madd_epi16.
ORVEX_AVX2 inline __m256i Pair(int a, int b) {
    return _mm256_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(b & 0xFFFF) << 16) |
                                              static_cast<std::uint32_t>(a & 0xFFFF)));
}

ORVEX_AVX2 inline __m256i Load(const Mask32& m) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m.bytes));
}

// The colour maths of ToYuv444 for one block of 8 pixels, in 32-bit lanes.
// R' = (R x gain) >> 8 is the high half of (R << 8) x gain, so one unsigned
// high multiply applies both gains to the words (R << 8, B << 8). Multiply-adds
// give twice each channel's sum S, rounding and offset included, so the high
// 16 bits of each lane are S >> 15. U's and V's coefficients add up to zero,
// so each takes one multiply-add of (R' - G, B' - G); Y takes one of (R', B')
// and one of (G, G) (2 x 16425 does not fit a 16-bit factor).
struct YuvMaths {
    __m256i pickRB, pickGG, gains;
    __m256i yRB, yGG, uDiff, vDiff, yConstant, uvConstant;
    __m256i toPacked, toPlanes, ones;

    ORVEX_AVX2 explicit YuvMaths(const YuvJob& job)
        : pickRB(Load(
              PixelLanes({-1, job.redFirst ? 0 : 2, -1, job.redFirst ? 2 : 0}, job.rightToLeft))),
          pickGG(Load(PixelLanes({1, -1, 1, -1}, job.rightToLeft))),
          gains(Pair(job.gainR, job.gainB)),
          yRB(Pair(2 * 8432, 2 * 3176)),
          yGG(Pair(16425, 16425)),
          uDiff(Pair(2 * -4818, 2 * 14345)),
          vDiff(Pair(2 * 14345, 2 * -2300)),
          yConstant(_mm256_set1_epi32(2 * (16384 + 16 * 32768))),
          uvConstant(_mm256_set1_epi32(2 * (16384 + 128 * 32768))),
          // Per lane from Y0 U0 .. Y3 U3 G0 V0 .. G3 V3: the packed Y,U,V bytes,
          // and 4 x Y, 4 x U, 4 x V, 4 x G.
          toPacked(_mm256_setr_epi8(0, 1, 9, 2, 3, 11, 4, 5, 13, 6, 7, 15, -1, -1, -1, -1, 0, 1, 9,
                                    2, 3, 11, 4, 5, 13, 6, 7, 15, -1, -1, -1, -1)),
          toPlanes(_mm256_setr_epi8(0, 2, 4, 6, 1, 3, 5, 7, 9, 11, 13, 15, 8, 10, 12, 14, 0, 2, 4,
                                    6, 1, 3, 5, 7, 9, 11, 13, 15, 8, 10, 12, 14)),
          ones(_mm256_set1_epi8(1)) {}
};

// Raw R, G, B and stored Y, U, V of up to kBlocksPerFlush blocks in 16-bit
// words, then added into 64-bit lanes.
struct BlockSums {
    __m256i yuvg;  // per lane: y0+y1, y2+y3, u0+u1, u2+u3, v0+v1, v2+v3, g0+g1, g2+g3
    __m256i rb;    // per pixel lane: R, B
};
constexpr std::int32_t kBlocksPerFlush = 128;  // words grow by at most 510 per block

struct PictureSums {
    __m256i yuvg;  // y, u, v, g
    __m256i r, b;
};

// Adds the 32-bit lanes of v in pairs into 64-bit lanes.
ORVEX_AVX2 inline __m256i PairsTo64(__m256i v) {
    return _mm256_add_epi64(_mm256_and_si256(v, _mm256_set1_epi64x(0xFFFFFFFF)),
                            _mm256_srli_epi64(v, 32));
}

ORVEX_AVX2 void Flush(BlockSums& block, PictureSums& picture) {
    const __m256i lowWords = _mm256_set1_epi32(0xFFFF);
    const __m256i yuvg =
        _mm256_add_epi32(_mm256_and_si256(block.yuvg, lowWords), _mm256_srli_epi32(block.yuvg, 16));
    picture.yuvg = _mm256_add_epi64(
        picture.yuvg, _mm256_add_epi64(_mm256_cvtepu32_epi64(_mm256_castsi256_si128(yuvg)),
                                       _mm256_cvtepu32_epi64(_mm256_extracti128_si256(yuvg, 1))));
    picture.r = _mm256_add_epi64(picture.r, PairsTo64(_mm256_and_si256(block.rb, lowWords)));
    picture.b = _mm256_add_epi64(picture.b, PairsTo64(_mm256_srli_epi32(block.rb, 16)));
    block = BlockSums{_mm256_setzero_si256(), _mm256_setzero_si256()};
}

// One block of ToYuv444: 24 bytes to `out` and 4 more past them that the next
// pixels overwrite.
ORVEX_AVX2 inline void YuvBlock(const YuvMaths& m, __m256i block, std::uint8_t* out,
                                BlockSums& sums) {
    const __m256i shiftedRB = _mm256_shuffle_epi8(block, m.pickRB);
    const __m256i gg = _mm256_shuffle_epi8(block, m.pickGG);
    const __m256i rb = _mm256_mulhi_epu16(shiftedRB, m.gains);
    const __m256i differences = _mm256_sub_epi16(rb, gg);
    const __m256i y = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(rb, m.yRB), _mm256_madd_epi16(gg, m.yGG)), m.yConstant);
    const __m256i u = _mm256_add_epi32(_mm256_madd_epi16(differences, m.uDiff), m.uvConstant);
    const __m256i v = _mm256_add_epi32(_mm256_madd_epi16(differences, m.vDiff), m.uvConstant);
    const __m256i yu = _mm256_blend_epi16(_mm256_srli_epi32(y, 16), u, 0xAA);
    const __m256i gv = _mm256_blend_epi16(gg, v, 0xAA);
    const __m256i bytes = _mm256_packus_epi16(yu, gv);  // clamps Y, U, V to 0..255
    Store2x16(out, out + 12, _mm256_shuffle_epi8(bytes, m.toPacked));
    sums.yuvg = _mm256_add_epi16(
        sums.yuvg, _mm256_maddubs_epi16(_mm256_shuffle_epi8(bytes, m.toPlanes), m.ones));
    sums.rb = _mm256_add_epi16(sums.rb, _mm256_srli_epi16(shiftedRB, 8));
}

// Pixels of 4 bytes before `dst` reaches a 32-byte boundary, so that whole
// 32-byte stores do not straddle cache lines; 0 if it never does.
inline std::int64_t PixelsToAlignment(const std::uint8_t* dst) {
    const auto misalignment = reinterpret_cast<std::uintptr_t>(dst) % 32;
    return misalignment % 4 == 0 ? static_cast<std::int64_t>((32 - misalignment) % 32 / 4) : 0;
}

ORVEX_AVX2 inline std::uint64_t SumLanes(__m256i v) {
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

}  // namespace

ORVEX_AVX2 void ToYuv444(const YuvJob& job, ChannelSums& sums) {
    // The multiply-adds take R' and B' as signed 16-bit values.
    if (job.gainR < 0 || job.gainR > kMaxVectorGain || job.gainB < 0 ||
        job.gainB > kMaxVectorGain) {
        scalar::ToYuv444(job, sums);
        return;
    }
    const YuvMaths maths(job);
    const __m256i zero = _mm256_setzero_si256();
    BlockSums blockSums{zero, zero};
    PictureSums pictureSums{zero, zero, zero};

    const std::size_t stride = std::size_t{3} * static_cast<std::size_t>(job.width);
    for (std::int32_t row = 0; row < job.height; ++row) {
        const std::int32_t stored = job.topDown ? row : job.height - 1 - row;
        const std::uint8_t* in = job.src + stride * static_cast<std::size_t>(stored);
        std::uint8_t* out = job.dst + stride * static_cast<std::size_t>(row);
        // A block writes 4 bytes past its pixels: not past the picture.
        const std::int32_t vectorEnd = row == job.height - 1 ? job.width - 2 : job.width;
        std::int32_t x = 0;
        while (x + 8 <= vectorEnd) {
            const std::int32_t flushAt = std::min(vectorEnd, x + 8 * kBlocksPerFlush);
            for (; x + 8 <= flushAt; x += 8) {
                const std::int32_t first = job.rightToLeft ? job.width - 8 - x : x;
                YuvBlock(maths, LoadBlock(in + 3 * first, job.rightToLeft), out + 3 * x, blockSums);
            }
            Flush(blockSums, pictureSums);
        }
        scalar::ToYuv444Row(job, in, out, x, sums);
    }
    alignas(32) std::uint64_t yuvg[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(yuvg), pictureSums.yuvg);
    sums.r += SumLanes(pictureSums.r);
    sums.g += yuvg[3];
    sums.b += SumLanes(pictureSums.b);
    sums.y += yuvg[0];
    sums.u += yuvg[1];
    sums.v += yuvg[2];
}

// Clamping the sums before the shift: with S saturated to 0..65535, S >> 8
// (its high byte) is the byte that clamping S >> 8 to 0..255 gives.
ORVEX_AVX2 void Yuv444ToBgra(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount) {
    const __m256i pickYU = Load(PixelLanes({0, -1, 1, -1}, false));
    const __m256i pickYV = Load(PixelLanes({0, -1, 2, -1}, false));
    const __m256i blueYU = Pair(298, 516);
    const __m256i greenYU = Pair(298, -97);
    const __m256i greenYV = Pair(0, -208);
    const __m256i redYV = Pair(298, 296);
    const __m256i blueConstant = _mm256_set1_epi32(-70688);
    const __m256i greenConstant = _mm256_set1_epi32(34400);
    const __m256i redConstant = _mm256_set1_epi32(-42528);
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

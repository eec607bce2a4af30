#pragma once
// The camera-picture converter's block loop (ToYuv444), shared by its AVX2 and
// AVX-VNNI builds. Each build includes this header under its own
// "#pragma GCC target" and names a `Dot` policy: Add(acc, a, b) adds the
// multiply-adds of the 16-bit pairs a, b to the 32-bit lanes of acc. All code
// here is a member of Yuv444Blocks<Dot>, so the two builds share no function.

#include <immintrin.h>

#include <cstdint>

#include "frames/FrameKernels.h"
#include "frames/FrameKernelsAvx2.h"

namespace frame_kernels::avx2 {

template <class Dot>
struct Yuv444Blocks {
    // The colour maths of ToYuv444 for one block of 8 pixels, in 32-bit lanes.
    // R' = (R x gain) >> 8 is the high half of (R << 8) x gain, so one unsigned
    // high multiply applies both gains to the words (R << 8, B << 8). Multiply-adds
    // give twice each channel's sum S, rounding and offset included, so the high
    // 16 bits of each lane are S >> 15. U's and V's coefficients add up to zero,
    // so each takes one multiply-add of (R' - G, B' - G); Y takes one of (R', B')
    // and one of (G, G) (2 x 16425 does not fit a 16-bit factor).
    struct Maths {
        __m256i pickRB, pickGG, gains;
        __m256i yRB, yGG, uDiff, vDiff, yConstant, uvConstant;
        __m256i toPacked, toPlanes, ones;

        explicit Maths(const YuvJob& job)
            : pickRB(Load(PixelLanes({-1, job.redFirst ? 0 : 2, -1, job.redFirst ? 2 : 0},
                                     job.rightToLeft))),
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
              toPacked(_mm256_setr_epi8(0, 1, 9, 2, 3, 11, 4, 5, 13, 6, 7, 15, -1, -1, -1, -1, 0, 1,
                                        9, 2, 3, 11, 4, 5, 13, 6, 7, 15, -1, -1, -1, -1)),
              toPlanes(_mm256_setr_epi8(0, 2, 4, 6, 1, 3, 5, 7, 9, 11, 13, 15, 8, 10, 12, 14, 0, 2,
                                        4, 6, 1, 3, 5, 7, 9, 11, 13, 15, 8, 10, 12, 14)),
              ones(_mm256_set1_epi8(1)) {}
    };

    // Raw R, G, B and stored Y, U, V of up to kBlocksPerFlush blocks in 16-bit
    // words, then added into 64-bit lanes.
    struct BlockSums {
        __m256i yuvg;  // per lane: y0+y1, y2+y3, u0+u1, u2+u3, v0+v1, v2+v3, g0+g1, g2+g3
        __m256i rb;    // per pixel lane: R, B
    };
    static constexpr std::int32_t kBlocksPerFlush = 128;  // words grow by at most 510 per block

    struct PictureSums {
        __m256i yuvg;  // y, u, v, g
        __m256i r, b;
    };

    // Adds the 32-bit lanes of v in pairs into 64-bit lanes.
    static __m256i PairsTo64(__m256i v) {
        return _mm256_add_epi64(_mm256_and_si256(v, _mm256_set1_epi64x(0xFFFFFFFF)),
                                _mm256_srli_epi64(v, 32));
    }

    static void Flush(BlockSums& block, PictureSums& picture) {
        const __m256i lowWords = _mm256_set1_epi32(0xFFFF);
        const __m256i yuvg = _mm256_add_epi32(_mm256_and_si256(block.yuvg, lowWords),
                                              _mm256_srli_epi32(block.yuvg, 16));
        picture.yuvg = _mm256_add_epi64(
            picture.yuvg,
            _mm256_add_epi64(_mm256_cvtepu32_epi64(_mm256_castsi256_si128(yuvg)),
                             _mm256_cvtepu32_epi64(_mm256_extracti128_si256(yuvg, 1))));
        picture.r = _mm256_add_epi64(picture.r, PairsTo64(_mm256_and_si256(block.rb, lowWords)));
        picture.b = _mm256_add_epi64(picture.b, PairsTo64(_mm256_srli_epi32(block.rb, 16)));
        block = BlockSums{_mm256_setzero_si256(), _mm256_setzero_si256()};
    }

    // One block of ToYuv444: 24 bytes to `out` and 4 more past them that the next
    // pixels overwrite.
    static void Block(const Maths& m, __m256i block, std::uint8_t* out, BlockSums& sums) {
        const __m256i shiftedRB = _mm256_shuffle_epi8(block, m.pickRB);
        const __m256i gg = _mm256_shuffle_epi8(block, m.pickGG);
        const __m256i rb = _mm256_mulhi_epu16(shiftedRB, m.gains);
        const __m256i differences = _mm256_sub_epi16(rb, gg);
        const __m256i y = Dot::Add(Dot::Add(m.yConstant, rb, m.yRB), gg, m.yGG);
        const __m256i u = Dot::Add(m.uvConstant, differences, m.uDiff);
        const __m256i v = Dot::Add(m.uvConstant, differences, m.vDiff);
        const __m256i yu = _mm256_blend_epi16(_mm256_srli_epi32(y, 16), u, 0xAA);
        const __m256i gv = _mm256_blend_epi16(gg, v, 0xAA);
        const __m256i bytes = _mm256_packus_epi16(yu, gv);  // clamps Y, U, V to 0..255
        Store2x16(out, out + 12, _mm256_shuffle_epi8(bytes, m.toPacked));
        sums.yuvg = _mm256_add_epi16(
            sums.yuvg, _mm256_maddubs_epi16(_mm256_shuffle_epi8(bytes, m.toPlanes), m.ones));
        sums.rb = _mm256_add_epi16(sums.rb, _mm256_srli_epi16(shiftedRB, 8));
    }

    static void Convert(const YuvJob& job, ChannelSums& sums) {
        // The multiply-adds take R' and B' as signed 16-bit values.
        if (job.gainR < 0 || job.gainR > kMaxVectorGain || job.gainB < 0 ||
            job.gainB > kMaxVectorGain) {
            scalar::ToYuv444(job, sums);
            return;
        }
        const Maths maths(job);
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
                // No std::min: a library template instantiated here would take this
                // file's target and could be shared with code for any CPU.
                const std::int32_t chunkEnd = x + 8 * kBlocksPerFlush;
                const std::int32_t flushAt = chunkEnd < vectorEnd ? chunkEnd : vectorEnd;
                for (; x + 8 <= flushAt; x += 8) {
                    const std::int32_t first = job.rightToLeft ? job.width - 8 - x : x;
                    Block(maths, LoadBlock(in + 3 * first, job.rightToLeft), out + 3 * x,
                          blockSums);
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
};

}  // namespace frame_kernels::avx2

// AVX2 kernels, chosen at run time; each gives the same bytes as its scalar
// reference. Packed 3-byte pixels are split into byte planes 32 pixels at a
// time (16 per 128-bit lane, since byte shuffles stay inside a lane), worked on
// as planes, and packed again. Only these functions carry the AVX2 target, so
// the rest of the program runs on any x86-64.

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "capture/FrameKernels.h"

// Marks a function compiled for AVX2; such a function may only run after Available has returned
// true, since a processor without AVX2 faults on its instructions.
#define ORVEX_AVX2 __attribute__((target("avx2")))

namespace frame_kernels::avx2 {
namespace {

struct Mask16 {
    std::uint8_t bytes[16];
};

// Shuffle that gathers byte `plane` of 16 three-byte pixels (48 bytes) out of
// their 16-byte chunk `chunk`, optionally in reverse pixel order.
constexpr Mask16 GatherMask(int plane, int chunk, bool reversed) {
    Mask16 m{};
    for (int i = 0; i < 16; ++i) {
        // Example: plane 1, chunk 1, forward. Output byte 5 is source byte 16, which is byte 0 of
        // chunk 1. Output byte 0 (source 1) lies in chunk 0 and gets 0x80, which the byte shuffle
        // turns into zero, so ORing the three chunks' shuffles yields the whole plane. Reversed,
        // output byte 0 takes pixel 15.
        const int source = 3 * (reversed ? 15 - i : i) + plane;
        m.bytes[i] = source / 16 == chunk ? static_cast<std::uint8_t>(source % 16) : 0x80;
    }
    return m;
}

// The inverse: shuffle that places plane `plane` of 16 pixels into chunk `chunk`.
constexpr Mask16 ScatterMask(int plane, int chunk) {
    Mask16 m{};
    for (int t = 0; t < 16; ++t) {
        const int out = 16 * chunk + t;
        // Example: chunk 1, byte 0 is packed byte 16; 16 % 3 = 1, so it takes byte 5 of plane 1
        // and is zero in the masks of planes 0 and 2.
        m.bytes[t] = out % 3 == plane ? static_cast<std::uint8_t>(out / 3) : 0x80;
    }
    return m;
}

// 0xFF on the luma bytes of 32 packed pixels.
struct Mask96 {
    std::uint8_t bytes[96];
};
// 96 bytes is the shortest length that holds both a whole number of 3-byte pixels and a whole
// number of 32-byte registers, so three 32-byte slices cover any run of 32 pixels.
constexpr Mask96 LumaBytePattern() {
    Mask96 m{};
    for (int b = 0; b < 96; ++b) {
        m.bytes[b] = b % 3 == 0 ? 0xFF : 0;
    }
    return m;
}
constexpr Mask96 kLumaBytePattern = LumaBytePattern();

// Both lanes get the same 16-byte mask, because _mm256_shuffle_epi8 only indexes within its own
// 128-bit lane.
ORVEX_AVX2 inline __m256i Broadcast(const Mask16& m) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m.bytes)));
}

// The two lanes can come from any two addresses, so in right-to-left reading lane 1 can come from
// memory before lane 0.
ORVEX_AVX2 inline __m256i Load2x16(const std::uint8_t* lo, const std::uint8_t* hi) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

ORVEX_AVX2 inline void Store2x16(std::uint8_t* lo, std::uint8_t* hi, __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lo), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hi), _mm256_extracti128_si256(v, 1));
}

// 16-bit pairs (a, b) in every 32-bit lane, for _mm256_madd_epi16.
ORVEX_AVX2 inline __m256i Pair(int a, int b) {
    // b sits in the high half, so on a vector interleaved as (x, y) pairs _mm256_madd_epi16 gives
    // x*a + y*b per 32-bit lane; masking to 16 bits keeps a negative coefficient's
    // two's-complement form.
    return _mm256_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(b & 0xFFFF) << 16) |
                                              static_cast<std::uint32_t>(a & 0xFFFF)));
}

// Splits and joins 32 packed pixels: 16 at `lo` in lane 0, 16 at `hi` in lane 1.
struct PackedPixels {
    __m256i gather[3][3];   // [plane][chunk]
    __m256i scatter[3][3];  // [plane][chunk]

    // The masks are built once per kernel call; only the gather masks follow `reversed`, and the
    // scatter masks always pack in forward order.
    ORVEX_AVX2 explicit PackedPixels(bool reversed) {
        for (int plane = 0; plane < 3; ++plane) {
            for (int chunk = 0; chunk < 3; ++chunk) {
                gather[plane][chunk] = Broadcast(GatherMask(plane, chunk, reversed));
                scatter[plane][chunk] = Broadcast(ScatterMask(plane, chunk));
            }
        }
    }

    ORVEX_AVX2 void Load(const std::uint8_t* lo, const std::uint8_t* hi, __m256i chunks[3]) const {
        for (int chunk = 0; chunk < 3; ++chunk) {
            chunks[chunk] = Load2x16(lo + 16 * chunk, hi + 16 * chunk);
        }
    }

    ORVEX_AVX2 __m256i Plane(const __m256i chunks[3], int plane) const {
        return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(chunks[0], gather[plane][0]),
                                               _mm256_shuffle_epi8(chunks[1], gather[plane][1])),
                               _mm256_shuffle_epi8(chunks[2], gather[plane][2]));
    }

    ORVEX_AVX2 void Split(const std::uint8_t* lo, const std::uint8_t* hi, __m256i planes[3]) const {
        __m256i chunks[3];
        Load(lo, hi, chunks);
        for (int plane = 0; plane < 3; ++plane) {
            planes[plane] = Plane(chunks, plane);
        }
    }

    // Chunk c of each lane is the OR of the three planes shuffled with their chunk-c scatter
    // masks; lane 0's 48 bytes go to lo and lane 1's to hi.
    ORVEX_AVX2 void Join(const __m256i planes[3], std::uint8_t* lo, std::uint8_t* hi) const {
        for (int chunk = 0; chunk < 3; ++chunk) {
            const __m256i v =
                _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(planes[0], scatter[0][chunk]),
                                                _mm256_shuffle_epi8(planes[1], scatter[1][chunk])),
                                _mm256_shuffle_epi8(planes[2], scatter[2][chunk]));
            Store2x16(lo + 16 * chunk, hi + 16 * chunk, v);
        }
    }
};

ORVEX_AVX2 inline std::uint64_t SumLanes(__m256i v) {
    alignas(32) std::uint64_t lanes[4];
    // Adds the four 64-bit sums that _mm256_sad_epu8 leaves in the lanes; the aligned store relies
    // on the alignas(32) of `lanes`.
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// (x * gain) >> 8 for 16-bit x and gain whose product stays below 2^24.
ORVEX_AVX2 inline __m256i ScaleBy256th(__m256i x, __m256i gain) {
    // mulhi gives product bits 16 to 31, which stay below 256 while the product is under 2^24, so
    // shifting them up by 8 keeps them clear of mullo >> 8, which supplies bits 8 to 15. Example:
    // x = 255, gain = 512, product 130560: mulhi is 1 and becomes 256, mullo 0xFE00 >> 8 is 254,
    // and the OR is 510 = 130560 / 256. A gain of 256 returns x unchanged.
    return _mm256_or_si256(_mm256_slli_epi16(_mm256_mulhi_epu16(x, gain), 8),
                           _mm256_srli_epi16(_mm256_mullo_epi16(x, gain), 8));
}

// The Y, U, V coefficient pairs of the colour converter.
struct YuvCoefficients {
    __m256i gainR, gainB, one;
    __m256i yRG, yB1, uBG, uR1, vRG, vB1;
    __m256i offsetY, offsetUV;

    // Coefficients are scaled by 2^15; each second pair multiplies the constant 1 by 16384, half
    // of 2^15, so the shift by 15 rounds to nearest. Example: white at gain 256 gives Y = (28033 x
    // 255 + 16384) >> 15 = 218, plus 16 is 234. The U and V coefficients each sum to 0, so any
    // grey gives 128 for both.
    ORVEX_AVX2 YuvCoefficients(std::int32_t redGain, std::int32_t blueGain)
        : gainR(_mm256_set1_epi16(static_cast<short>(redGain))),
          gainB(_mm256_set1_epi16(static_cast<short>(blueGain))),
          one(_mm256_set1_epi16(1)),
          yRG(Pair(8432, 16425)),
          yB1(Pair(3176, 16384)),
          uBG(Pair(14345, -9527)),
          uR1(Pair(-4818, 16384)),
          vRG(Pair(14345, -12045)),
          vB1(Pair(-2300, 16384)),
          offsetY(_mm256_set1_epi16(16)),
          offsetUV(_mm256_set1_epi16(128)) {}
};

// Y, U, V as 16-bit values for 16 pixels of 16-bit R, G, B.
ORVEX_AVX2 inline void YuvFromRgb16(__m256i r, __m256i g, __m256i b, const YuvCoefficients& c,
                                    __m256i out[3]) {
    // Only red and blue are scaled, before the matrix; green enters unchanged.
    r = ScaleBy256th(r, c.gainR);
    b = ScaleBy256th(b, c.gainB);
    __m256i result[3][2];
    // The epi16 unpacks take elements 0 to 3 and 4 to 7 of each lane, and _mm256_packs_epi32
    // rejoins them in the same per-lane order, so the 16 outputs line up with the 16 inputs; packs
    // saturates to 16 bits before the offsets are added.
    for (int half = 0; half < 2; ++half) {
        const auto unpack = [half](__m256i a, __m256i bb) ORVEX_AVX2 {
            return half == 0 ? _mm256_unpacklo_epi16(a, bb) : _mm256_unpackhi_epi16(a, bb);
        };
        const __m256i rg = unpack(r, g);
        const __m256i b1 = unpack(b, c.one);
        const __m256i bg = unpack(b, g);
        const __m256i r1 = unpack(r, c.one);
        result[0][half] = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(rg, c.yRG), _mm256_madd_epi16(b1, c.yB1)), 15);
        result[1][half] = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(bg, c.uBG), _mm256_madd_epi16(r1, c.uR1)), 15);
        result[2][half] = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(rg, c.vRG), _mm256_madd_epi16(b1, c.vB1)), 15);
    }
    out[0] = _mm256_add_epi16(_mm256_packs_epi32(result[0][0], result[0][1]), c.offsetY);
    out[1] = _mm256_add_epi16(_mm256_packs_epi32(result[1][0], result[1][1]), c.offsetUV);
    out[2] = _mm256_add_epi16(_mm256_packs_epi32(result[2][0], result[2][1]), c.offsetUV);
}

}  // namespace

bool Available() {
    // The CPU is asked once; the function-local static keeps the answer for later calls.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

ORVEX_AVX2 void ToYuv444(const YuvJob& job, ChannelSums& sums) {
    // Gains outside 0..kMaxVectorGain send the whole picture to the scalar kernel, because
    // ScaleBy256th holds the gain in 16-bit lanes and needs value x gain below 2^24.
    if (job.gainR < 0 || job.gainR > kMaxVectorGain || job.gainB < 0 ||
        job.gainB > kMaxVectorGain) {
        scalar::ToYuv444(job, sums);
        return;
    }
    // Only the reading can be reversed; the YUV output is always packed left to right.
    const PackedPixels source(job.rightToLeft);
    const PackedPixels packer(false);
    const YuvCoefficients coefficients(job.gainR, job.gainB);
    const __m256i zero = _mm256_setzero_si256();
    __m256i totals[6] = {zero, zero, zero, zero, zero, zero};  // r, g, b, y, u, v

    // Source and destination rows both take exactly 3 x width bytes, with nothing between rows.
    const std::size_t stride = std::size_t{3} * static_cast<std::size_t>(job.width);
    for (std::int32_t row = 0; row < job.height; ++row) {
        // For a bottom-up source, output row 0 reads the last stored row.
        const std::int32_t stored = job.topDown ? row : job.height - 1 - row;
        const std::uint8_t* in = job.src + stride * static_cast<std::size_t>(stored);
        std::uint8_t* out = job.dst + stride * static_cast<std::size_t>(row);
        std::int32_t x = 0;
        for (; x + 32 <= job.width; x += 32) {
            // Right to left, lane 0 reads the 16 pixels that end at width - x and lane 1 the 16
            // before them, and the reversed masks flip each group. Example: width 64, x = 0: lo is
            // pixel 48, so output pixels 0 to 15 are source pixels 63 down to 48, and hi at pixel
            // 32 gives 47 down to 32.
            const std::uint8_t* lo = in + 3 * (job.rightToLeft ? job.width - x - 16 : x);
            const std::uint8_t* hi = in + 3 * (job.rightToLeft ? job.width - x - 32 : x + 16);
            __m256i planes[3];
            source.Split(lo, hi, planes);
            // rgb is always in R, G, B order whatever order the source stores; redFirst decides
            // whether red is plane 0 or plane 2.
            const __m256i rgb[3] = {planes[job.redFirst ? 0 : 2], planes[1],
                                    planes[job.redFirst ? 2 : 0]};
            __m256i yuvLow[3];
            __m256i yuvHigh[3];
            // unpacklo_epi8 widens pixels 0 to 7 and 16 to 23, unpackhi pixels 8 to 15 and 24 to
            // 31; _mm256_packus_epi16 puts them back in order and clamps them to 0..255.
            YuvFromRgb16(_mm256_unpacklo_epi8(rgb[0], zero), _mm256_unpacklo_epi8(rgb[1], zero),
                         _mm256_unpacklo_epi8(rgb[2], zero), coefficients, yuvLow);
            YuvFromRgb16(_mm256_unpackhi_epi8(rgb[0], zero), _mm256_unpackhi_epi8(rgb[1], zero),
                         _mm256_unpackhi_epi8(rgb[2], zero), coefficients, yuvHigh);
            __m256i yuv[3];
            for (int c = 0; c < 3; ++c) {
                yuv[c] = _mm256_packus_epi16(yuvLow[c], yuvHigh[c]);
                // The RGB sums take the source bytes before the gains; the YUV sums take the
                // clamped output bytes. Each SAD against zero adds eight bytes into one 64-bit
                // lane.
                totals[c] = _mm256_add_epi64(totals[c], _mm256_sad_epu8(rgb[c], zero));
                totals[3 + c] = _mm256_add_epi64(totals[3 + c], _mm256_sad_epu8(yuv[c], zero));
            }
            // Output pixels x to x + 15 and x + 16 to x + 31 are written in order whatever the
            // reading direction.
            packer.Join(yuv, out + 3 * x, out + 3 * x + 48);
        }
        // The fewer than 32 pixels left from x go to scalar::ToYuv444Row, which gets the same
        // sums.
        scalar::ToYuv444Row(job, in, out, x, sums);
    }
    // The vector totals are folded into sums once, after every row.
    sums.r += SumLanes(totals[0]);
    sums.g += SumLanes(totals[1]);
    sums.b += SumLanes(totals[2]);
    sums.y += SumLanes(totals[3]);
    sums.u += SumLanes(totals[4]);
    sums.v += SumLanes(totals[5]);
}

ORVEX_AVX2 void Yuv444ToBgra(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount) {
    const PackedPixels source(false);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i two = _mm256_set1_epi16(2);
    // Each constant folds in the -16 and -128 offsets plus 128 for rounding before the shift by 8.
    // Example for blue: 298 x 16 + 516 x 128 - 128 = 70688, so Y = 16, U = 128 gives (4768 + 66048
    // - 70688) >> 8 = 0.
    const __m256i blueYU = Pair(298, 516);
    const __m256i greenYU = Pair(298, -97);
    // Green's constant 34400 does not fit a 16-bit coefficient, so it rides in V's pair: v2 holds
    // (V, 2), and madd adds 2 x 17200 to -208 x V.
    const __m256i greenV2 = Pair(-208, 17200);  // 2 x 17200 = 34400
    const __m256i redYV = Pair(298, 296);
    const __m256i blueConst = _mm256_set1_epi32(-70688);
    const __m256i redConst = _mm256_set1_epi32(-42528);
    const __m256i alpha = _mm256_set1_epi32(255);
    // Per lane: B0..3 G0..3 R0..3 A0..3 to B0 G0 R0 A0 B1 ...
    const __m256i toPixels = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                              0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);

    std::int64_t i = 0;
    for (; i + 32 <= pixelCount; i += 32) {
        __m256i yuv[3];
        source.Split(src + 3 * i, src + 3 * i + 48, yuv);
        __m256i groups[4];  // pixels 0-3|16-19, 4-7|20-23, 8-11|24-27, 12-15|28-31
        for (int half = 0; half < 2; ++half) {
            const auto widen = [half, zero](__m256i v) ORVEX_AVX2 {
                return half == 0 ? _mm256_unpacklo_epi8(v, zero) : _mm256_unpackhi_epi8(v, zero);
            };
            const __m256i y = widen(yuv[0]);
            const __m256i u = widen(yuv[1]);
            const __m256i v = widen(yuv[2]);
            for (int quarter = 0; quarter < 2; ++quarter) {
                const auto unpack = [quarter](__m256i a, __m256i b) ORVEX_AVX2 {
                    return quarter == 0 ? _mm256_unpacklo_epi16(a, b) : _mm256_unpackhi_epi16(a, b);
                };
                const __m256i yu = unpack(y, u);
                const __m256i yv = unpack(y, v);
                const __m256i v2 = unpack(v, two);
                const __m256i blue = _mm256_srai_epi32(
                    _mm256_add_epi32(_mm256_madd_epi16(yu, blueYU), blueConst), 8);
                const __m256i green =
                    _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(yu, greenYU),
                                                       _mm256_madd_epi16(v2, greenV2)),
                                      8);
                const __m256i red =
                    _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(yv, redYV), redConst), 8);
                // Saturating to 16 bits and then clamping to 0..255 leaves, per lane, bytes B0..3
                // G0..3 R0..3 A0..3, with alpha at 255.
                const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(blue, green),
                                                          _mm256_packs_epi32(red, alpha));
                groups[2 * half + quarter] = _mm256_shuffle_epi8(bytes, toPixels);
            }
        }
        __m256i* out = reinterpret_cast<__m256i*>(dst + 4 * i);
        // 0x20 joins the two low lanes and 0x31 the two high lanes: the four stores hold pixels 0
        // to 7, 8 to 15, 16 to 23 and 24 to 31.
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(groups[0], groups[1], 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(groups[2], groups[3], 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(groups[0], groups[1], 0x31));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(groups[2], groups[3], 0x31));
    }
    // The fewer than 32 pixels left go to the scalar kernel.
    scalar::Yuv444ToBgra(src + 3 * i, dst + 4 * i, pixelCount - i);
}

ORVEX_AVX2 void ApplyBrightness(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount,
                                std::int32_t gain) {
    const __m256i zero = _mm256_setzero_si256();
    // The gain is read as unsigned 16 bits; ScaleBy256th gives byte x gain >> 8 only while 255 x
    // gain stays below 2^24.
    const __m256i gain16 = _mm256_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(gain)));
    const __m256i limit = _mm256_set1_epi16(255);
    // 96 bytes (32 pixels) repeat the pattern of luma bytes: one mask per 32 bytes.
    __m256i lumaBytes[3];
    // Each 32-byte part of the 96-byte group starts at a different point in the 3-byte pattern, so
    // it needs its own slice of the mask.
    for (int part = 0; part < 3; ++part) {
        lumaBytes[part] = _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(kLumaBytePattern.bytes + 32 * part));
    }
    std::int64_t i = 0;
    for (; i + 32 <= pixelCount; i += 32) {
        for (int part = 0; part < 3; ++part) {
            const std::int64_t offset = 3 * i + 32 * part;
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + offset));
            // Every byte is scaled and capped at 255, then the blend keeps the result on luma
            // bytes only and the source bytes elsewhere.
            const __m256i low =
                _mm256_min_epu16(ScaleBy256th(_mm256_unpacklo_epi8(v, zero), gain16), limit);
            const __m256i high =
                _mm256_min_epu16(ScaleBy256th(_mm256_unpackhi_epi8(v, zero), gain16), limit);
            const __m256i scaled = _mm256_packus_epi16(low, high);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + offset),
                                _mm256_blendv_epi8(v, scaled, lumaBytes[part]));
        }
    }
    // Pixels past the last whole group of 32 go to the scalar kernel.
    scalar::ApplyBrightness(src + 3 * i, dst + 3 * i, pixelCount - i, gain);
}

namespace {

// Output pixels per column tile of the sharpening; its luma rows live on the stack.
constexpr std::int32_t kSharpenTile = 512;

// The luma of `count` packed pixels into a 16-bit plane.
ORVEX_AVX2 void ExtractLuma(const PackedPixels& packed, const std::uint8_t* in, std::int32_t count,
                            std::int16_t* luma) {
    std::int32_t x = 0;
    // Plane 0 of each 32 pixels is widened in two halves, lane 0 for pixels 0 to 15 and lane 1 for
    // pixels 16 to 31; pixels past the last group of 32 are copied one by one.
    for (; x + 32 <= count; x += 32) {
        __m256i chunks[3];
        packed.Load(in + 3 * x, in + 3 * x + 48, chunks);
        const __m256i plane = packed.Plane(chunks, 0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(luma + x),
                            _mm256_cvtepu8_epi16(_mm256_castsi256_si128(plane)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(luma + x + 16),
                            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(plane, 1)));
    }
    for (; x < count; ++x) {
        luma[x] = in[3 * x];
    }
}

ORVEX_AVX2 inline __m256i Load16(const std::int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// SharpenDelta for 16 Laplacians at strength level/5, in integers: L x 0.2,
// 0.4 or 0.6 in single precision plus 0.5 truncates to (2 x level x L + 5) / 10
// (C division). m L + 5 is odd, so the exact quotient is at least 0.1 from an
// integer, far more than the float product's error (below 2e-4 for |L| <= 2040);
// checked for every L as well. Division by 10 is a multiply by 26215 / 2^18,
// then +1 for negative values to truncate towards zero.
ORVEX_AVX2 inline __m256i Delta16(__m256i laplacian, __m256i twiceLevel) {
    // Example, level 3, L = 30: x = 185, and (185 x 26215) >> 18 = 18, which is 185 / 10
    // truncated. For L = -30, x = -175 floors to -18 and subtracting the sign mask adds 1, giving
    // -17. x must fit in int16.
    const __m256i x =
        _mm256_add_epi16(_mm256_mullo_epi16(laplacian, twiceLevel), _mm256_set1_epi16(5));
    const __m256i quotient = _mm256_srai_epi16(_mm256_mulhi_epi16(x, _mm256_set1_epi16(26215)), 2);
    return _mm256_sub_epi16(quotient, _mm256_srai_epi16(x, 15));
}

// The vector fields drive SharpenRow's 16-pixel loop; strength and threshold serve its scalar
// tail.
struct SharpenParams {
    __m256i twiceLevel;
    __m256i above;  // threshold
    __m256i below;  // minus threshold
    float strength;
    std::int32_t threshold;
};

// New luma for `count` pixels whose centre lumas are centre[1..count]; each
// row plane holds the pixel to the left at index 0.
ORVEX_AVX2 void SharpenRow(const std::int16_t* above, const std::int16_t* centre,
                           const std::int16_t* below, std::int32_t count, const SharpenParams& p,
                           std::uint8_t* out) {
    std::int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        // The Laplacian is 8 x centre minus the eight neighbours: left and right on the centre
        // row, three each above and below. With lumas up to 255, both terms stay within 2040 and
        // fit int16.
        const __m256i middle = Load16(centre + x + 1);
        __m256i sum = _mm256_add_epi16(Load16(centre + x), Load16(centre + x + 2));
        for (const std::int16_t* row : {above, below}) {
            sum = _mm256_add_epi16(sum, _mm256_add_epi16(Load16(row + x), Load16(row + x + 1)));
            sum = _mm256_add_epi16(sum, Load16(row + x + 2));
        }
        const __m256i laplacian = _mm256_sub_epi16(_mm256_slli_epi16(middle, 3), sum);
        // active is all ones where L is above threshold or below -threshold, so the AND keeps the
        // delta only there and other pixels keep their luma; _mm_packus_epi16 clamps as ClampByte
        // does in the tail.
        const __m256i active = _mm256_or_si256(_mm256_cmpgt_epi16(laplacian, p.above),
                                               _mm256_cmpgt_epi16(p.below, laplacian));
        const __m256i luma =
            _mm256_add_epi16(middle, _mm256_and_si256(Delta16(laplacian, p.twiceLevel), active));
        const __m128i bytes =
            _mm_packus_epi16(_mm256_castsi256_si128(luma), _mm256_extracti128_si256(luma, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), bytes);
    }
    for (; x < count; ++x) {
        const std::int32_t y = centre[x + 1];
        const std::int32_t laplacian =
            8 * y - (above[x] + above[x + 1] + above[x + 2] + centre[x] + centre[x + 2] + below[x] +
                     below[x + 1] + below[x + 2]);
        out[x] = laplacian > p.threshold || laplacian < -p.threshold
                     ? ClampByte(y + SharpenDelta(laplacian, p.strength))
                     : static_cast<std::uint8_t>(y);
    }
}

// Copies `count` packed pixels from in to out with their luma from the plane.
ORVEX_AVX2 void MergeLuma(const PackedPixels& packed, const __m256i lumaBytes[3],
                          const std::uint8_t* in, const std::uint8_t* luma, std::int32_t count,
                          std::uint8_t* out) {
    std::int32_t x = 0;
    for (; x + 32 <= count; x += 32) {
        // Lane 0 of the 32 luma bytes scatters into pixels x to x + 15 and lane 1 into x + 16 to x
        // + 31, matching Load2x16(lo, lo + 48); lumaBytes[chunk] marks that chunk's luma
        // positions, and the blend keeps U and V from `in`.
        const __m256i plane = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma + x));
        for (int chunk = 0; chunk < 3; ++chunk) {
            const std::uint8_t* lo = in + 3 * x + 16 * chunk;
            const __m256i merged = _mm256_blendv_epi8(
                Load2x16(lo, lo + 48), _mm256_shuffle_epi8(plane, packed.scatter[0][chunk]),
                lumaBytes[chunk]);
            Store2x16(out + 3 * x + 16 * chunk, out + 3 * x + 48 + 16 * chunk, merged);
        }
    }
    for (; x < count; ++x) {
        out[3 * x] = luma[x];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x + 2];
    }
}

}  // namespace

ORVEX_AVX2 void SharpenLuma(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                            std::int32_t height, std::int32_t level, std::int32_t threshold) {
    // With fewer than 3 rows or columns no pixel has a full 3 x 3 neighbourhood, so the scalar
    // kernel takes the whole picture.
    if (height < 3 || width < 3) {
        scalar::SharpenLuma(src, dst, width, height, level, threshold);
        return;
    }
    // level both indexes kSharpenStrength and, doubled, is Delta16's integer multiplier.
    const SharpenParams params{_mm256_set1_epi16(static_cast<short>(2 * level)),
                               _mm256_set1_epi16(static_cast<short>(threshold)),
                               _mm256_set1_epi16(static_cast<short>(-threshold)),
                               kSharpenStrength[level], threshold};
    const PackedPixels packed(false);
    __m256i lumaBytes[3];
    // MergeLuma works on 48-byte groups split across lanes, so each chunk mask is a broadcast
    // 16-byte slice rather than a 32-byte one.
    for (int chunk = 0; chunk < 3; ++chunk) {
        lumaBytes[chunk] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLumaBytePattern.bytes + 16 * chunk)));
    }
    const std::size_t stride = std::size_t{3} * static_cast<std::size_t>(width);
    const auto rowAt = [stride](const std::uint8_t* base, std::int32_t row) {
        return base + stride * static_cast<std::size_t>(row);
    };
    // Border pixels are never sharpened: the first and last rows, and the first and last pixel of
    // each interior row, are copied unchanged. The start of row + 1 minus 3 bytes is the last
    // pixel of `row`.
    std::memcpy(dst, src, stride);
    std::memcpy(dst + stride * static_cast<std::size_t>(height - 1), rowAt(src, height - 1),
                stride);
    for (std::int32_t row = 1; row < height - 1; ++row) {
        std::memcpy(dst + stride * static_cast<std::size_t>(row), rowAt(src, row), 3);
        std::memcpy(dst + stride * static_cast<std::size_t>(row + 1) - 3, rowAt(src, row + 1) - 3,
                    3);
    }

    // Three rolling luma rows, each holding a tile plus one neighbour on each side; together they
    // take about 3 KB of stack.
    std::int16_t luma[3][kSharpenTile + 2];
    std::uint8_t sharpened[kSharpenTile];
    // Tiles cover the interior columns 1 to width - 2. Example, width 1200: tiles start at 1, 513
    // and 1025 with counts 512, 512 and 174, ending at pixel 1198.
    for (std::int32_t first = 1; first < width - 1; first += kSharpenTile) {
        const std::int32_t count = std::min(kSharpenTile, width - 1 - first);
        const std::size_t offset = std::size_t{3} * static_cast<std::size_t>(first - 1);
        ExtractLuma(packed, rowAt(src, 0) + offset, count + 2, luma[0]);
        ExtractLuma(packed, rowAt(src, 1) + offset, count + 2, luma[1]);
        for (std::int32_t row = 1; row < height - 1; ++row) {
            // Row r's luma sits in slot r % 3; loading row + 1 overwrites row - 2, which is no
            // longer needed. Row 1 fills slot 2, then row 2 loads row 3 into slot 0.
            ExtractLuma(packed, rowAt(src, row + 1) + offset, count + 2, luma[(row + 1) % 3]);
            SharpenRow(luma[(row - 1) % 3], luma[row % 3], luma[(row + 1) % 3], count, params,
                       sharpened);
            // The + 3 skips the left neighbour, so the count pixels from `first` on are written.
            MergeLuma(packed, lumaBytes, rowAt(src, row) + offset + 3, sharpened, count,
                      dst + stride * static_cast<std::size_t>(row) + offset + 3);
        }
    }
}

// Copies whole pixels with no blending: output row and column each map through ZoomSource, with x0
// and y0 from ZoomOffset.
ORVEX_AVX2 void DigitalZoom(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                            std::int32_t height, float k) {
    const std::size_t stride = std::size_t{3} * static_cast<std::size_t>(width);
    const std::int32_t x0 = ZoomOffset(width, k);
    const std::int32_t y0 = ZoomOffset(height, k);
    const __m256 scale = _mm256_set1_ps(k);
    const __m256i offset = _mm256_set1_epi32(x0);
    const __m256i lastColumn = _mm256_set1_epi32(width - 1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Per lane: four 4-byte gathers to 12 bytes; then the two lanes' 12 bytes together.
    const __m256i compact =
        _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
                         8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i joinLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);

    // An output row whose source row equals the previous one is copied from the previous output
    // row instead of being worked out again.
    std::int32_t previous = -1;
    for (std::int32_t row = 0; row < height; ++row) {
        const std::int32_t source = ZoomSource(row, k, y0, height);
        std::uint8_t* out = dst + stride * static_cast<std::size_t>(row);
        if (source == previous) {
            std::memcpy(out, out - stride, stride);
            continue;
        }
        previous = source;
        const std::uint8_t* in = src + stride * static_cast<std::size_t>(source);
        std::int32_t x = 0;
        // Each gather reads 4 bytes of a 3-byte pixel, so the last source row is
        // left to the scalar loop; 32-byte stores stay inside the output row.
        if (source < height - 1) {
            // Only the first 24 bytes of each 32-byte store (8 pixels) are meant; the 8 bytes
            // after them are overwritten by the next step or the scalar loop. Example, width 16: x
            // = 0 runs, x = 8 fails because 19 > 16, so pixels 8 to 15 go to the scalar loop.
            for (; x + 11 <= width; x += 8) {
                // Columns are trunc((x + lane) x k) + x0 in single precision, capped at the last
                // column; the byte offset 3 x column is made with two additions.
                const __m256i column = _mm256_add_epi32(
                    _mm256_cvttps_epi32(_mm256_mul_ps(
                        _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), lanes)), scale)),
                    offset);
                const __m256i clamped = _mm256_min_epi32(column, lastColumn);
                const __m256i byteOffset =
                    _mm256_add_epi32(clamped, _mm256_add_epi32(clamped, clamped));
                // Scale 1 makes byteOffset a count of bytes.
                const __m256i pixels =
                    _mm256_i32gather_epi32(reinterpret_cast<const int*>(in), byteOffset, 1);
                // compact keeps 12 bytes per lane, and joinLanes moves lane 1's three dwords next
                // to lane 0's, so the first 24 bytes are the 8 pixels in order.
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(out + 3 * x),
                    _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, compact), joinLanes));
            }
        }
        for (; x < width; ++x) {
            // Columns past the vector loop, and every column of the last source row, are copied
            // one pixel at a time.
            std::memcpy(out + 3 * x, in + 3 * ZoomSource(x, k, x0, width), 3);
        }
    }
}

ORVEX_AVX2 void ApplyNbi(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount) {
    // 0xFF00FFFF keeps bytes 0, 1 and 3 of each 4-byte pixel and zeroes byte 2; each step does 8
    // pixels.
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(0xFF00FFFFu));
    std::int64_t i = 0;
    for (; i + 8 <= pixelCount; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), _mm256_and_si256(v, keep));
    }
    scalar::ApplyNbi(src + 4 * i, dst + 4 * i, pixelCount - i);
}

ORVEX_AVX2 void MakeGrey(std::uint8_t* buffer, std::int64_t pixelCount) {
    // Last pixels first, as in the reference; each block's 96 input bytes are
    // loaded before its 128 output bytes (which start at or after them) are stored.
    const std::int64_t blocks = pixelCount / 32;
    // Pixel i reads bytes 3i to 3i + 2 and writes 4i to 4i + 3, so going downwards a write only
    // reaches bytes of pixels already done. Example: 100 pixels make 3 blocks; pixels 99 to 96 go
    // one by one, then blocks 2, 1 and 0.
    for (std::int64_t i = pixelCount - 1; i >= blocks * 32; --i) {
        const std::uint8_t y = buffer[3 * i];
        std::memset(buffer + 4 * i, y, 3);
        buffer[4 * i + 3] = 255;
    }
    const PackedPixels packed(false);
    // Per 32-bit lane: its low byte to bytes 0..2 (byte 3 is zero, then alpha).
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1,
                                            0, 0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (std::int64_t block = blocks - 1; block >= 0; --block) {
        std::uint8_t* in = buffer + 96 * block;
        __m256i chunks[3];
        packed.Load(in, in + 48, chunks);
        const __m256i luma = packed.Plane(chunks, 0);
        const __m128i halves[2] = {_mm256_castsi256_si128(luma), _mm256_extracti128_si256(luma, 1)};
        __m256i* out = reinterpret_cast<__m256i*>(buffer + 128 * block);
        // Quarter q takes 8 lumas: the low or high half of lane 0 for q = 0 and 1, and of lane 1
        // for q = 2 and 3, so store q holds pixels 8q to 8q + 7.
        for (int q = 0; q < 4; ++q) {
            const __m128i eight = q % 2 == 0 ? halves[q / 2] : _mm_srli_si128(halves[q / 2], 8);
            // _mm256_cvtepu8_epi32 puts each luma in the low byte of a dword; spread copies it to
            // bytes 0 to 2 and zeroes byte 3, which the OR sets to 255.
            const __m256i grey =
                _mm256_or_si256(_mm256_shuffle_epi8(_mm256_cvtepu8_epi32(eight), spread), alpha);
            _mm256_storeu_si256(out + q, grey);
        }
    }
}

}  // namespace frame_kernels::avx2

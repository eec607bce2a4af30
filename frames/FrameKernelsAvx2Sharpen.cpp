// The AVX2 edge enhancement. Column tiles of the picture are worked on as
// 16-bit luma rows on the stack; three rows give each output row's Laplacians.

#include <algorithm>
#include <cstring>

#include "frames/FrameKernels.h"
#include "frames/FrameKernelsAvx2.h"

namespace frame_kernels::avx2 {
namespace {

struct Mask16 {
    std::uint8_t bytes[16];
};

// Shuffle that gathers the luma bytes of 16 packed pixels (48 bytes) out of
// their 16-byte chunk `chunk`.
constexpr Mask16 GatherLuma(int chunk) {
    Mask16 m{};
    for (int i = 0; i < 16; ++i) {
        const int source = 3 * i;
        m.bytes[i] = source / 16 == chunk ? static_cast<std::uint8_t>(source % 16) : 0x80;
    }
    return m;
}

// The inverse: shuffle that places 16 luma bytes into their packed chunk `chunk`.
constexpr Mask16 ScatterLuma(int chunk) {
    Mask16 m{};
    for (int t = 0; t < 16; ++t) {
        const int out = 16 * chunk + t;
        m.bytes[t] = out % 3 == 0 ? static_cast<std::uint8_t>(out / 3) : 0x80;
    }
    return m;
}

ORVEX_AVX2 inline __m256i Broadcast(const Mask16& m) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m.bytes)));
}

// Takes the luma out of 32 packed pixels and puts it back: 16 pixels at `lo`
// in lane 0, 16 at `lo + 48` in lane 1 (byte shuffles stay inside a lane).
struct LumaShuffles {
    __m256i gather[3];
    __m256i scatter[3];
    __m256i lumaBytes[3];  // 0xFF on the luma bytes of each chunk

    ORVEX_AVX2 LumaShuffles() {
        for (int chunk = 0; chunk < 3; ++chunk) {
            gather[chunk] = Broadcast(GatherLuma(chunk));
            scatter[chunk] = Broadcast(ScatterLuma(chunk));
            lumaBytes[chunk] = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLumaBytes.bytes + 16 * chunk)));
        }
    }

    ORVEX_AVX2 __m256i Luma(const std::uint8_t* lo) const {
        const auto part = [&](int chunk) ORVEX_AVX2 {
            return _mm256_shuffle_epi8(Load2x16(lo + 16 * chunk, lo + 48 + 16 * chunk),
                                       gather[chunk]);
        };
        return _mm256_or_si256(_mm256_or_si256(part(0), part(1)), part(2));
    }
};

// Output pixels per column tile of the sharpening; its luma rows live on the stack.
constexpr std::int32_t kSharpenTile = 512;

// The luma of `count` packed pixels into a 16-bit plane.
ORVEX_AVX2 void ExtractLuma(const LumaShuffles& shuffles, const std::uint8_t* in,
                            std::int32_t count, std::int16_t* luma) {
    std::int32_t x = 0;
    for (; x + 32 <= count; x += 32) {
        const __m256i plane = shuffles.Luma(in + 3 * x);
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
    const __m256i x =
        _mm256_add_epi16(_mm256_mullo_epi16(laplacian, twiceLevel), _mm256_set1_epi16(5));
    const __m256i quotient = _mm256_srai_epi16(_mm256_mulhi_epi16(x, _mm256_set1_epi16(26215)), 2);
    return _mm256_sub_epi16(quotient, _mm256_srai_epi16(x, 15));
}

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
        const __m256i middle = Load16(centre + x + 1);
        __m256i sum = _mm256_add_epi16(Load16(centre + x), Load16(centre + x + 2));
        for (const std::int16_t* row : {above, below}) {
            sum = _mm256_add_epi16(sum, _mm256_add_epi16(Load16(row + x), Load16(row + x + 1)));
            sum = _mm256_add_epi16(sum, Load16(row + x + 2));
        }
        const __m256i laplacian = _mm256_sub_epi16(_mm256_slli_epi16(middle, 3), sum);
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
ORVEX_AVX2 void MergeLuma(const LumaShuffles& shuffles, const std::uint8_t* in,
                          const std::uint8_t* luma, std::int32_t count, std::uint8_t* out) {
    std::int32_t x = 0;
    for (; x + 32 <= count; x += 32) {
        const __m256i plane = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma + x));
        for (int chunk = 0; chunk < 3; ++chunk) {
            const std::uint8_t* lo = in + 3 * x + 16 * chunk;
            const __m256i merged = _mm256_blendv_epi8(
                Load2x16(lo, lo + 48), _mm256_shuffle_epi8(plane, shuffles.scatter[chunk]),
                shuffles.lumaBytes[chunk]);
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
    if (height < 3 || width < 3) {
        scalar::SharpenLuma(src, dst, width, height, level, threshold);
        return;
    }
    const SharpenParams params{_mm256_set1_epi16(static_cast<short>(2 * level)),
                               _mm256_set1_epi16(static_cast<short>(threshold)),
                               _mm256_set1_epi16(static_cast<short>(-threshold)),
                               kSharpenStrength[level], threshold};
    const LumaShuffles shuffles;
    const std::size_t stride = std::size_t{3} * static_cast<std::size_t>(width);
    const auto rowAt = [stride](const std::uint8_t* base, std::int32_t row) {
        return base + stride * static_cast<std::size_t>(row);
    };
    std::memcpy(dst, src, stride);
    std::memcpy(dst + stride * static_cast<std::size_t>(height - 1), rowAt(src, height - 1),
                stride);
    for (std::int32_t row = 1; row < height - 1; ++row) {
        std::memcpy(dst + stride * static_cast<std::size_t>(row), rowAt(src, row), 3);
        std::memcpy(dst + stride * static_cast<std::size_t>(row + 1) - 3, rowAt(src, row + 1) - 3,
                    3);
    }

    std::int16_t luma[3][kSharpenTile + 2];
    std::uint8_t sharpened[kSharpenTile];
    for (std::int32_t first = 1; first < width - 1; first += kSharpenTile) {
        const std::int32_t count = std::min(kSharpenTile, width - 1 - first);
        const std::size_t offset = std::size_t{3} * static_cast<std::size_t>(first - 1);
        ExtractLuma(shuffles, rowAt(src, 0) + offset, count + 2, luma[0]);
        ExtractLuma(shuffles, rowAt(src, 1) + offset, count + 2, luma[1]);
        for (std::int32_t row = 1; row < height - 1; ++row) {
            ExtractLuma(shuffles, rowAt(src, row + 1) + offset, count + 2, luma[(row + 1) % 3]);
            SharpenRow(luma[(row - 1) % 3], luma[row % 3], luma[(row + 1) % 3], count, params,
                       sharpened);
            MergeLuma(shuffles, rowAt(src, row) + offset + 3, sharpened, count,
                      dst + stride * static_cast<std::size_t>(row) + offset + 3);
        }
    }
}

}  // namespace frame_kernels::avx2

// AVX2 kernels of the picture routines that keep the packed or 32-bit layout:
// brightness, digital zoom and the NBI colour mode.

#include <cstring>

#include "frames/FrameKernels.h"
#include "frames/FrameKernelsAvx2.h"

namespace frame_kernels::avx2 {
namespace {

// (x * gain) >> 8 for 16-bit x and gain whose product stays below 2^24.
ORVEX_AVX2 inline __m256i ScaleBy256th(__m256i x, __m256i gain) {
    // mulhi_epu16 gives bits 16..31 of each 32-bit product and mullo_epi16 gives bits 0..15, so
    // (high << 8) | (low >> 8) is bits 8..23, which is (x * gain) >> 8. For example, x = 200 and
    // gain = 384 give a product of 76800, a high word of 1 and a low word of 11264, so 256 | 44 =
    // 300.
    return _mm256_or_si256(_mm256_slli_epi16(_mm256_mulhi_epu16(x, gain), 8),
                           _mm256_srli_epi16(_mm256_mullo_epi16(x, gain), 8));
}

}  // namespace

bool Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

ORVEX_AVX2 void ApplyBrightness(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount,
                                std::int32_t gain) {
    const __m256i zero = _mm256_setzero_si256();
    // Each word holds gain as an unsigned 16-bit value, and 255 * 65535 is still below 2^24, so
    // ScaleBy256th stays exact for any luma byte.
    const __m256i gain16 = _mm256_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(gain)));
    const __m256i limit = _mm256_set1_epi16(255);
    // 96 bytes (32 pixels) repeat the pattern of luma bytes: one mask per 32 bytes.
    __m256i lumaBytes[3];
    for (int part = 0; part < 3; ++part) {
        lumaBytes[part] =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLumaBytes.bytes + 32 * part));
    }
    std::int64_t i = 0;
    // Each step takes 32 pixels, which are 96 bytes in three 32-byte parts. The luma pattern
    // repeats every 96 bytes, so part p always uses lumaBytes[p].
    for (; i + 32 <= pixelCount; i += 32) {
        for (int part = 0; part < 3; ++part) {
            const std::int64_t offset = 3 * i + 32 * part;
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + offset));
            // Unpacking with zero widens the bytes to words inside each 128-bit lane, and
            // packus_epi16 below puts them back in the same order. The min is needed because
            // packus reads words as signed, so a result such as 65279 would pack to 0 instead of
            // 255.
            const __m256i low =
                _mm256_min_epu16(ScaleBy256th(_mm256_unpacklo_epi8(v, zero), gain16), limit);
            const __m256i high =
                _mm256_min_epu16(ScaleBy256th(_mm256_unpackhi_epi8(v, zero), gain16), limit);
            const __m256i scaled = _mm256_packus_epi16(low, high);
            // blendv takes the scaled byte only where the mask byte is 0xFF, which is the luma
            // byte; the other two bytes of each pixel are copied from v.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + offset),
                                _mm256_blendv_epi8(v, scaled, lumaBytes[part]));
        }
    }
    // The 0..31 pixels that are left go to the scalar kernel.
    scalar::ApplyBrightness(src + 3 * i, dst + 3 * i, pixelCount - i, gain);
}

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
    // After compact, lane 0 holds 12 bytes in dwords 0..2 and lane 1 holds 12 bytes in dwords
    // 4..6. This permute joins them into 24 contiguous bytes followed by 8 zero bytes.
    const __m256i joinLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);

    // previous starts at -1, so the first row is always built. A row that has the same source row
    // as the row before it is copied from the finished output row above.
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
            // The 32-byte store covers bytes 3x..3x+31 of the row, so it needs 3x + 32 <= 3 *
            // width, which is x + 11 <= width. Its last 8 bytes are written again by the next step
            // or by the scalar loop.
            for (; x + 11 <= width; x += 8) {
                const __m256i column = _mm256_add_epi32(
                    _mm256_cvttps_epi32(_mm256_mul_ps(
                        _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), lanes)), scale)),
                    offset);
                const __m256i clamped = _mm256_min_epi32(column, lastColumn);
                const __m256i byteOffset =
                    _mm256_add_epi32(clamped, _mm256_add_epi32(clamped, clamped));
                // With a scale of 1, byteOffset is a byte offset. Each gather loads 4 bytes at 3 *
                // column, and the fourth byte belongs to the next pixel or to the next row.
                const __m256i pixels =
                    _mm256_i32gather_epi32(reinterpret_cast<const int*>(in), byteOffset, 1);
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(out + 3 * x),
                    _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, compact), joinLanes));
            }
        }
        // Handles the columns the vector loop left over, or the whole row when the source is the
        // last row.
        for (; x < width; ++x) {
            std::memcpy(out + 3 * x, in + 3 * ZoomSource(x, k, x0, width), 3);
        }
    }
}

ORVEX_AVX2 void ApplyNbi(const std::uint8_t* src, std::uint8_t* dst, std::int64_t pixelCount) {
    // On little-endian x86, 0xFF00FFFF keeps bytes 0, 1 and 3 of each 4-byte pixel and clears byte
    // 2, as the scalar kernel does.
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(0xFF00FFFFu));
    std::int64_t i = 0;
    for (; i + 8 <= pixelCount; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), _mm256_and_si256(v, keep));
    }
    scalar::ApplyNbi(src + 4 * i, dst + 4 * i, pixelCount - i);
}

}  // namespace frame_kernels::avx2

#pragma once
// Helpers shared by the AVX2 kernels (FrameKernelsAvx2*.cpp). Only functions
// marked ORVEX_AVX2 carry the AVX2 target, so the rest of the program runs on
// any x86-64.

#include <immintrin.h>

#include <cstdint>

#define ORVEX_AVX2 __attribute__((target("avx2")))

namespace frame_kernels::avx2 {

ORVEX_AVX2 inline __m256i Load2x16(const std::uint8_t* lo, const std::uint8_t* hi) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

ORVEX_AVX2 inline void Store2x16(std::uint8_t* lo, std::uint8_t* hi, __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lo), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hi), _mm256_extracti128_si256(v, 1));
}

// 0xFF on the luma bytes of 32 packed pixels (96 bytes).
struct LumaBytes {
    std::uint8_t bytes[96];
};
constexpr LumaBytes MakeLumaBytes() {
    LumaBytes m{};
    for (int b = 0; b < 96; ++b) {
        m.bytes[b] = b % 3 == 0 ? 0xFF : 0;
    }
    return m;
}
inline constexpr LumaBytes kLumaBytes = MakeLumaBytes();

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

// 16-bit pairs (a, b) in every 32-bit lane, for _mm256_madd_epi16.
ORVEX_AVX2 inline __m256i Pair(int a, int b) {
    return _mm256_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(b & 0xFFFF) << 16) |
                                              static_cast<std::uint32_t>(a & 0xFFFF)));
}

ORVEX_AVX2 inline __m256i Load(const Mask32& m) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m.bytes));
}

ORVEX_AVX2 inline std::uint64_t SumLanes(__m256i v) {
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

}  // namespace frame_kernels::avx2

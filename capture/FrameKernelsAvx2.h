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

}  // namespace frame_kernels::avx2

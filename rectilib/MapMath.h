#pragma once
// Arithmetic shared by the map functions. The maps are defined with some steps rounded to
// single precision; those steps go through Single(). Everything else is computed in
// double, and every conversion to an integer saturates, so no parameter record can make
// the arithmetic overflow.

#include <cmath>
#include <cstdint>
#include <optional>

namespace rectilib {

// Degrees to radians as the maps define it (single precision).
inline constexpr float kK = 0.017453292f;
inline constexpr double kPi = 3.1415926;
// Largest value a map entry can hold, plus one.
inline constexpr std::int64_t kEntryLimit = 65536;

inline float Single(double v) {
    return static_cast<float>(v);
}

// An angle in degrees multiplied by 3.1415926 and divided by 180, in single precision.
inline float ToRadians(double degrees) {
    return Single(degrees * kPi / 180.0);
}

// cos and sin of a single-precision angle, rounded to single precision.
inline float CosSingle(float angle) {
    return Single(std::cos(static_cast<double>(angle)));
}
inline float SinSingle(float angle) {
    return Single(std::sin(static_cast<double>(angle)));
}

// trunc(v), saturated far beyond any picture coordinate; NaN gives 0.
inline std::int64_t TruncSat(double v) {
    constexpr double kLimit = 4.0e15;
    if (!(v > -kLimit)) {
        return v != v ? 0 : static_cast<std::int64_t>(-kLimit);
    }
    return static_cast<std::int64_t>(v < kLimit ? v : kLimit);
}

// round(v) as the maps define it: trunc(v + 0.5).
inline std::int64_t RoundSat(double v) {
    return TruncSat(v + 0.5);
}

// The index trunc(v) when it lies in 0 … size − 1 and fits a map entry; nothing otherwise
// (a NaN included).
inline std::optional<std::uint16_t> TruncIndex(double v, std::int64_t size) {
    const std::int64_t limit = size < kEntryLimit ? size : kEntryLimit;
    if (!(v > -1.0 && v < static_cast<double>(limit))) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(v);
}

// The same for an integer index.
inline std::optional<std::uint16_t> Index(std::int64_t v, std::int64_t size) {
    if (v < 0 || v >= size || v >= kEntryLimit) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(v);
}

inline void PutEntry(std::uint16_t* entry, std::uint16_t column, std::uint16_t row) {
    entry[0] = column;
    entry[1] = row;
}

}  // namespace rectilib

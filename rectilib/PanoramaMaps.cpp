// The maps that take a source of the output's size (RLB_CreatDewapMap, RLB_CteatDewapMap180)
// and RLB_GetTextHAngle.

#include <cmath>
#include <cstdint>

#include "rectilib/MapMath.h"
#include "rectilib/Rectilib.h"

using namespace rectilib;

namespace {

// part / whole in single precision; 0 when there is no whole (a side of one pixel).
float Fraction(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? static_cast<float>(part) / static_cast<float>(whole) : 0.0f;
}

// The columns left without a source at each end of a row of RLB_CreatDewapMap.
std::int64_t EdgeMargin(const TDewapDataFormat& p, float rowRadius, float rimRadius) {
    if (p.nEdgeMargin == 0 || rimRadius == 0.0f) {
        return 0;
    }
    const double narrowing = 1.0 - static_cast<double>(rowRadius) / rimRadius;
    return TruncSat(narrowing * p.nDstWidth) / 5;
}

// One row of RLB_CreatDewapMap: k steps from angle A toward B, sampling the lens circle's
// upper half (side −1) or lower half (side +1) from left to right.
void WritePanoramaRow(const TDewapDataFormat& p, std::uint16_t* entry, std::int64_t k,
                      std::int64_t halfH, float rimRadius, double side) {
    const float radius = p.wRadius;
    const float rise = static_cast<float>(p.wAngleB - p.wAngleA) * static_cast<float>(k);
    const float rowAngle =
        static_cast<float>(p.wAngleA) + (halfH > 0 ? rise / static_cast<float>(halfH) : 0.0f);
    const float rowRadius = radius * CosSingle(ToRadians(rowAngle));
    const std::int64_t width = p.nDstWidth;
    const std::int64_t margin = EdgeMargin(p, rowRadius, rimRadius);
    const std::int64_t span = width - 2 * margin;
    const double centreX = radius + static_cast<double>(p.nOffsetX) + 0.5;
    const double centreY = radius + static_cast<double>(p.nOffsetY) + 0.5;
    for (std::int64_t j = 0; j < width; ++j, entry += 2) {
        std::optional<std::uint16_t> x;
        std::optional<std::uint16_t> y;
        if (j >= margin && j < width - margin) {
            const double theta = Fraction(j - margin, span) * static_cast<float>(kPi);
            x = TruncIndex(centreX - rowRadius * std::cos(theta), width);
            y = TruncIndex(centreY + side * rowRadius * std::sin(theta), p.nDstHeight);
        }
        if (x && y) {
            PutEntry(entry, *x, *y);
        } else {
            PutEntry(entry, 0, 0);
        }
    }
}

// The upper rows of RLB_CteatDewapMap180: row i looks at angle φ from A (top) toward 90°.
void WriteHalfSphereRows(const TDewapDataFormat& p, std::uint16_t* map, std::int64_t halfH) {
    const float radius = p.wRadius;
    const std::int64_t width = p.nDstWidth;
    const std::int64_t halfW = width / 2;
    std::uint16_t* entry = map;
    for (std::int64_t i = 0; i < halfH; ++i) {
        const float phi = ToRadians(static_cast<float>(p.wAngleA) +
                                    Fraction(i, halfH) * static_cast<float>(90 - p.wAngleA));
        const float s = radius * SinSingle(phi);
        const float rowCos = radius * CosSingle(phi);
        const auto u =
            TruncIndex(static_cast<double>(radius) - rowCos + 0.5 + p.nOffsetY, p.nDstHeight);
        for (std::int64_t j = 0; j < width; ++j, entry += 2) {
            const float psi = ToRadians(static_cast<float>(p.wAngleB) +
                                        Fraction(j, halfW) * static_cast<float>(90 - p.wAngleB));
            const double columnCos = CosSingle(psi);
            const auto x = TruncIndex(radius - columnCos * s + 0.5 + p.nOffsetX, width);
            if (x && u) {
                PutEntry(entry, *x, *u);
            } else {
                PutEntry(entry, 0, 0);
            }
        }
    }
}

// The lower rows of RLB_CteatDewapMap180 mirror the upper ones about the row
// 2 × (R + nOffsetY). With an odd height the last row has no mirror row: no source.
void MirrorHalfSphereRows(const TDewapDataFormat& p, std::uint16_t* map, std::int64_t halfH) {
    const std::int64_t width = p.nDstWidth;
    const std::int64_t height = p.nDstHeight;
    const std::int64_t mirrorAxis = 2 * (std::int64_t{p.wRadius} + p.nOffsetY);
    for (std::int64_t j = height / 2; j < height; ++j) {
        const std::int64_t k = 2 * halfH - j - 1;
        std::uint16_t* entry = map + 2 * j * width;
        const std::uint16_t* mirror = map + 2 * (k < 0 ? 0 : k) * width;
        for (std::int64_t column = 0; column < width; ++column, entry += 2, mirror += 2) {
            if (k < 0) {
                PutEntry(entry, 0, 0);
            } else {
                PutEntry(entry, mirror[0], Index(mirrorAxis - mirror[1], height).value_or(0));
            }
        }
    }
}

}  // namespace

extern "C" int RLB_CreatDewapMap(const TDewapDataFormat* params, std::uint16_t* map) {
    const TDewapDataFormat& p = *params;
    if (p.nDstWidth <= 0 || p.nDstHeight <= 0) {
        return 1;
    }
    const std::int64_t height = p.nDstHeight;
    const std::int64_t halfH = height / 2;
    const std::int64_t rowEntries = 2 * std::int64_t{p.nDstWidth};
    const float rimRadius = static_cast<float>(p.wRadius) * CosSingle(ToRadians(p.wAngleA));
    for (std::int64_t i = 0; i < halfH; ++i) {
        WritePanoramaRow(p, map + i * rowEntries, halfH - i, halfH, rimRadius, -1.0);
    }
    for (std::int64_t i = halfH; i < height; ++i) {
        WritePanoramaRow(p, map + i * rowEntries, 2 * halfH - i, halfH, rimRadius, 1.0);
    }
    return 1;
}

extern "C" int RLB_CteatDewapMap180(const TDewapDataFormat* params, std::uint16_t* map) {
    const TDewapDataFormat& p = *params;
    if (p.nDstWidth <= 0 || p.nDstHeight <= 0) {
        return 1;
    }
    const std::int64_t halfH = p.nDstHeight / 2;
    WriteHalfSphereRows(p, map, halfH);
    MirrorHalfSphereRows(p, map, halfH);
    return 1;
}

extern "C" int RLB_GetTextHAngle(void) {
    return 0;
}

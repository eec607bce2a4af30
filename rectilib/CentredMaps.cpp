// The maps that take a source of their own size: RLB_CreateDewap2Map, RLB_CreatDewap2Map180
// and RLB_CreatDewap2Map360.

#include <cmath>
#include <cstdint>
#include <limits>

#include "rectilib/MapMath.h"
#include "rectilib/Rectilib.h"

using namespace rectilib;

namespace {

// Shared check of RLB_CreateDewap2Map and RLB_CreatDewap2Map180; RLB_CreatDewap2Map360 has its own
// check, which lets angles above 90 through.
bool RejectCentred(const TDewapDataFormat& p) {
    return p.nDstWidth <= 0 || p.nDstHeight <= 0 || p.wRadius == 0 || p.wAngleA > 90 ||
           p.wAngleB > 90;
}

// Each output pixel at distance r from the centre takes the source pixel at distance
// sourceRadius(r) in the same direction; pixels at rmax or beyond have no source.
template <typename SourceRadius>
void WriteCentredMap(const TDewapDataFormat& p, std::uint16_t* map, float rmax,
                     SourceRadius sourceRadius) {
    // The centre is summed in 64 bits so that no offset can overflow; nSrcWidth 1920 with nOffsetX
    // −10 gives cx 950.
    const std::int64_t cx = p.nSrcWidth / 2 + std::int64_t{p.nOffsetX};
    const std::int64_t cy = p.nSrcHeight / 2 + std::int64_t{p.nOffsetY};
    std::uint16_t* entry = map;
    for (std::int64_t i = 0; i < p.nDstHeight; ++i) {
        // x and y are measured from the centre, so a source radius equal to r gives dx = x, and
        // the entry becomes (j, i), the identity map.
        const std::int64_t y = cy - i;
        for (std::int64_t j = 0; j < p.nDstWidth; ++j, entry += 2) {
            const std::int64_t x = cx - j;
            const double xd = static_cast<double>(x);
            const double yd = static_cast<double>(y);
            const float r = Single(std::sqrt(xd * xd + yd * yd));
            // The negated test also puts NaN outside; with an infinite rmax every finite r is
            // mapped.
            if (!(r < rmax)) {
                PutEntry(entry, 0, 0);
                continue;
            }
            std::int64_t dx = 0;
            std::int64_t dy = 0;
            // At r = 0 the direction is undefined, so the pixel takes the centre itself instead of
            // dividing by zero.
            if (r > 0) {
                const double rho = sourceRadius(r);
                dx = RoundSat(xd * rho / r);
                dy = RoundSat(yd * rho / r);
            }
            const auto px = Index(cx - dx, p.nSrcWidth);
            const auto py = Index(cy - dy, p.nSrcHeight);
            // A column outside the source gives (0, 0); a row outside on its own gives (column,
            // 0).
            PutEntry(entry, px.value_or(0), px ? py.value_or(0) : 0);
        }
    }
}

}  // namespace

extern "C" int RLB_CreateDewap2Map(const TDewapDataFormat* params, std::uint16_t* map) {
    const TDewapDataFormat& p = *params;
    if (RejectCentred(p)) {
        return 0;
    }
    const float radius = p.wRadius;
    const float angle = radius * kK * static_cast<float>(p.wAngleA);
    // R = 500 and A = 90 give angle ≈ 785.398, so rmax = 786 and only outputs with r < 786 are
    // mapped.
    const float rmax = static_cast<float>(std::trunc(static_cast<double>(angle) + 1.0));
    WriteCentredMap(p, map, rmax, [radius](float r) {
        // r / R is the angle in radians; R = 500 and r = 250 give 500 × sin 0.5 ≈ 239.7.
        const float ratio = r / radius;
        return radius * SinSingle(ratio);
    });
    return 1;
}

extern "C" int RLB_CreatDewap2Map180(const TDewapDataFormat* params, std::uint16_t* map) {
    const TDewapDataFormat& p = *params;
    if (RejectCentred(p)) {
        return 0;
    }
    const float radius = p.wRadius;
    const float span = static_cast<float>(90 - p.wAngleA);
    const float width = static_cast<float>(p.nDstWidth);
    WriteCentredMap(p, map, std::numeric_limits<float>::infinity(), [=](float r) {
        // The angle grows linearly with r: width 1000, A = 0 and r = 500 give ≈ 0.785 rad, a
        // source radius of ≈ 0.707 R; sources off the picture are cut by Index.
        const float angle = span * r * kK / width;
        return radius * SinSingle(angle);
    });
    return 1;
}

extern "C" int RLB_CreatDewap2Map360(const TDewapDataFormat* params, std::uint16_t* map) {
    const TDewapDataFormat& p = *params;
    if (p.nDstWidth <= 0 || p.nDstHeight <= 0 || p.wRadius == 0 || p.wAngleB < p.wAngleA) {
        return 0;
    }
    const float radius = p.wRadius;
    const float height = static_cast<float>(p.nDstHeight);
    const float turnStep = static_cast<float>(2.0 * kPi) / static_cast<float>(p.nDstWidth);
    const double centreX = radius + static_cast<double>(p.nOffsetX);
    const double centreY = radius + static_cast<double>(p.nOffsetY);
    std::uint16_t* entry = map;
    for (std::int64_t j = 0; j < p.nDstHeight; ++j) {
        // rowAngle = A + (B − A)(H − j) / H. With A = 0, B = 90 and H = 90, row 0 is 90° and row
        // 89 is 1°, so the bottom row never reaches A.
        const float rise =
            static_cast<float>(p.wAngleB - p.wAngleA) * static_cast<float>(p.nDstHeight - j);
        const float rowAngle = static_cast<float>(p.wAngleA) + rise / height;
        const float rowRadius = radius * CosSingle(ToRadians(rowAngle));
        for (std::int64_t column = 0; column < p.nDstWidth; ++column, entry += 2) {
            const float theta = static_cast<float>(column) * turnStep;
            const float dx = rowRadius * CosSingle(theta);
            const float dy = rowRadius * SinSingle(theta);
            // Adding 0.5 before truncation rounds the position; TruncIndex gives nothing outside 0
            // … size − 1 or above 16 bits.
            const auto x = TruncIndex(centreX - dx + 0.5, p.nSrcWidth);
            const auto y = TruncIndex(centreY - dy + 0.5, p.nSrcHeight);
            // Unlike the other two maps, either coordinate outside clears the whole entry.
            if (x && y) {
                PutEntry(entry, *x, *y);
            } else {
                PutEntry(entry, 0, 0);
            }
        }
    }
    return 1;
}

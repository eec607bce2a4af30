/*
 * Builds each output pixel by reading a source position from the map and copying that 32-bit
 * pixel, or by writing opaque black.
 */
#include "frames/Remap.h"

#include <cstddef>
#include <cstring>

void RemapBgra(const std::uint8_t* src, int srcWidth, int srcHeight, std::uint8_t* dst,
               int dstWidth, int dstHeight, const std::uint16_t* map) {
    if (src == nullptr || dst == nullptr || map == nullptr || srcWidth <= 0 || srcHeight <= 0 ||
        dstWidth <= 0 || dstHeight <= 0) {
        return;
    }
    constexpr std::uint32_t kOpaqueBlack = 0xFF000000;  // B, G, R = 0, A = 255 in memory
    const std::size_t width = static_cast<std::size_t>(srcWidth);
    const std::size_t height = static_cast<std::size_t>(srcHeight);
    const std::size_t count = static_cast<std::size_t>(dstWidth) * dstHeight;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t column = map[2 * i];
        const std::size_t row = map[2 * i + 1];
        std::uint32_t pixel = kOpaqueBlack;
        // (column | row) is zero only for the (0, 0) entry, which gives black; for example, (3, 2)
        // in a 1280-wide source copies from byte 4 x (2 x 1280 + 3) = 10252.
        if ((column | row) != 0 && column < width && row < height) {
            std::memcpy(&pixel, src + 4 * (row * width + column), 4);
        }
        std::memcpy(dst + 4 * i, &pixel, 4);
    }
}

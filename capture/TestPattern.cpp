#include "capture/TestPattern.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// 5 x 7 digit glyphs, one byte per row, bit 4 the leftmost column.
constexpr std::uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

// B,G,R of the eight bars: white, yellow, cyan, green, magenta, red, blue, black.
constexpr std::uint8_t kBars[8][3] = {{235, 235, 235}, {16, 235, 235}, {235, 235, 16},
                                      {16, 235, 16},   {235, 16, 235}, {16, 16, 235},
                                      {235, 16, 16},   {16, 16, 16}};

void FillRect(std::uint8_t* bgr, int width, int height, int x0, int y0, int w, int h,
              std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    const int x1 = std::min(width, x0 + w);
    const int y1 = std::min(height, y0 + h);
    for (int y = std::max(0, y0); y < y1; ++y) {
        std::uint8_t* p = bgr + (static_cast<std::size_t>(y) * width + std::max(0, x0)) * 3;
        for (int x = std::max(0, x0); x < x1; ++x, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
}

}  // namespace

void RenderTestPattern(std::uint32_t frameNumber, int width, int height, std::uint8_t* bgr) {
    if (width <= 0 || height <= 0 || !bgr) {
        return;
    }
    // One row of scrolling bars, copied to every row.
    const int barWidth = std::max(1, width / 8);
    const int shift = static_cast<int>(frameNumber * 4 % static_cast<std::uint32_t>(width));
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* c = kBars[((x + shift) % width) / barWidth % 8];
        std::memcpy(bgr + x * 3, c, 3);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (int y = 1; y < height; ++y) {
        std::memcpy(bgr + y * rowBytes, bgr, rowBytes);
    }

    // A grey square bouncing across the lower half.
    const int side = std::max(2, height / 6);
    const int span = std::max(1, width - side);
    const int t = static_cast<int>(frameNumber * 6 % static_cast<std::uint32_t>(2 * span));
    FillRect(bgr, width, height, t < span ? t : 2 * span - t, height / 2, side, side, 128, 128,
             128);

    // The frame number, white on black at the top right, away from the date,
    // time and patient lines a viewer writes at the top left.
    char text[16];
    const int len = std::snprintf(text, sizeof text, "%u", frameNumber);
    const int cell = std::max(1, height / 48);
    const int left = width - (len * 6 + 1) * cell;
    FillRect(bgr, width, height, left, 0, (len * 6 + 1) * cell, 9 * cell, 0, 0, 0);
    for (int i = 0; i < len; ++i) {
        const std::uint8_t* glyph = kDigits[text[i] - '0'];
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (glyph[row] & (0x10 >> col)) {
                    FillRect(bgr, width, height, left + (i * 6 + col + 1) * cell, (row + 1) * cell,
                             cell, cell, 255, 255, 255);
                }
            }
        }
    }
}

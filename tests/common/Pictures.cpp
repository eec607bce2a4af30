/*
 * Fills byte vectors of width×height×4 bytes, in B, G, R, A order with alpha always 255.
 */
#include "tests/common/Pictures.h"

std::vector<uint8_t> SolidPicture(int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < picture.size(); i += 4) {
        picture[i] = blue;
        picture[i + 1] = green;
        picture[i + 2] = red;
        picture[i + 3] = 255;
    }
    return picture;
}

std::vector<uint8_t> MovingPicture(int width, int height, int index) {
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 4);
    // The bar moves 16 pixels right per index and wraps at width. For width 640 and index 45, the
    // bar starts at 720 % 640 = 80 and covers x 80 to 143, since it is 64 pixels wide, in grey
    // 240.
    const int bar = (index * 16) % width;
    uint8_t* p = picture.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inBar = x >= bar && x < bar + width / 10;
            p[0] = static_cast<uint8_t>(inBar ? 240 : x * 255 / width);
            p[1] = static_cast<uint8_t>(inBar ? 240 : y * 255 / height);
            // The third byte (red) is the diagonal sum wrapped to 0–255, so it changes with index
            // even outside the bar.
            p[2] = static_cast<uint8_t>(inBar ? 240 : (x + y + index) & 0xff);
            p[3] = 255;
            p += 4;
        }
    }
    return picture;
}

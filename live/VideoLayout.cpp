/*
 * Fits the live picture into the window's client rectangle and splits that area for the
 * dual-screen modes. A private helper sizes one centred area, either to a fixed 16:9 or 4:3 aspect
 * or to the picture's own aspect. ComputeVideoRects then cuts that area into the whole, a
 * bottom-right inset or two halves. SnapshotSize is separate and does not use the layout.
 */
#include "live/VideoLayout.h"

namespace {

// Position plus size, unlike PixelRect, which keeps the exclusive right and bottom edges.
struct Area {
    int x, y, w, h;
};

// The picture area: centred, filling the client's full height or full width.
Area PictureArea(const PixelRect& c, int screenRatio, int pw, int ph) {
    const int cw = c.Width();
    const int ch = c.Height();
    // A picture of unknown or zero size gets the whole client.
    if (pw <= 0 || ph <= 0) {
        return {c.left, c.top, cw, ch};
    }
    // Compares the space per aspect unit across and down; for a 1920×1080 client at 4:3,
    // 1920/4=480 > 1080/3=360, so the width is 1080*4/3=1440, x is (1920-1440)/2=240 and the
    // height is the full 1080.
    const auto fixedAspect = [&](int num, int den) -> Area {
        if (static_cast<float>(cw) / static_cast<float>(num) >
            static_cast<float>(ch) / static_cast<float>(den)) {
            const int w = ch * num / den;
            return {(cw - w) / 2, c.top, w, ch};
        }
        const int h = cw * den / num;
        return {c.left, (c.bottom - h - c.top) / 2, cw, h};
    };
    switch (screenRatio) {
        case 1:
            return fixedAspect(16, 9);
        case 2:
            return fixedAspect(4, 3);
        default: {
            // The smaller scale fits both sides; a 640×480 picture in 1920×1080 gives sx 3 and sy
            // 2.25, so the width is 640*2.25=1440 at the full height.
            const float sx = static_cast<float>(cw) / static_cast<float>(pw);
            const float sy = static_cast<float>(ch) / static_cast<float>(ph);
            if (sx > sy) {
                const int w = static_cast<int>(static_cast<float>(pw) * sy);
                return {(cw - w) / 2, c.top, w, ch};
            }
            const int h = static_cast<int>(static_cast<float>(ph) * sx);
            return {c.left, (c.bottom - h - c.top) / 2, cw, h};
        }
    }
}

}  // namespace

VideoRects ComputeVideoRects(const PixelRect& client, int screenRatio, int dualScreen,
                             int pictureWidth, int pictureHeight) {
    const Area a = PictureArea(client, screenRatio, pictureWidth, pictureHeight);
    const PixelRect whole{a.x, a.y, a.x + a.w, a.y + a.h};
    // The bottom-right fifth of the area; for 1440×1080 at x 240 it spans 1392,864 to 1680,1080.
    const PixelRect inset{a.x + a.w - a.w / 5, a.y + a.h - a.h / 5, a.x + a.w, a.y + a.h};
    const int hw = a.w / 2;
    const int hh = a.h / 2;
    // The two halves are half the area's width and height each, centred down the client; with hh
    // 540 in a 1080-high client, yc is 270.
    const int yc = (client.bottom - hh - client.top) / 2;
    const PixelRect left{a.x, yc, a.x + hw, yc + hh};
    const PixelRect right{a.x + hw, yc, a.x + 2 * hw, yc + hh};
    switch (dualScreen) {
        case 2:
            return {left, right};
        case 3:
            return {right, left};
        case 4:
            return {whole, inset};
        case 5:
            return {inset, whole};
        default:
            // Every other mode shows the live picture alone, with an empty second rectangle.
            return {whole, {}};
    }
}

PictureSize SnapshotSize(int width, int height) {
    if (width == 1280 && height == 720) {
        return {2960, 1680};
    }
    return {width, height};
}

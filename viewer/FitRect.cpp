/*
 * Scales by the smaller of the two client-to-picture ratios and centres the other axis.
 */
#include "viewer/FitRect.h"

QRect FitRect(int pictureWidth, int pictureHeight, const QRect& client) {
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return client;
    }
    const int cw = client.width();
    const int ch = client.height();
    const float sx = static_cast<float>(cw) / static_cast<float>(pictureWidth);
    const float sy = static_cast<float>(ch) / static_cast<float>(pictureHeight);
    // Equal ratios take the second branch. 720 x 1280 in 1680 x 1080: sy is 0.84375, the width is
    // 607, and x is 536.
    if (sx > sy) {
        const int width = static_cast<int>(static_cast<float>(pictureWidth) * sy);
        return {client.left() + (cw - width) / 2, client.top(), width, ch};
    }
    const int height = static_cast<int>(static_cast<float>(pictureHeight) * sx);
    return {client.left(), client.top() + (ch - height) / 2, cw, height};
}

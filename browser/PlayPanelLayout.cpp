/*
 * Computes where the browser panel's six buttons and its thumbnail column go from the panel size
 * and the buttons' natural sizes.
 */
#include "browser/PlayPanelLayout.h"

namespace {

constexpr int kFullWidth = 240;

}  // namespace

PlayPanelLayout LayOutPlayPanel(QSize client, QSize button, QSize arrow) {
    const int w = client.width();
    const int h = client.height();
    // Below 240 pixels every size scales by w/240 in whole numbers: at w = 120, a 40-pixel gap
    // becomes 40 * 120 / 240 = 20; a width of zero or less keeps sizes unscaled.
    const auto scaled = [w](int v) { return w >= kFullWidth || w <= 0 ? v : v * w / kFullWidth; };
    const int bw = scaled(button.width());
    const int bh = scaled(button.height());
    const int uw = scaled(arrow.width());
    const int uh = scaled(arrow.height());

    PlayPanelLayout layout;
    const int bottomRow = h - bh - scaled(40);
    const int secondRow = h - 2 * bh - scaled(60);
    const int rightColumn = bw + scaled(60);
    layout.choose = QRect(scaled(20), bottomRow, bw, bh);
    layout.back = QRect(rightColumn, bottomRow, bw, bh);
    layout.edit = QRect(scaled(20), secondRow, bw, bh);
    layout.del = QRect(rightColumn, secondRow, bw, bh);
    layout.down = QRect((w - uw) / 2, h - 2 * bh - uh - scaled(80), uw, uh);
    layout.up = QRect((w - uw) / 2, scaled(20), uw, uh);
    // The top is 10 below the up arrow; the bottom, uh + 30 + h - 2bh - 2uh - 120 = h - 2bh - uh -
    // 90, is 10 above the down arrow.
    layout.column =
        QRect(scaled(20), uh + scaled(30), w - scaled(40), h - 2 * bh - 2 * uh - scaled(120));
    return layout;
}

/*
 * Computes the home screen's tile, label and patient-line rectangles from the client size, and
 * maps home-screen keys to a new focus and a tile to open.
 */
#include "app/HomeLayout.h"

#include <QtCore/qnamespace.h>
#include <algorithm>

HomeLayout ComputeHomeLayout(const QRect& client) {
    const int cw = client.width();
    const int ch = client.height();
    const int s = std::max(100, cw / 10);
    const int gap = s / 2;
    // For example, a 1920 × 1080 client gives S = 192, gap = 96, x0 = 432, y = 394 and F = 16.
    // Each label is then 242 × 80 at y 602, and the patient's line starts at y 714.
    const int x0 = (cw - 4 * s - 3 * gap) / 2;
    const int y = (ch - s) / 2 - 50;
    const int f = s / 12;
    HomeLayout layout;
    layout.labelPoints = f;
    for (int i = 0; i < kHomeTileCount; ++i) {
        const int x = x0 + i * (s + gap);
        layout.tiles[static_cast<std::size_t>(i)] = {QRect(x, y, s, s),
                                                     QRect(x - 25, y + s + f, s + 50, 5 * f)};
    }
    layout.patient = QRect(x0 - 25, y + s + 8 * f, 4 * s + 3 * gap + 50, 3 * f);
    return layout;
}

HomeKeyResult HomeKey(int key, int focus) {
    switch (key) {
        case Qt::Key_Left:
            // Adding kHomeTileCount − 1 instead of subtracting one keeps the modulo non-negative,
            // so tile 0 wraps to 3.
            return {focus < 0 ? kHomeTileCount - 1 : (focus + kHomeTileCount - 1) % kHomeTileCount,
                    -1, true};
        case Qt::Key_Right:
            return {focus < 0 ? 0 : (focus + 1) % kHomeTileCount, -1, true};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter with no focus still counts as used but opens nothing (-1).
            return {focus, focus, true};
        default:
            break;
    }
    if (key >= Qt::Key_1 && key < Qt::Key_1 + kHomeTileCount) {
        return {focus, key - Qt::Key_1, true};
    }
    return {focus, -1, false};
}

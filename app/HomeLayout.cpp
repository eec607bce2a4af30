#include "app/HomeLayout.h"

#include <algorithm>

HomeLayout ComputeHomeLayout(const QRect& client) {
    const int cw = client.width();
    const int ch = client.height();
    const int s = std::max(100, cw / 10);
    const int gap = s / 2;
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

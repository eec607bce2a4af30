/*
 * Lays out the drawing panel's rectangles from the client size. The design is 240 pixels wide and
 * is scaled down for narrower clients, never up.
 */
#include "drawing/DrawPanelLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNaturalWidth = 240;

}  // namespace

DrawPanelLayout LayOutDrawPanel(QSize client) {
    DrawPanelLayout layout;
    layout.scale = std::min(1.0, static_cast<double>(client.width()) / kNaturalWidth);
    // Every design number is rounded to the scale. Bottom rows sit `above` scaled pixels over the
    // unscaled client height. For a width of 120 (scale 0.5), undo is 50×40 at x 70, y h−160.
    const auto s = [&](int v) { return static_cast<int>(std::lround(v * layout.scale)); };
    const int h = client.height();
    const auto top = [&](int x, int y, int w, int hh) { return QRect(s(x), s(y), s(w), s(hh)); };
    const auto bottom = [&](int x, int above, int w, int hh) {
        return QRect(s(x), h - s(above), s(w), s(hh));
    };
    layout.pen = top(20, 10, 220, 80);
    layout.text = top(140, 10, 100, 80);
    layout.picker = top(20, 94, 220, 340);
    layout.lens = bottom(20, 320, 100, 80);
    layout.undo = bottom(140, 320, 100, 80);
    layout.zoomOut = bottom(20, 220, 100, 80);
    layout.zoomIn = bottom(140, 220, 100, 80);
    layout.save = bottom(20, 120, 100, 80);
    layout.back = bottom(140, 120, 100, 80);
    return layout;
}

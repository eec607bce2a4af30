#pragma once
// Dialog units to pixels. For the 8-point dialog font at 96 DPI one unit is
// 1.5 pixels across and 1.625 pixels down; a dialog whose font is
// `scale` / `per` times larger scales with it (a 12-point font: 3 / 2).
// Results are cut towards zero, as the dialog templates' placement was.

#include <QRect>

inline QRect FromDialogUnits(int x, int y, int width, int height, int scale = 1, int per = 1) {
    const auto across = [scale, per](int units) { return units * 3 * scale / (2 * per); };
    const auto down = [scale, per](int units) { return units * 13 * scale / (8 * per); };
    return {across(x), down(y), across(width), down(height)};
}

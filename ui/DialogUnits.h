#pragma once
// Dialog units to pixels. For the 8-point dialog font at 96 DPI one unit is
// 1.5 pixels across and 1.625 pixels down; a dialog whose font is `scale`
// times larger scales with it. Results are cut towards zero, as the dialog
// templates' placement was.

#include <QRect>

inline QRect FromDialogUnits(int x, int y, int width, int height, int scale = 1) {
    const auto across = [scale](int units) { return units * 3 * scale / 2; };
    const auto down = [scale](int units) { return units * 13 * scale / 8; };
    return {across(x), down(y), across(width), down(height)};
}

/*
 * Places the buttons in rows of one full-width or two half-width buttons, sized from the screen
 * width and a column height, and lays the column out again at the strip's height when its last row
 * would not fit.
 */
#include "camera/CtrlLayout.h"

#include <algorithm>

#include "ui/DialogUnits.h"

namespace {

constexpr int kTop = 50;
constexpr int kMargin = 10;

CtrlLayout LayoutColumn(int screenWidth, int column) {
    const int full = std::max(0, screenWidth / 8 - 20);
    const int half = std::max(0, full / 2 - 10);
    const int gap = column / 30;
    // A 538-pixel column gives a gap of 17 and buttons 44 high, so rows start at 50, 111, 172 and
    // on.
    const int height = std::max(0, (column - 10 * gap - 100) / 6);
    const auto row = [&](int r) { return r * (height + gap) + kTop; };
    // On a 1920-pixel screen full is 220 and half 100, so the right column starts at 120.
    const int right = half + 20;

    CtrlLayout layout;
    layout.home = QRect(kMargin, kTop, full, height);
    layout.zoomOut = QRect(kMargin, row(1), half, height);
    layout.zoomIn = QRect(right, row(1), half, height);
    layout.brightnessDown = QRect(kMargin, row(2), half, height);
    layout.brightnessUp = QRect(right, row(2), half, height);
    layout.record = QRect(kMargin, row(3), half, height);
    layout.snapshot = QRect(right, row(3), half, height);
    layout.playback = QRect(kMargin, row(4), full, height);
    layout.mode = QRect(kMargin, row(5), full, height);
    layout.logo = QRect(0, 10, 240, 80);
    layout.edge = QRect(140, 50, 100, 80);
    return layout;
}

}  // namespace

int CtrlResourceHeight() {
    return FromDialogUnits(0, 0, 160, 538).height();
}

CtrlLayout ComputeCtrlLayout(QSize screen, int resourceHeight, int stripHeight) {
    const CtrlLayout layout =
        LayoutColumn(screen.width(), std::max(resourceHeight, screen.height() / 2));
    const int bottom = layout.mode.y() + layout.mode.height();
    // A strip height of 0 or less keeps the first layout.
    if (stripHeight > 0 && bottom > stripHeight) {
        return LayoutColumn(screen.width(), stripHeight);
    }
    return layout;
}

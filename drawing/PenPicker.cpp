/*
 * Hit-tests the pen picker's picture and places the marks that show the current choices, all in
 * picture pixels. PickAt checks the four strips in turn and turns the x offset within the matching
 * strip into a clamped cell index.
 */
#include "drawing/PenPicker.h"

#include <algorithm>

namespace {

struct Strip {
    int left, top, right, bottom, cells;
    PickKind kind;
};

constexpr Strip kStrips[] = {
    {64, 38, 210, 68, 5, PickColour},
    {64, 120, 182, 154, 3, PickShape},
    {62, 205, 213, 240, 4, PickEraserSize},
    {62, 289, 213, 324, 4, PickPenSize},
};

}  // namespace

std::optional<Pick> PickAt(QPoint at) {
    for (const Strip& strip : kStrips) {
        if (at.x() < strip.left || at.x() >= strip.right || at.y() < strip.top ||
            at.y() >= strip.bottom) {
            continue;
        }
        // Cells are counted from one pixel right of the strip's edge; the
        // leftmost column falls to cell 0 by the lower bound.
        const int cell = (strip.right - strip.left) / strip.cells;
        // In the colour strip, 146 pixels wide with 5 cells, a cell is 29 pixels. x = 64 gives (0
        // + 28) / 29 - 1 = -1, which is clamped to 0, and x = 94 gives 58 / 29 - 1 = 1.
        const int index = (at.x() - strip.left + cell - 1) / cell - 1;
        return Pick{strip.kind, std::clamp(index, 0, strip.cells - 1)};
    }
    return std::nullopt;
}

QRect ColourSwatchRect() {
    return {18, 34, 36, 36};
}

QRect ShapeIconRect() {
    return {19, 119, 34, 34};
}

QRect EraserOutlineRect(int size) {
    return {62 + 151 * size / 4, 205, 151 / 4, 35};
}

QRect PenSizeBarRect(int size) {
    // The bar is centred on y 305 and grows by 4 pixels per size step: size 0 spans 304 to 307,
    // and size 3 spans 298 to 313.
    return {21, (289 + 322) / 2 - 2 * size - 1, 30, 4 * (size + 1)};
}

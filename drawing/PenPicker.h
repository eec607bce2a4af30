#pragma once
// The pen picker's face and hit test, in the pixels of its 220 x 340 picture
// (DRAW_BAR.png): the colour strip of five cells, the shape strip of three,
// the eraser-size and pen-size strips of four, and the marks the picker draws
// to show what is chosen. Rectangles here are left, top, width, height.

#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <optional>

inline constexpr QSize kPickerSize(220, 340);

// Pen colours, 0xAARRGGBB: black, white, red, green, blue.
inline constexpr std::array<std::uint32_t, 5> kPenPalette = {0xFF000000, 0xFFFFFFFF, 0xFFFF0100,
                                                             0xFF0AFA04, 0xFF0566D3};

enum PickKind : int { PickColour = 0, PickShape = 1, PickEraserSize = 2, PickPenSize = 3 };

struct Pick {
    int kind;
    int index;
    bool operator==(const Pick&) const = default;
};

// What a press at `at` picks; nothing outside the four strips (their right
// and bottom edges excluded).
std::optional<Pick> PickAt(QPoint at);

// Where the chosen colour is shown, and the chosen shape's icon.
QRect ColourSwatchRect();
QRect ShapeIconRect();
// The red outline around the chosen eraser cell (0 to 3).
QRect EraserOutlineRect(int size);
// The black bar that previews the pen size (0 to 3).
QRect PenSizeBarRect(int size);

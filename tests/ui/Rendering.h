#pragma once
// Reading widgets back by pixel in tests.

#include <QImage>
#include <QWidget>

inline QImage Render(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Dark enough to be text ink on the light surfaces used in the tests.
inline bool IsInk(QRgb pixel) {
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 200;
}

// The horizontal extent [first, last] of ink inside a rectangle; first > last when none.
inline std::pair<int, int> InkColumns(const QImage& image, const QRect& area) {
    int first = area.right() + 1;
    int last = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (IsInk(image.pixel(x, y))) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

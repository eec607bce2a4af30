#pragma once
// Where the viewer shows a picture: the largest rectangle of the picture's
// proportions centred in the client area, with bands above and below or left
// and right. The drawing mode maps the pointer through the same rectangle.

#include <QRect>

// `client` is the viewer's client rectangle (0, 0, cw, ch). A picture without
// width or height gets the whole client rectangle. Scales are computed in
// single precision and sizes truncated, offsets halved towards zero: a
// 1280 x 720 picture in 1680 x 1080 is 1680 x 945 from y 67.
QRect FitRect(int pictureWidth, int pictureHeight, const QRect& client);

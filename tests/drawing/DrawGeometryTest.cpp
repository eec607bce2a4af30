// Drawing mode's geometry: the pointer mapped through the zoom and the fit
// rectangle, rectangles back to the window, and where the lens may show.

#include "drawing/DrawGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawMapping, PointerToPicture) {
    const struct {
        QSize client, picture;
        bool zoom;
        QPoint window, expected;
    } cases[] = {
        // Equal proportions: pw * x / cw, as over the whole area.
        {{1680, 1080}, {1680, 1080}, false, {840, 540}, {840, 540}},
        {{840, 540}, {1680, 1080}, false, {101, 53}, {202, 106}},
        {{840, 540}, {1680, 1080}, false, {0, 0}, {0, 0}},
        // Letterboxed 1280 x 720 in 1680 x 1080: the picture is 1680 x 945 from y 67.
        {{1680, 1080}, {1280, 720}, false, {840, 100}, {640, 25}},
        {{1680, 1080}, {1280, 720}, false, {900, 100}, {685, 25}},
        {{1680, 1080}, {1280, 720}, false, {0, 67}, {0, 0}},
        {{1680, 1080}, {1280, 720}, false, {1679, 1011}, {1279, 719}},
        {{1680, 1080}, {1280, 720}, false, {10, 30}, {7, -29}},  // above the picture
        // Pillarboxed 4:3: 1440 x 1080 from x 120.
        {{1680, 1080}, {640, 480}, false, {120, 0}, {0, 0}},
        {{1680, 1080}, {640, 480}, false, {1560, 1080}, {640, 480}},
        // Zoom: the window's centre is the picture's centre, its corner a quarter in.
        {{1680, 1080}, {1680, 1080}, true, {840, 540}, {840, 540}},
        {{1680, 1080}, {1680, 1080}, true, {0, 0}, {420, 270}},
        {{1680, 1080}, {1280, 720}, true, {840, 540}, {640, 360}},
        {{1680, 1080}, {1280, 720}, true, {0, 270}, {320, 257}},
        // Nothing to map.
        {{1680, 1080}, {0, 0}, false, {5, 5}, {-1, -1}},
        {{0, 1080}, {1280, 720}, false, {5, 5}, {-1, -1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapPoint(c.window, {c.client, c.picture, c.zoom}), c.expected)
            << c.picture.width() << "x" << c.picture.height() << " zoom " << c.zoom << " at "
            << c.window.x() << "," << c.window.y();
    }
}

TEST(DrawMapping, RectanglesBothWays) {
    const DrawView view{{1680, 1080}, {1280, 720}, false};
    // The 180 x 60 text box maps like its corners.
    EXPECT_EQ(MapRect(QRect(840, 100, 180, 60), view), QRect(QPoint(640, 25), QPoint(776, 69)));
    // A picture pixel covers its shown pixels, grown by one, inside the fit rectangle.
    EXPECT_EQ(PictureToSurface(QRect(0, 0, 1, 1), view), QRect(0, 67, 4, 4));
    EXPECT_EQ(PictureToSurface(QRect(640, 360, 4, 4), view), QRect(839, 538, 9, 9));
    // With zoom, a surface rectangle doubles about the centre and is cut at the window.
    const DrawView zoomed{{1680, 1080}, {1280, 720}, true};
    EXPECT_EQ(SurfaceToWindow(QRect(420, 270, 10, 10), zoomed), QRect(0, 0, 21, 21));
    EXPECT_EQ(SurfaceToWindow(QRect(0, 0, 400, 100), zoomed), QRect());
    EXPECT_EQ(ShownPicture(zoomed), QRect(0, 0, 1680, 1080));
    EXPECT_EQ(ShownPicture(view), QRect(0, 67, 1680, 945));
}

TEST(DrawMapping, LensOnlyInsideThePictureBy80) {
    const QRect shown(0, 67, 1680, 945);  // right edge 1680, bottom 1012
    const struct {
        QPoint pointer;
        bool shown;
    } cases[] = {
        {{840, 540}, true},  {{81, 148}, true},    {{80, 540}, false},  {{840, 147}, false},
        {{1599, 931}, true}, {{1600, 540}, false}, {{840, 932}, false}, {{-1, -1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LensShown(c.pointer, shown), c.shown) << c.pointer.x() << "," << c.pointer.y();
    }
}

}  // namespace

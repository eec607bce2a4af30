/*
 * Converts points and rectangles between window, surface and picture coordinates for drawing mode.
 * Fit places the picture in the client via FitRect. With zoom on, ZoomSource's centre half of the
 * surface is stretched over the whole client, doubling the scale. A pointer goes window → surface
 * → picture through MapPoint; a changed picture area goes picture → surface → window through
 * PictureToSurface and SurfaceToWindow.
 */
#include "drawing/DrawGeometry.h"

#include <cmath>

#include "viewer/FitRect.h"

namespace {

QRect Fit(const DrawView& view) {
    return FitRect(view.picture.width(), view.picture.height(), QRect(QPoint(0, 0), view.client));
}

}  // namespace

QRect ZoomSource(QSize client) {
    // For an 800×600 client, this is (200, 150, 400, 300).
    return {client.width() / 4, client.height() / 4, client.width() / 2, client.height() / 2};
}

// With the 800×600 client zoomed, window (0,0) becomes surface (200,150), and window (400,300)
// stays at (400,300): the centre does not move.
QPointF WindowToSurface(QPoint window, const DrawView& view) {
    if (!view.zoom || view.client.isEmpty()) {
        return QPointF(window);
    }
    const QRect source = ZoomSource(view.client);
    return {
        source.left() + window.x() * static_cast<double>(source.width()) / view.client.width(),
        source.top() + window.y() * static_cast<double>(source.height()) / view.client.height()};
}

QRect SurfaceToWindow(const QRect& surface, const DrawView& view) {
    if (!view.zoom || view.client.isEmpty()) {
        return surface;
    }
    const QRect source = ZoomSource(view.client);
    if (source.isEmpty()) {
        return {};
    }
    const double sx = static_cast<double>(view.client.width()) / source.width();
    const double sy = static_cast<double>(view.client.height()) / source.height();
    // The start edges are floored and the ends one past the last pixel are ceiled, so every window
    // pixel that partly shows the rectangle is included. The result is then cut to the client.
    const int left = static_cast<int>(std::floor((surface.left() - source.left()) * sx));
    const int top = static_cast<int>(std::floor((surface.top() - source.top()) * sy));
    const int right = static_cast<int>(std::ceil((surface.right() + 1 - source.left()) * sx));
    const int bottom = static_cast<int>(std::ceil((surface.bottom() + 1 - source.top()) * sy));
    return QRect(QPoint(left, top), QPoint(right, bottom)) & QRect(QPoint(0, 0), view.client);
}

QPoint MapPoint(QPoint window, const DrawView& view) {
    // MapPoint checks for an empty picture or client, which also guards the divisions below.
    if (view.picture.isEmpty() || view.client.isEmpty()) {
        return {-1, -1};
    }
    const QRect fit = Fit(view);
    const QPointF s = WindowToSurface(window, view);
    // With a picture 1000 wide fitted 500 wide at left 100, surface x 350 maps to
    // (350−100)×1000/500 = 500. Flooring makes points left of the fit map to negative values.
    return {
        static_cast<int>(std::floor((s.x() - fit.left()) * view.picture.width() / fit.width())),
        static_cast<int>(std::floor((s.y() - fit.top()) * view.picture.height() / fit.height()))};
}

QRect MapRect(const QRect& window, const DrawView& view) {
    const QPoint topLeft = MapPoint(window.topLeft(), view);
    // The bottom-right corner maps the point just past the rectangle, and one is subtracted to
    // give inclusive edges.
    const QPoint bottomRight =
        MapPoint(window.topLeft() + QPoint(window.width(), window.height()), view);
    return {topLeft, QPoint(bottomRight.x() - 1, bottomRight.y() - 1)};
}

QRect PictureToSurface(const QRect& picture, const DrawView& view) {
    if (picture.isEmpty() || view.picture.isEmpty()) {
        return {};
    }
    const QRect fit = Fit(view);
    const double sx = static_cast<double>(fit.width()) / view.picture.width();
    const double sy = static_cast<double>(fit.height()) / view.picture.height();
    // The rectangle is grown by a pixel on each side for smoothing, then cut to the fit rectangle.
    const int left = fit.left() + static_cast<int>(std::floor(picture.left() * sx)) - 1;
    const int top = fit.top() + static_cast<int>(std::floor(picture.top() * sy)) - 1;
    const int right = fit.left() + static_cast<int>(std::ceil((picture.right() + 1) * sx)) + 1;
    const int bottom = fit.top() + static_cast<int>(std::ceil((picture.bottom() + 1) * sy)) + 1;
    return QRect(QPoint(left, top), QPoint(right, bottom)) & fit;
}

// Without zoom, window and surface coordinates are the same.
QRect ShownPicture(const DrawView& view) {
    const QRect fit = Fit(view);
    if (!view.zoom) {
        return fit;
    }
    return SurfaceToWindow(fit, view);
}

// The comparisons are strict, and right and bottom lie one past the picture. For a picture shown
// at x 0 to 999, the pointer must be within 81 to 919.
bool LensShown(QPoint pointer, const QRect& shownPicture) {
    constexpr int half = kLensSize / 2;
    const int right = shownPicture.left() + shownPicture.width();
    const int bottom = shownPicture.top() + shownPicture.height();
    return shownPicture.left() + half < pointer.x() && pointer.x() < right - half &&
           shownPicture.top() + half < pointer.y() && pointer.y() < bottom - half;
}

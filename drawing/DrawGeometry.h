#pragma once
// Where things are in drawing mode. The picture and its stroke layer are
// composed into a surface of the client's size, the picture in its fit
// rectangle (FitRect.h); with zoom the surface's centre half fills the
// client. The pointer is mapped back through the zoom, then through the fit
// rectangle, so a mark lands on the picture where it was drawn.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

struct DrawView {
    QSize client;
    QSize picture;
    bool zoom = false;
};

// The surface rectangle that fills the client with zoom: (cw/4, ch/4, cw/2, ch/2).
QRect ZoomSource(QSize client);

// A window point as a surface point (through the zoom when it is on).
QPointF WindowToSurface(QPoint window, const DrawView& view);
// A surface rectangle as the window rectangle that shows it, grown to whole pixels.
QRect SurfaceToWindow(const QRect& surface, const DrawView& view);

// The picture point under a window point; (-1, -1) without a picture or a
// client area. Points beyond the picture's shown edges map beyond its edges.
QPoint MapPoint(QPoint window, const DrawView& view);
// A window rectangle as a picture rectangle (left and right like x, top and bottom like y).
QRect MapRect(const QRect& window, const DrawView& view);

// The surface rectangle covering a picture rectangle, grown by a pixel each
// way for the smoothing of the scaled drawing.
QRect PictureToSurface(const QRect& picture, const DrawView& view);

// The picture's rectangle as the window shows it (through the zoom).
QRect ShownPicture(const DrawView& view);

inline constexpr int kLensSize = 160;  // the disc, window pixels
// The lens shows only while its disc lies inside the shown picture: more than
// 80 pixels from each of its edges.
bool LensShown(QPoint pointer, const QRect& shownPicture);

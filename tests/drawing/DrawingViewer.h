#pragma once
// A viewer set up for the drawing page as the main window does it: a drawing
// mode plugged in, the viewer sized and in drawing mode.

#include <QSize>
#include <memory>

#include "drawing/DrawingMode.h"
#include "viewer/ImageWnd.h"

inline CDrawingMode& PlugDrawingMode(CImageWnd& viewer, QSize size) {
    auto drawing = std::make_unique<CDrawingMode>(viewer);
    CDrawingMode& mode = *drawing;
    viewer.SetDrawing(std::move(drawing));
    viewer.resize(size);
    viewer.SetViewMode(CImageWnd::ViewDrawing);
    return mode;
}

#pragma once
// What the drawing mode (annotation) gets from the viewer, and how it plugs
// into the viewer's drawing mode. The picture lives under the viewer's lock
// in Format_RGB32; these calls copy it out or replace it whole under that
// lock. The viewer maps pictures to its client area with FitRect (FitRect.h).

#include <QImage>
#include <string>

class QEvent;
class QPainter;
class QRect;
class QWidget;

class ViewerCanvas {
  public:
    // The viewer's widget (client size, repaints, cursor, focus).
    virtual QWidget* Widget() = 0;
    // The open item's path; empty when nothing is open.
    virtual const std::string& Path() const = 0;
    // Whether a still picture is shown: an item is open, it is not a
    // recording and its picture exists.
    virtual bool ShowsPicture() const = 0;
    // A deep copy of the shown picture (Format_RGB32); null when there is none.
    virtual QImage CopyPicture() const = 0;
    // Shows `picture` (converted to Format_RGB32) as the still picture of
    // file `path` in place of the shown one (a marked copy saved beside it)
    // and repaints; false when no still picture is shown or `picture` is null.
    virtual bool ReplacePicture(const QImage& picture, const std::string& path) = 0;

  protected:
    ~ViewerCanvas() = default;
};

// The viewer's drawing mode (view mode 2). The viewer hands it every paint
// and every input event while that mode is on.
class ViewerDrawing {
  public:
    virtual ~ViewerDrawing() = default;
    // Paints the whole client area.
    virtual void Paint(QPainter& painter, const QRect& client) = 0;
    // Pointer, tablet, touch, key and leave events; true when taken.
    virtual bool HandleEvent(QEvent* event) = 0;
};

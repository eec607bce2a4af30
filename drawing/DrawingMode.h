#pragma once
// The viewer's drawing mode: the user marks up the shown still picture with
// the pen (three brush shapes, four sizes), the eraser and text boxes, looks
// through a lens that doubles the pixels under the pointer, zooms the view 2x,
// takes strokes back and saves the marked-up picture as a marked copy beside
// its file; the picture that was taken is never written.
//
// Mouse, tablet and touch (as Qt's synthesised mouse, one finger) reach the
// same press, move and release handlers. The unmarked picture of the visit is
// kept, so every save writes that picture with the current layer once, and
// undone strokes leave later saves.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>

#include "drawing/DrawGeometry.h"
#include "drawing/StrokeLayer.h"
#include "viewer/ViewerCanvas.h"

class CInPlaceEidt;

class CDrawingMode : public QObject, public ViewerDrawing {
    Q_OBJECT

  public:
    enum Tool : int { ToolNone = 0, ToolPen = 1, ToolEraser = 2, ToolLens = 3, ToolText = 4 };

    explicit CDrawingMode(ViewerCanvas& canvas);
    ~CDrawingMode() override;

    // Called on entering the drawing page: takes the shown picture as the
    // visit's unmarked picture, starts an empty layer and chooses the pen when
    // neither pen nor eraser is chosen. 0 when no still picture is shown or
    // memory runs out.
    int PrepareAnnotation();
    // Called on leaving the page: every stroke, the one in progress too, the
    // layer and the visit's picture are released; an open text box is dropped.
    void ClearStrokes();
    // What a save did.
    enum class SaveOutcome { Nothing, Saved, Failed };
    // Writes the unmarked picture with the layer, in the format its name says,
    // as this visit's marked copy: the first save makes a new file beside the
    // picture (MarkedCopyName, never replacing a file), later saves of the
    // visit replace that copy atomically. The viewer then shows the copy.
    // Nothing when there is nothing new to save or no still picture is shown;
    // Failed (the files as they were, the strokes kept) with the reason in
    // plain words in `reason` when the copy cannot be written.
    SaveOutcome SaveAnnotated(std::string* reason = nullptr);
    // The marked copy this visit saved; empty before the first save.
    const std::string& MarkedCopy() const { return markedPath_; }
    // Takes back the stroke in progress or the newest stroke.
    void UndoStroke();
    // Ends an open text box, adding its text as a stroke.
    void EndTextBox();
    // Strokes drawn or taken back since the last save (or since the page was entered).
    bool HasUnsavedChanges() const;

    // The panel's settings; they stay from one visit to the next.
    void SetTool(int tool);
    int GetTool() const { return tool_; }
    void SetPenColour(std::uint32_t argb) { penColour_ = argb; }
    void SetPenShape(int shape) { penShape_ = shape; }
    void SetPenSize(int size) { penSize_ = size; }
    void SetEraserSize(int size) { eraserSize_ = size; }
    void SetZoom(bool zoom);
    bool IsZoomed() const { return zoom_; }

    const StrokeLayer& Layer() const { return layer_; }

    // ViewerDrawing.
    void Paint(QPainter& painter, const QRect& client) override;
    bool HandleEvent(QEvent* event) override;

  protected:
    void customEvent(QEvent* event) override;

  private:
    void Press(QPoint at, bool eraserEnd);
    void Move(QPoint at, bool held);
    void Release(QPoint at);
    void Leave();
    void MoveLens(QPoint at);
    void HideLens();
    void OpenTextBox(QPoint at);
    DrawView View() const;
    // Writes the marked copy; its path, or empty with errno set.
    std::string WriteMarkedCopy(const std::string& bytes) const;
    // Recomposes part of the surface and repaints the window over it.
    void ShowLayerChange(const QRect& layerRect);
    void Compose(const QRect& surfaceRect);
    void PaintLens(QPainter& painter) const;
    QRect LensRect() const;

    ViewerCanvas& canvas_;
    StrokeLayer layer_;
    QImage picture_;          // the visit's unmarked picture, Format_RGB32
    std::string path_;        // its file
    std::string markedPath_;  // the visit's marked copy, once saved
    QImage surface_;          // picture and layer as the unzoomed client shows them
    bool surfaceValid_ = false;
    std::uint64_t savedChanges_ = 0;  // the layer's change count at the last save
    bool savedThisVisit_ = false;
    bool down_ = false;  // the button or pen is down for the stroke in progress

    int tool_ = ToolNone;
    std::uint32_t penColour_ = 0xFF000000;
    int penShape_ = 0;
    int penSize_ = 0;
    int eraserSize_ = 0;
    bool zoom_ = false;
    QPoint lens_{-1, -1};  // the lens's centre, window coordinates
    bool cursorHidden_ = false;
    QImage lensDisc_;  // 160 x 160, opaque inside the disc
    QPointer<CInPlaceEidt> textBox_;
};

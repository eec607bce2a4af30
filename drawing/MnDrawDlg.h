#pragma once
// The drawing panel: the strip at the right of the drawing page. Its buttons
// choose the pen or the lens, take back a stroke, zoom the view, save the
// marked-up picture and return to the browser; the pen picker below the pen
// button chooses colour, brush shape and sizes. Every choice goes straight
// to the viewer's drawing mode.

#include <QPointer>
#include <QWidget>
#include <array>

#include "drawing/DrawingMode.h"

class CDrawWnd;
class CMyButton;

class CMnDrawDlg : public QWidget {
    Q_OBJECT

  public:
    enum ButtonId : int {
        IdPen = 1014,
        IdSave = 1015,
        IdLens = 1016,
        IdUndo = 1017,
        IdZoomOut = 1018,
        IdZoomIn = 1019,
        IdReturn = 1020,
        IdText = 1021,
    };

    // Page requests go to the parent (the main window), thumbnail refreshes
    // to `browser`. Without a drawing mode every command does nothing.
    CMnDrawDlg(CDrawingMode* drawing, QObject* browser, QWidget* parent);

    // The main window shows the page: the viewer's picture is taken for
    // drawing and the tools are shown as the drawing mode has them.
    void EnterPage();
    // The main window leaves the page (or the program closes): unsaved
    // strokes are offered for saving ("Save the drawing?" Yes, No, Cancel).
    // True when the page may go, every stroke then released; false (the page
    // stays, its strokes kept) on Cancel or when the save failed.
    bool LeavePage();

    CMyButton* Button(int id) const;
    CDrawWnd* Picker() const { return picker_; }

    void OnPen();
    void OnText();
    void OnLens();
    void OnUndo();
    void OnZoomOut();
    void OnZoomIn();
    // 1 when the marked copy was written (and the browser told to show it);
    // a failed save says why in a message on the page.
    int OnSave();
    void OnReturn();

  protected:
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void LayOut();
    // Sets the tool; the lens button shows its pressed look only with the lens.
    void ChooseTool(int tool);
    void OnPenPicked(int kind);

    QPointer<CDrawingMode> drawing_;
    QPointer<QObject> browser_;
    std::array<CMyButton*, 8> buttons_{};  // by identifier from IdPen
    CDrawWnd* picker_ = nullptr;
    QWidget* textStylePicker_ = nullptr;  // created hidden, never shown
};

#pragma once
// The pen picker: a small window drawn from one picture where the user picks
// the pen colour, the brush shape, the eraser size and the pen size. Every
// pick is posted to its parent as WM_PEN_PICKED (kind, index). A picker
// smaller than its picture draws the face scaled and maps clicks back.

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>

class CDrawWnd : public QWidget {
    Q_OBJECT

  public:
    explicit CDrawWnd(QWidget* parent);

    int ColourIndex() const { return colour_; }
    std::uint32_t Colour() const;
    int Shape() const { return shape_; }
    int EraserSize() const { return eraserSize_; }
    int PenSize() const { return penSize_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    double Scale() const;

    int colour_ = 0;
    int shape_ = 0;
    int eraserSize_ = 0;
    int penSize_ = 0;
    QImage face_;                       // DRAW_BAR.png
    std::array<QImage, 3> shapeIcons_;  // DB_PEN_CURSE, DB_PEN_LINE, DB_PEN_CAYLE
};

/*
 * The pen picker widget: it draws the picker face scaled to its width and marks the chosen colour,
 * shape, eraser size and pen size on it. Clicks are mapped back to unscaled face pixels for
 * PickAt. Each pick updates the widget's own state and posts WM_PEN_PICKED with the pick's kind
 * and index to the parent.
 */
#include "drawing/DrawWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "drawing/PenPicker.h"
#include "ui/DrawingHelpers.h"
#include "ui/WindowMessage.h"

CDrawWnd::CDrawWnd(QWidget* parent)
    : QWidget(parent),
      face_(LoadPicture(InterfacePicturePath(QStringLiteral("DRAW_BAR.png")))),
      shapeIcons_{LoadPicture(InterfacePicturePath(QStringLiteral("DB_PEN_CURSE.png"))),
                  LoadPicture(InterfacePicturePath(QStringLiteral("DB_PEN_LINE.png"))),
                  LoadPicture(InterfacePicturePath(QStringLiteral("DB_PEN_CAYLE.png")))} {
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The widget starts at the face's natural size; Scale follows any later resize.
    resize(kPickerSize);
}

std::uint32_t CDrawWnd::Colour() const {
    return kPenPalette[static_cast<std::size_t>(colour_)];
}

double CDrawWnd::Scale() const {
    // The scale comes from the width only and is applied to both axes.
    return static_cast<double>(width()) / kPickerSize.width();
}

void CDrawWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Everything after this is drawn in face coordinates.
    painter.scale(Scale(), Scale());
    if (!face_.isNull()) {
        painter.drawImage(0, 0, face_);
    }
    painter.fillRect(ColourSwatchRect(), ColorFromArgb(Colour()));
    const QImage& icon = shapeIcons_[static_cast<std::size_t>(shape_)];
    if (!icon.isNull()) {
        painter.drawImage(ShapeIconRect(), icon);
    }
    // A 2-pixel red outline centred on the cell's edge, as a pen of width 2 draws it.
    painter.setPen(QPen(ColorFromArgb(0xFFFF0000), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(EraserOutlineRect(eraserSize_));
    // The chosen pen size is shown by a black bar drawn over the face.
    painter.fillRect(PenSizeBarRect(penSize_), Qt::black);
}

void CDrawWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The position is divided by the scale to get face coordinates, then floored so a point
        // inside a pixel counts as that pixel.
        const QPointF at = event->position() / Scale();
        const QPoint face(static_cast<int>(std::floor(at.x())),
                          static_cast<int>(std::floor(at.y())));
        if (const std::optional<Pick> pick = PickAt(face); pick) {
            switch (pick->kind) {
                case PickColour:
                    colour_ = pick->index;
                    break;
                case PickShape:
                    shape_ = pick->index;
                    break;
                case PickEraserSize:
                    eraserSize_ = pick->index;
                    break;
                // Any other kind of pick sets the pen size.
                default:
                    penSize_ = pick->index;
                    break;
            }
            // The parent is told after the state changes, and update repaints the new marks.
            PostWindowMessage(parentWidget(), WM_PEN_PICKED, pick->kind, pick->index);
            update();
        }
    }
    // Every press, picked or not, is passed on to the base class.
    QWidget::mousePressEvent(event);
}

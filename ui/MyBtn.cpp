#include "ui/MyBtn.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/DrawingHelpers.h"

namespace {
constexpr int kPlateRadius = 10;
constexpr double kCaptionPoints = 8;
}  // namespace

QSize IconBoxFor(QSize picture, QSize previousBox) {
    // Compared as unsigned numbers; an empty picture (0 x 0) keeps the box.
    const auto width = static_cast<unsigned>(picture.width());
    const auto height = static_cast<unsigned>(picture.height());
    if (width > height) {
        return {static_cast<int>(width * 50 / height), previousBox.height()};
    }
    return previousBox;
}

CMyBtn::CMyBtn(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CMyBtn::SetIconPicture(const QString& name) {
    icon_ = LoadPicture(InterfacePicturePath(name));
    iconBox_ = IconBoxFor(icon_.size(), iconBox_);
    return true;
}

void CMyBtn::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

QRect CMyBtn::PlateRect() const {
    QRect plate(0, 0, width(), height());
    if (!caption_.isEmpty()) {
        plate.setHeight(height() * 3 / 4);
    }
    return plate;
}

QRect CMyBtn::IconRect() const {
    const QRect plate = PlateRect();
    // Centred by halving from the plate's right and bottom edges in whole pixels.
    const int right = plate.x() + plate.width();
    const int bottom = plate.y() + plate.height();
    return {(right - iconBox_.width() - plate.x()) / 2,
            (bottom - iconBox_.height() - plate.y()) / 2, iconBox_.width(), iconBox_.height()};
}

void CMyBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromArgb(backColour_));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const QRect plate = PlateRect();
    QPainterPath outline;
    AddRoundRect(outline, plate.x(), plate.y(), plate.width(), plate.height(), kPlateRadius,
                 kPlateRadius);
    painter.fillPath(outline, ColorFromArgb(isDown() ? platePressedColour_ : plateColour_));

    if (!icon_.isNull()) {
        painter.drawImage(IconRect(), icon_);
    }
    if (!caption_.isEmpty()) {
        const int bottom = plate.y() + plate.height();
        DrawTextInRect(painter, caption_, MakeFont(kFontFamily, kCaptionPoints),
                       QRectF(plate.x(), bottom, plate.width(), height() - bottom),
                       TextAlign::Centre, TextAlign::Centre, ColorFromArgb(captionColour_));
    }
}

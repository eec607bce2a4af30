/*
 * Draws a caption tile from a cached layout: Setting fits the caption to the current size and
 * records the height it takes, PlateRect and CaptionRect split the button at that height, and
 * IconRect fits the icon box inside the plate. The cache is rebuilt whenever the size or caption
 * differs from the one it was made for, so a resize needs no extra call.
 */
#include "ui/MyBtn.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/DrawingHelpers.h"

namespace {
constexpr int kPlateRadius = 10;
constexpr double kCaptionPoints = 8;
constexpr double kSmallestCaptionPoints = 6;
}  // namespace

QSize IconBoxFor(QSize picture, QSize previousBox) {
    // Compared as unsigned numbers; an empty picture (0 x 0) keeps the box.
    const auto width = static_cast<unsigned>(picture.width());
    const auto height = static_cast<unsigned>(picture.height());
    if (width > height) {
        // A 200 x 100 picture with the default 50 x 50 box gives a box 100 wide and 50 high.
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
    // Returns true whether or not the file loaded; a failed load gives a 0 x 0 picture, which
    // keeps the box.
    return true;
}

void CMyBtn::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

const CMyBtn::CaptionSetting& CMyBtn::Setting() const {
    if (setting_ && setting_->size == size() && setting_->caption == caption_) {
        return *setting_;
    }
    // The caption line is the height less three quarters of it rounded down: a button 90 high
    // gives 90 - 67 = 23.
    const int oneLine = height() - height() * 3 / 4;
    // Two lines may take up to three eighths of the button.
    CaptionFit fit = FitCaption(caption_, kCaptionPoints, kSmallestCaptionPoints, width(), oneLine,
                                height() * 3 / 8);
    int room = 0;
    if (!caption_.isEmpty()) {
        const auto twoLines =
            static_cast<int>(std::ceil(CaptionBlock(fit.text, fit.font).height()));
        // An empty caption takes no room, so the plate fills the button; a caption in two lines
        // takes at least one line's room.
        room = fit.lines == 1 ? oneLine : std::max(oneLine, twoLines);
    }
    setting_ = CaptionSetting{size(), caption_, std::move(fit), room};
    return *setting_;
}

QRect CMyBtn::PlateRect() const {
    return {0, 0, width(), height() - Setting().height};
}

QRect CMyBtn::CaptionRect() const {
    const int room = Setting().height;
    return {0, height() - room, width(), room};
}

QRect CMyBtn::IconRect() const {
    const QRect plate = PlateRect();
    // A plate smaller than the icon (a caption in two lines) shrinks the icon.
    QSize box = iconBox_;
    if (box.width() > plate.width() || box.height() > plate.height()) {
        box.scale(plate.size(), Qt::KeepAspectRatio);
    }
    // Centred by halving from the plate's right and bottom edges in whole pixels.
    const int right = plate.x() + plate.width();
    const int bottom = plate.y() + plate.height();
    // With the plate at the origin this is half the spare space: an 80-wide plate and a 50-wide
    // box put the icon at x 15.
    return {(right - box.width() - plate.x()) / 2, (bottom - box.height() - plate.y()) / 2,
            box.width(), box.height()};
}

void CMyBtn::SetHeld(bool held) {
    if (held != held_) {
        held_ = held;
        update();
    }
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
    // Held keeps the pressed colour after the mouse is released.
    painter.fillPath(outline,
                     ColorFromArgb(isDown() || held_ ? platePressedColour_ : plateColour_));

    if (!icon_.isNull()) {
        painter.drawImage(IconRect(), icon_);
    }
    if (!caption_.isEmpty()) {
        DrawTextInRect(painter, Fit().text, Fit().font, QRectF(CaptionRect()), TextAlign::Centre,
                       TextAlign::Centre, ColorFromArgb(captionColour_));
    }
}

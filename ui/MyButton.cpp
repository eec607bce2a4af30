/*
 * Paints a picture button: SetImages loads a normal and a pressed picture, and paintEvent
 * stretches one of them over the whole button, choosing by ShowsPressedLook, or fills a flat
 * colour before any pictures are set.
 */
#include "ui/MyButton.h"

#include <QPainter>

#include "ui/DrawingHelpers.h"

CMyButton::CMyButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CMyButton::SetImages(const QString& normalName, const QString& pressedName) {
    const QString normalPath = InterfacePicturePath(normalName);
    normal_ = LoadPicture(normalPath);
    pressed_ = LoadPicture(pressedName.isEmpty() ? normalPath : InterfacePicturePath(pressedName));
    // Set even when a file failed to load, so the button then shows its back colour rather than
    // the plain colours.
    hasPictures_ = true;
    return true;
}

void CMyButton::SizeToImage() {
    if (hasPictures_) {
        resize(normal_.size());
    }
}

void CMyButton::SetHeld(int held) {
    holdEnabled_ = 1;
    held_ = held;
    update();
}

bool CMyButton::ShowsPressedLook() const {
    // Held counts only while hold is enabled; SetHeld enables it, WriteHeld alone does not.
    return isDown() || (holdEnabled_ != 0 && held_ != 0);
}

void CMyButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    const bool down = ShowsPressedLook();
    if (!hasPictures_) {
        painter.fillRect(area, ColorFromArgb(down ? plainPressedColour_ : plainNormalColour_));
        return;
    }
    painter.fillRect(area, ColorFromArgb(backColour_));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An empty picture object draws nothing and leaves the background.
    const QImage& picture = down ? pressed_ : normal_;
    if (!picture.isNull()) {
        painter.drawImage(area, picture);
    }
}

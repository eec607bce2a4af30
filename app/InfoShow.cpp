/*
 * Draws the home screen's clock. A basic timer started by ShowWithClock refreshes the two lines
 * from local time each second, and painting draws them only while that timer runs. Hiding stops
 * the timer but keeps the last lines.
 */
#include "app/InfoShow.h"

#include <QPainter>
#include <QTimerEvent>

#include "ui/DrawingHelpers.h"

std::array<QString, 2> FormatClockLines(std::time_t now) {
    std::tm local{};
    std::array<QString, 2> lines;
    // A failed conversion leaves both lines empty. Each strftime result is checked on its own, so
    // one failure still keeps the other line.
    if (localtime_r(&now, &local) == nullptr) {
        return lines;
    }
    char text[128];
    if (std::strftime(text, sizeof text, "%Y/%m/%d", &local) > 0) {
        lines[0] = QString::fromUtf8(text);
    }
    if (std::strftime(text, sizeof text, "%H:%M:%S", &local) > 0) {
        lines[1] = QString::fromUtf8(text);
    }
    return lines;
}

CInfoShow::CInfoShow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CInfoShow::SetColours(QColor text, QColor background) {
    textColour_ = text;
    background_ = background;
    update();
}

void CInfoShow::SetFontSize(int points) {
    fontSize_ = points;
    update();
}

void CInfoShow::ShowWithClock(const QRect& client) {
    // A 180 × 80 window, about 20 px in from the client's right edge and 30 px below its top.
    setGeometry(client.right() + 1 - 200, client.top() + 30, 180, 80);
    show();
    clock_.start(kClockIntervalMs, this);
}

void CInfoShow::HideClock() {
    clock_.stop();
    hide();
}

void CInfoShow::timerEvent(QTimerEvent* event) {
    // Other timers go to the base class, so only the clock refreshes the lines.
    if (event->timerId() != clock_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    lines_ = FormatClockLines(std::time(nullptr));
    update();
}

void CInfoShow::paintEvent(QPaintEvent*) {
    if (!ClockRunning()) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.setFont(MakeFont(fontFace_, fontSize_));
    painter.setPen(textColour_);
    // Line i's band runs from 2·s·i down to 2·s: line 0 is centred in the band,
    // later lines get an empty band and are drawn from its top edge downward.
    const int s = fontSize_ + 10;
    for (int i = 0; i < 2; ++i) {
        const int top = 2 * s * i;
        const int bottom = 2 * s;
        if (bottom > top) {
            painter.drawText(QRect(0, top, width(), bottom - top), Qt::AlignLeft | Qt::AlignVCenter,
                             lines_[static_cast<std::size_t>(i)]);
        } else {
            painter.drawText(QRect(0, top, width(), height() - top), Qt::AlignLeft | Qt::AlignTop,
                             lines_[static_cast<std::size_t>(i)]);
        }
    }
}

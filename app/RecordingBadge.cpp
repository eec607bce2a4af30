/*
 * Draws the small recording sign while a recording runs. After Follow, a 250 ms timer calls
 * Refresh, which hides the sign when `seconds` is negative. Otherwise Refresh sizes the sign so
 * its top-right corner stays at the stored point and repaints only when the second count changes.
 */
#include "app/RecordingBadge.h"

#include <QPainter>
#include <QTimerEvent>

#include "ui/RecordingSign.h"

namespace {

constexpr int kPollMs = 250;

}  // namespace

RecordingBadge::RecordingBadge(std::function<int()> seconds, QWidget* parent)
    : QWidget(parent), seconds_(std::move(seconds)) {
    // A sign, not a control: clicks reach what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stays hidden until a Refresh finds a recording running.
    hide();
}

void RecordingBadge::Follow(QPoint topRight) {
    topRight_ = topRight;
    // Calling Follow again restarts the timer, because start replaces a running QBasicTimer.
    poll_.start(kPollMs, this);
    raise();  // above the page's panels, which were shown after it
    Refresh();
}

void RecordingBadge::Stop() {
    poll_.stop();
    // Resetting to -1 makes the next Follow repaint even when the count equals the last one shown.
    shown_ = -1;
    hide();
}

void RecordingBadge::Refresh() {
    const int seconds = seconds_();
    if (seconds < 0) {
        shown_ = -1;
        hide();
        return;
    }
    const QSize extent = RecordingSignExtent(RecordingSignSize::Small, seconds);
    // The +1 keeps the right edge on topRight.x(): a rect that starts at x with width w ends at
    // x+w-1.
    setGeometry(topRight_.x() - extent.width() + 1, topRight_.y(), extent.width(), extent.height());
    show();
    if (seconds != shown_) {
        shown_ = seconds;
        update();
    }
}

void RecordingBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintRecordingSign(painter, rect().topRight(), RecordingSignSize::Small, shown_);
}

void RecordingBadge::timerEvent(QTimerEvent* event) {
    if (event->timerId() != poll_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    Refresh();
}

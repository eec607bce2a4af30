/*
 * Computes and paints the recording plate. Its size comes from one of two fixed metric sets plus
 * the measured width of "REC", a gap and the clock text. Painting places that size so the plate's
 * right edge ends at the given point.
 */
#include "ui/RecordingSign.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "ui/DrawingHelpers.h"

namespace {

struct SignMetrics {
    int points;
    int height;
    int dot;
    int padding;  // around the dot and the text
};

SignMetrics MetricsOf(RecordingSignSize size) {
    return size == RecordingSignSize::Large ? SignMetrics{18, 40, 16, 12}
                                            : SignMetrics{11, 26, 10, 8};
}

const QString kRec = QStringLiteral("REC");
const QString kGap = QStringLiteral("  ");

// The one string measured for the plate's width, so the width matches what PaintRecordingSign
// draws in two pieces.
QString SignText(int seconds) {
    return kRec + kGap + ClockText(seconds);
}

}  // namespace

QString ClockText(int seconds) {
    // Negative counts are clamped to zero before formatting.
    const int s = std::max(seconds, 0);
    const auto twoDigits = [](int n) {
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    };
    // Below an hour the minutes are not padded: 3599 gives "59:59", while 3605 goes on to give
    // "1:00:05".
    if (s < 3600) {
        return QStringLiteral("%1:%2").arg(QString::number(s / 60), twoDigits(s % 60));
    }
    return QStringLiteral("%1:%2:%3")
        .arg(QString::number(s / 3600), twoDigits(s / 60 % 60), twoDigits(s % 60));
}

QSize RecordingSignExtent(RecordingSignSize size, int seconds) {
    const SignMetrics m = MetricsOf(size);
    const QFontMetrics metrics(MakeFont(kFontFamily, m.points));
    // Three paddings: before the dot, between the dot and the text, and after the text.
    return {m.padding * 3 + m.dot + metrics.horizontalAdvance(SignText(seconds)), m.height};
}

QRect PaintRecordingSign(QPainter& painter, QPoint topRight, RecordingSignSize size, int seconds) {
    const SignMetrics m = MetricsOf(size);
    const QSize extent = RecordingSignExtent(size, seconds);
    // The +1 makes the plate's right() equal topRight.x(), because a QRect's right() is left +
    // width - 1.
    const QRect plate(topRight.x() - extent.width() + 1, topRight.y(), extent.width(),
                      extent.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRoundedRect(plate, m.height / 4.0, m.height / 4.0);
    const QColor red(0xE0, 0x10, 0x10);
    painter.setBrush(red);
    painter.drawEllipse(
        QRect(plate.left() + m.padding, plate.top() + (m.height - m.dot) / 2, m.dot, m.dot));
    painter.setFont(MakeFont(kFontFamily, m.points));
    const QFontMetrics metrics(painter.font());
    const QRect text = plate.adjusted(m.padding * 2 + m.dot, 0, -m.padding, 0);
    painter.setPen(red);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, kRec);
    painter.setPen(Qt::white);
    // The clock is shifted by the advance of "REC" and the gap, so it lands where it would in the
    // measured string, in another colour.
    painter.drawText(text.adjusted(metrics.horizontalAdvance(kRec + kGap), 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, ClockText(seconds));
    painter.restore();
    return plate;
}

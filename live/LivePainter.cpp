#include "live/LivePainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "live/VideoLayout.h"
#include "ui/DrawingHelpers.h"
#include "ui/RecordingSign.h"

namespace {

constexpr int kBadgeWidth = 200;
constexpr int kBadgeHeight = 60;
constexpr int kBadgeBottomMargin = 80;  // from the badge's top to the client bottom
constexpr int kAlertHeight = 44;
constexpr int kAlertPadding = 20;     // left and right of the alert's text
constexpr int kAlertAboveBadge = 20;  // between the alert and the badge
constexpr int kLineWidth = 280;       // the date, time and patient lines
constexpr int kLineHeight = 32;
constexpr int kMessagePoints = 20;
constexpr int kMessageMargin = 40;  // left and right of the page's message
constexpr int kSavedPadding = 20;   // left and right of a saved file's name
constexpr int kSignMargin = 10;     // between the recording sign and the corner

QFont Arial16() {
    return MakeFont(kFontFamily, 16);
}

QRect ToQRect(const PixelRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

void DrawStretched(QPainter& painter, const PixelRect& where, const QImage& image) {
    if (!image.isNull() && !where.IsEmpty()) {
        painter.drawImage(ToQRect(where), image);
    }
}

QString LocalTimeText(std::time_t now, const char* format) {
    std::tm local{};
    char text[64];
    if (localtime_r(&now, &local) == nullptr ||
        std::strftime(text, sizeof text, format, &local) == 0) {
        return {};
    }
    return QString::fromLatin1(text);
}

// Light text with a one-pixel dark outline, so it stays readable over a bright
// picture: the text in black at the eight neighbouring offsets, then in white.
void DrawOutlinedLine(QPainter& painter, const QRect& rect, const QString& text) {
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    painter.setPen(Qt::black);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) {
                painter.drawText(rect.translated(dx, dy), flags, text);
            }
        }
    }
    painter.setPen(Qt::white);
    painter.drawText(rect, flags, text);
}

// The red alert, centred above the badge's place; a text too long for the
// window ends with "…".
void DrawAlert(QPainter& painter, const QRect& client, const std::string& alert) {
    const QFontMetrics metrics(painter.font());
    const int maxText = std::max(0, client.width() - 2 * kAlertPadding - 20);
    const QString text = metrics.elidedText(QString::fromStdString(alert), Qt::ElideRight, maxText);
    const int width = metrics.horizontalAdvance(text) + 2 * kAlertPadding;
    const QRect box(client.left() + (client.width() - width) / 2,
                    client.bottom() + 1 - kBadgeBottomMargin - kAlertAboveBadge - kAlertHeight,
                    width, kAlertHeight);
    painter.setPen(QPen(ColorFromArgb(0xFFFFFFFF), 2));
    painter.setBrush(ColorFromArgb(0xE8C00000));
    painter.drawRoundedRect(box, 8, 8);
    painter.drawText(box, Qt::AlignCenter, text);
}

// The camera stopped delivering: the last picture (if any) is dimmed and the
// words stand in its middle.
void PaintNoSignal(QPainter& painter, const QRect& where) {
    painter.fillRect(where, QColor(0, 0, 0, 150));
    painter.setFont(MakeFont(kFontFamily, 36));
    painter.setPen(Qt::white);
    painter.drawText(where, Qt::AlignCenter, QStringLiteral("No signal"));
}

// A message on the black page, in lines that fit the window.
void PaintMessage(QPainter& painter, const QRect& client, const QString& message) {
    DrawTextInRect(painter, message, MakeFont(kFontFamily, kMessagePoints),
                   QRectF(client.adjusted(kMessageMargin, 0, -kMessageMargin, 0)),
                   TextAlign::Centre, TextAlign::Centre, Qt::white);
}

void PaintPicturesAndTexts(QPainter& painter, const QRect& client, const LiveScene& scene) {
    painter.fillRect(client, Qt::black);
    if (scene.live.isNull()) {
        if (scene.noSignal) {
            PaintNoSignal(painter, client);
        } else if (!scene.message.isEmpty()) {
            PaintMessage(painter, client, scene.message);
        }
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const PixelRect c{client.left(), client.top(), client.left() + client.width(),
                      client.top() + client.height()};
    const VideoRects rects = ComputeVideoRects(c, scene.screenRatio, scene.dualScreen,
                                               scene.live.width(), scene.live.height());
    if (scene.dualScreen == 5) {
        DrawStretched(painter, rects.second, scene.stored);
        DrawStretched(painter, rects.main, scene.live);
    } else {
        DrawStretched(painter, rects.main, scene.live);
        if (scene.dualScreen >= 2 && scene.dualScreen <= 4) {
            DrawStretched(painter, rects.second, scene.stored);
        }
    }
    if (scene.noSignal) {
        PaintNoSignal(painter, ToQRect(rects.main));
    }
    if (scene.notice.visible || !scene.notice.saved.empty()) {
        const QImage badge = RenderNoticeBadge(scene.notice);
        painter.drawImage(QPoint(client.left() + (client.width() - badge.width()) / 2,
                                 client.top() + client.height() - kBadgeBottomMargin),
                          badge);
    }
    painter.setFont(Arial16());
    if (!scene.notice.alert.empty()) {
        DrawAlert(painter, client, scene.notice.alert);
    }
    const QString patient = painter.fontMetrics().elidedText(
        QStringLiteral("Patient ID:") + scene.patient, Qt::ElideRight, kLineWidth - 2);
    DrawOutlinedLine(painter, QRect(10, 10, kLineWidth, kLineHeight),
                     LocalTimeText(scene.now, "%Y/%m/%d"));
    DrawOutlinedLine(painter, QRect(10, 42, kLineWidth, kLineHeight),
                     LocalTimeText(scene.now, "%H:%M:%S"));
    DrawOutlinedLine(painter, QRect(10, 74, kLineWidth, kLineHeight), patient);
}

}  // namespace

QImage RenderNoticeBadge(const NoticeView& notice) {
    const QString saved = QString::fromStdString(notice.saved);
    const int width = saved.isEmpty()
                          ? kBadgeWidth
                          : std::max(kBadgeWidth, QFontMetrics(Arial16()).horizontalAdvance(saved) +
                                                      2 * kSavedPadding);
    QImage badge(width, kBadgeHeight, QImage::Format_ARGB32_Premultiplied);
    badge.fill(QColor(0xFF, 0xFF, 0xFF, 0x80));
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString text = saved.isEmpty() ? QString::fromStdString(notice.text) : saved;
    if (saved.isEmpty() && notice.recordingDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x80, 0, 0));
        painter.drawEllipse(QRect(80, 10, 40, 40));
    } else if (!text.isEmpty()) {
        painter.setFont(Arial16());
        painter.setPen(Qt::black);
        painter.drawText(badge.rect(), Qt::AlignCenter, text);
    }
    return badge;
}

void PaintLiveScene(QPainter& painter, const QRect& client, const LiveScene& scene) {
    PaintPicturesAndTexts(painter, client, scene);
    if (scene.recordingSeconds >= 0) {
        PaintRecordingSign(painter, client.topRight() + QPoint(-kSignMargin, kSignMargin),
                           RecordingSignSize::Large, scene.recordingSeconds);
    }
}

#include "live/LivePainter.h"

#include <QFont>
#include <QPainter>

#include "live/VideoLayout.h"
#include "ui/DrawingHelpers.h"

namespace {

constexpr int kBadgeWidth = 200;
constexpr int kBadgeHeight = 60;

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

// The camera stopped delivering: the last picture (if any) is dimmed and the
// words stand in its middle.
void PaintNoSignal(QPainter& painter, const QRect& where) {
    painter.fillRect(where, QColor(0, 0, 0, 150));
    painter.setFont(MakeFont(kFontFamily, 36));
    painter.setPen(Qt::white);
    painter.drawText(where, Qt::AlignCenter, QStringLiteral("No signal"));
}

}  // namespace

QImage RenderNoticeBadge(const NoticeView& notice) {
    QImage badge(kBadgeWidth, kBadgeHeight, QImage::Format_ARGB32_Premultiplied);
    badge.fill(QColor(0xFF, 0xFF, 0xFF, 0x80));
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    if (notice.recordingDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x80, 0, 0));
        painter.drawEllipse(QRect(80, 10, 40, 40));
    } else if (!notice.text.empty()) {
        painter.setFont(Arial16());
        painter.setPen(Qt::black);
        painter.drawText(badge.rect(), Qt::AlignCenter, QString::fromStdString(notice.text));
    }
    return badge;
}

void PaintLiveScene(QPainter& painter, const QRect& client, const LiveScene& scene) {
    painter.fillRect(client, Qt::black);
    if (scene.live.isNull()) {
        if (scene.noSignal) {
            PaintNoSignal(painter, client);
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
    if (scene.notice.visible) {
        painter.drawImage(QPoint(client.left() + (client.width() - kBadgeWidth) / 2,
                                 client.top() + client.height() - 80),
                          RenderNoticeBadge(scene.notice));
    }
    painter.setFont(Arial16());
    painter.setPen(Qt::white);
    const auto line = [&](int y, const QString& text) {
        painter.drawText(QRect(10, y, 280, 32), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    line(10, LocalTimeText(scene.now, "%Y/%m/%d"));
    line(42, LocalTimeText(scene.now, "%H:%M:%S"));
    line(74, QStringLiteral("Patient ID:") + scene.patient);
}

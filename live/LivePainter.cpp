#include "live/LivePainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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

// Resolving the family asks fontconfig each time: once is enough.
const QFont& Arial16() {
    static const QFont font = MakeFont(kFontFamily, 16);
    return font;
}

QRect ToQRect(const PixelRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

bool Covers(const PixelRect& where, const QImage& image) {
    return !image.isNull() && !where.IsEmpty();
}

void DrawStretched(QPainter& painter, const PixelRect& where, const QImage& image) {
    if (Covers(where, image)) {
        painter.drawImage(ToQRect(where), image);
    }
}

// Black where no opaque picture will be drawn: filling the whole window first
// would write every pixel twice.
void FillAround(QPainter& painter, const QRect& client, const PixelRect& main, const QImage& live,
                const PixelRect& second, const QImage& stored) {
    QRegion black(client);
    if (Covers(main, live) && !live.hasAlphaChannel()) {
        black -= ToQRect(main);
    }
    if (Covers(second, stored) && !stored.hasAlphaChannel()) {
        black -= ToQRect(second);
    }
    for (const QRect& band : black) {
        painter.fillRect(band, Qt::black);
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

// The date, time and patient lines and the badge change at most once a second,
// the picture under them every paint. Each is drawn once into a transparent
// picture and then only copied, which keeps a repaint near the cost of the
// picture itself. Painting runs on the interface thread only.
template <typename Key>
class Rendered {
  public:
    template <typename Render>
    const QImage& Get(const Key& key, Render render) {
        for (const auto& [known, image] : images_) {
            if (known == key) {
                return image;
            }
        }
        if (images_.size() >= kKept) {
            images_.erase(images_.begin());
        }
        images_.emplace_back(key, render());
        return images_.back().second;
    }

  private:
    static constexpr std::size_t kKept = 8;  // today's date, two times, a patient
    std::vector<std::pair<Key, QImage>> images_;
};

// An outlined line as DrawOutlinedLine draws it into `rect`, placed one pixel
// inside its picture so that the outline fits, at the screen's pixel density.
void DrawOutlinedLineCached(QPainter& painter, const QRect& rect, const QString& text) {
    static Rendered<std::pair<QString, qreal>> lines;
    const qreal density = painter.device()->devicePixelRatioF();
    const QImage& line = lines.Get({text, density}, [&] {
        QImage image(QSize(rect.width() + 2, rect.height() + 2) * density,
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(density);
        image.fill(Qt::transparent);
        QPainter linePainter(&image);
        linePainter.setFont(Arial16());
        DrawOutlinedLine(linePainter, QRect(1, 1, rect.width(), rect.height()), text);
        return image;
    });
    painter.drawImage(rect.topLeft() - QPoint(1, 1), line);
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
    if (scene.live.isNull()) {
        painter.fillRect(client, Qt::black);
        if (scene.noSignal) {
            PaintNoSignal(painter, client);
        } else if (!scene.message.isEmpty()) {
            PaintMessage(painter, client, scene.message);
        }
        return;
    }
    const PixelRect c{client.left(), client.top(), client.left() + client.width(),
                      client.top() + client.height()};
    const VideoRects rects = ComputeVideoRects(c, scene.screenRatio, scene.dualScreen,
                                               scene.live.width(), scene.live.height());
    const bool second = scene.dualScreen >= 2 && scene.dualScreen <= 5;
    const QImage none;
    FillAround(painter, client, rects.main, scene.live, rects.second, second ? scene.stored : none);
    // The pictures fill whole pixels: smooth scaling, no edge antialiasing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (scene.dualScreen == 5) {
        DrawStretched(painter, rects.second, scene.stored);
        DrawStretched(painter, rects.main, scene.live);
    } else {
        DrawStretched(painter, rects.main, scene.live);
        if (second) {
            DrawStretched(painter, rects.second, scene.stored);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (scene.noSignal) {
        PaintNoSignal(painter, ToQRect(rects.main));
    }
    if (scene.notice.visible || !scene.notice.saved.empty()) {
        static Rendered<std::tuple<bool, std::string, std::string>> badges;
        const QImage& badge =
            badges.Get({scene.notice.recordingDot, scene.notice.text, scene.notice.saved},
                       [&] { return RenderNoticeBadge(scene.notice); });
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
    DrawOutlinedLineCached(painter, QRect(10, 10, kLineWidth, kLineHeight),
                           LocalTimeText(scene.now, "%Y/%m/%d"));
    DrawOutlinedLineCached(painter, QRect(10, 42, kLineWidth, kLineHeight),
                           LocalTimeText(scene.now, "%H:%M:%S"));
    DrawOutlinedLineCached(painter, QRect(10, 74, kLineWidth, kLineHeight), patient);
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

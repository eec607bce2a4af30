#include "ui/DrawingHelpers.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "store/MediaPaths.h"

namespace {

// The generic sans-serif family, resolved once and shared.
const QString& GenericSansFamily() {
    static const QString family = QFontInfo(QFont(QStringLiteral("sans-serif"))).family();
    return family;
}

// A family counts as found when it is installed or when the font configuration
// substitutes an installed family for it ("Arial" -> "Liberation Sans"); an
// unknown name resolves to the configuration's default, which is not a find.
QString ResolveFamily(const QString& family) {
    if (QFontDatabase::hasFamily(family)) {
        return family;
    }
    const QString substitute = QFontInfo(QFont(family)).family();
    return substitute != GenericSansFamily() && QFontDatabase::hasFamily(substitute)
               ? substitute
               : GenericSansFamily();
}

// Where a text block of `extent` starts along one axis of a layout range that
// starts at `start` and is `length` long; a length of 0 aligns to the point.
qreal AlignedStart(qreal start, qreal length, qreal extent, TextAlign align) {
    switch (align) {
        case TextAlign::Near:
            return start;
        case TextAlign::Centre:
            return start + (length - extent) / 2;
        case TextAlign::Far:
            return start + length - extent;
    }
    return start;
}

Qt::Alignment HorizontalFlag(TextAlign align) {
    switch (align) {
        case TextAlign::Near:
            return Qt::AlignLeft;
        case TextAlign::Centre:
            return Qt::AlignHCenter;
        case TextAlign::Far:
            return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

}  // namespace

QString InterfacePicturePath(const QString& name) {
    return QString::fromStdString(GetAppFolder()) + QStringLiteral("/src/") + name;
}

QImage LoadPicture(const QString& path) {
    QImage image(path);
    if (image.isNull()) {
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QFont MakeFont(const QString& family, double points) {
    QFont font(ResolveFamily(family));
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

QFont MakePixelFont(const QString& family, int heightPx, int widthPx, bool bold) {
    QFont font(ResolveFamily(family));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    if (heightPx <= 0) {
        return font;
    }
    // The height given is the whole line (ascent + descent), as the list controls
    // measure fonts, not the em size Qt takes.
    font.setPixelSize(heightPx);
    const qreal natural = QFontMetricsF(font).height();
    if (natural > 0) {
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(heightPx * heightPx / natural))));
    }
    if (widthPx > 0) {
        const qreal average = QFontMetricsF(font).averageCharWidth();
        if (average > 0) {
            font.setStretch(
                std::clamp(static_cast<int>(std::lround(widthPx * 100 / average)), 1, 4000));
        }
    }
    return font;
}

void DrawTextInRect(QPainter& painter, const QString& text, const QFont& font, const QRectF& rect,
                    TextAlign horizontal, TextAlign vertical, QColor colour) {
    const bool wrap = rect.width() > 0;
    const QFontMetricsF metrics(font);
    // Measure the block first so that an unlimited direction aligns to the point.
    constexpr qreal kUnlimited = 1e6;
    const qreal layoutWidth = wrap ? rect.width() : kUnlimited;
    const int flags = HorizontalFlag(horizontal) | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
    const QRectF block = metrics.boundingRect(QRectF(0, 0, layoutWidth, kUnlimited), flags, text);

    const qreal left = wrap ? rect.left() : AlignedStart(rect.left(), 0, block.width(), horizontal);
    const qreal top = AlignedStart(rect.top(), rect.height(), block.height(), vertical);
    const QRectF layout(left, top, wrap ? rect.width() : block.width(), block.height());

    painter.save();
    if (rect.width() > 0 || rect.height() > 0) {
        QRectF clip(-kUnlimited, -kUnlimited, 2 * kUnlimited, 2 * kUnlimited);
        if (rect.width() > 0) {
            clip.setLeft(rect.left());
            clip.setRight(rect.right());
        }
        if (rect.height() > 0) {
            clip.setTop(rect.top());
            clip.setBottom(rect.bottom());
        }
        painter.setClipRect(clip, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(layout, flags, text);
    painter.restore();
}

void AddRoundRect(QPainterPath& path, int x, int y, int width, int height, int rx, int ry) {
    // Corner boxes and start angles are given clockwise on screen (y down); Qt
    // measures counter-clockwise, so every start angle and sweep is negated.
    const qreal w = 2 * rx;
    const qreal h = 2 * ry;
    const QRectF topLeft(x, y, w, h);
    const QRectF topRight(x + width - w, y, w, h);
    const QRectF bottomRight(x + width - w, y + height - h, w, h);
    const QRectF bottomLeft(x, y + height - h, w, h);

    path.arcMoveTo(topLeft, -180);
    path.arcTo(topLeft, -180, -90);
    path.lineTo(x + width - rx, y);
    path.arcTo(topRight, -270, -90);
    path.lineTo(x + width, y + height - ry);
    path.arcTo(bottomRight, 0, -90);
    path.lineTo(x + rx, y + height);
    path.arcTo(bottomLeft, -90, -90);
    // The left edge runs downwards from (x, y + ry), so the figure first joins
    // its start, as appending a line to an open figure does.
    path.lineTo(x, y + ry);
    path.lineTo(x, y + height - ry);
}

QString OneLineText(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = QLatin1Char('?');
        }
    }
    return text;
}

void DrawOneLine(QPainter& painter, const QString& text, const QFont& font, const QRectF& rect,
                 TextAlign horizontal, TextAlign vertical, QColor colour) {
    const QString line =
        QFontMetricsF(font).elidedText(OneLineText(text), Qt::ElideMiddle, rect.width());
    DrawTextInRect(painter, line, font, rect, horizontal, vertical, colour);
}

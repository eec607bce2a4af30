/*
 * Renders the shared interface pieces: SVG glyphs tinted a single colour, rounded button faces in
 * three styles, the ring-and-core mark and the text font. Glyph builds its file path from the
 * folder stored by SetGlyphFolder, so that folder must be set before any glyph, face or tile is
 * drawn. ButtonFace builds on Glyph and PaintFace and gives a null image when the glyph is
 * missing. PaintFace and PaintMark draw into the caller's painter, while Glyph and ButtonFace
 * return new images.
 */
#include "PictureKit.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace kit {
namespace {
// Read on every Glyph call, so a later SetGlyphFolder affects only glyphs rendered after it.
QString glyphFolder;
}  // namespace

void SetGlyphFolder(const QString& folder) {
    glyphFolder = folder;
}

QImage Glyph(const QString& name, int side, QColor colour) {
    QSvgRenderer renderer(glyphFolder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    // A missing or unparsable source yields a null image, which ButtonFace tests for.
    if (!renderer.isValid()) {
        return {};
    }
    // The transparent premultiplied canvas keeps everything outside the glyph see-through.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // Recolour every drawn pixel, keeping its coverage.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

FaceStyle NormalFace() {
    return {kSlateBottom, kSlateEdge, Qt::white};
}

FaceStyle PressedFace() {
    return {kAccent, kAccentEdge, kInk};
}

FaceStyle DangerPressedFace() {
    return {kDanger, kDangerSoft, Qt::white};
}

// Leaves the painter's pen, brush and antialiasing set to the face's values, unlike PaintMark,
// which restores them.
void PaintFace(QPainter& painter, const QRectF& box, const FaceStyle& style) {
    // The corner radius is 16% of the shorter side, so a 200 x 80 box gets 12.8 pixels; the
    // 1.5-pixel inset keeps the 2-pixel edge pen inside the box.
    const double radius = std::min(box.width(), box.height()) * 0.16;
    const QRectF inner = box.adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient shade(inner.topLeft(), inner.bottomLeft());
    // The slate fill takes its top colour from the palette; any other fill fades from an 8%
    // lighter tone at the top down to itself.
    shade.setColorAt(0, style.fill == kSlateBottom ? kSlateTop : style.fill.lighter(108));
    shade.setColorAt(1, style.fill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style.edge, 2));
    painter.setBrush(shade);
    painter.drawRoundedRect(inner, radius, radius);
}

QImage ButtonFace(QSize size, const QString& glyph, const FaceStyle& style, double glyphShare) {
    // The glyph square is truncated to whole pixels: at height 80 and the default share 0.62 it is
    // 49, drawn at y (80 - 49) / 2 = 15.
    const int side = static_cast<int>(size.height() * glyphShare);
    const QImage mark = Glyph(glyph, side, style.glyph);
    if (mark.isNull()) {
        return {};  // a face without its glyph is not written
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PaintFace(painter, QRectF(0, 0, size.width(), size.height()), style);
    painter.drawImage(QPoint((size.width() - side) / 2, (size.height() - side) / 2), mark);
    return image;
}

void PaintMark(QPainter& painter, QPointF centre, double radius) {
    // The view down a speculum: a green ring, the pale drum inside it and the
    // light reflex on the drum.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The ring's pen is 22% of the radius wide and centred on it, so half of it falls outside the
    // radius.
    painter.setPen(QPen(kAccent, radius * 0.22));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre + QPointF(-radius * 0.08, -radius * 0.08), radius * 0.5,
                        radius * 0.5);
    painter.setBrush(kAccent);
    QPainterPath reflex;
    reflex.moveTo(centre + QPointF(radius * 0.05, radius * 0.12));
    reflex.lineTo(centre + QPointF(radius * 0.5, radius * 0.52));
    reflex.lineTo(centre + QPointF(radius * 0.28, radius * 0.58));
    reflex.closeSubpath();
    painter.drawPath(reflex);
    painter.restore();
}

QFont TextFont(int pixelSize, bool bold) {
    // The font is sized in pixels rather than points, so text scales with the picture it is drawn
    // into.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace kit

/*
 * Paints the composite interface pictures into images, each at the size its caller asks for,
 * except the pen picker face, which has a fixed size. Most start from a transparent Blank image
 * and layer gradients and shapes with the glyphs, faces and mark from the kit namespace.
 * PaintScopeView is the shared ear-canal drawing, which DualScreenLayout places once or twice
 * depending on the layout. DrawBar puts its colour, shape, eraser and pen-size cells at fixed
 * coordinates and fills the shape cells with PenShapeIcon.
 */
#include "Scenes.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "PictureKit.h"

namespace scenes {
namespace {

// Pictures that leave areas unpainted start here, so those pixels stay fully transparent.
QImage Blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The picker's palette, in cell order.
const QColor kPenColours[5] = {QColor(0, 0, 0), QColor(255, 255, 255), QColor(255, 1, 0),
                               QColor(10, 250, 4), QColor(5, 102, 211)};

// Draws one picker cell as a 1-pixel slate outline around a fill with 3-pixel rounded corners;
// callers draw any content on top afterwards.
void PaintCell(QPainter& painter, const QRectF& cell, QColor fill) {
    painter.setPen(QPen(kit::kSlateEdge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(cell, 3, 3);
}

}  // namespace

// Saves and restores the painter, so the caller's pen, brush and hints survive; the whole area is
// painted dark first, covering whatever was under it.
void PaintScopeView(QPainter& painter, const QRectF& area, bool live) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, QColor(0x0B, 0x10, 0x14));
    // The canal's radius is 42% of the shorter side, so a 160 x 100 area gets 42 pixels; the
    // gradient's focus sits up-left of centre and reaches 1.1 radii, so the rim darkens.
    const double radius = std::min(area.width(), area.height()) * 0.42;
    const QPointF centre = area.center();
    QRadialGradient tissue(centre + QPointF(-radius * 0.2, -radius * 0.2), radius * 1.1);
    // Both looks use the same three stops, so only the colours differ between live and stored.
    if (live) {
        tissue.setColorAt(0, QColor(0xF6, 0xC9, 0xB8));
        tissue.setColorAt(0.55, QColor(0xD9, 0x8A, 0x78));
        tissue.setColorAt(1, QColor(0x6E, 0x2E, 0x28));
    } else {
        tissue.setColorAt(0, QColor(0xC9, 0xD2, 0xD8));
        tissue.setColorAt(0.55, QColor(0x8E, 0x9B, 0xA5));
        tissue.setColorAt(1, QColor(0x3A, 0x44, 0x4C));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(tissue);
    painter.drawEllipse(centre, radius, radius);
    // The drum: a paler oval with its light reflex.
    painter.setBrush(live ? QColor(0xF3, 0xE2, 0xD6, 200) : QColor(0xE4, 0xE9, 0xEC, 200));
    painter.drawEllipse(centre + QPointF(radius * 0.1, radius * 0.05), radius * 0.45,
                        radius * 0.38);
    painter.setBrush(QColor(255, 255, 255, 190));
    QPainterPath reflex;
    reflex.moveTo(centre + QPointF(radius * 0.15, radius * 0.1));
    reflex.lineTo(centre + QPointF(radius * 0.42, radius * 0.32));
    reflex.lineTo(centre + QPointF(radius * 0.3, radius * 0.36));
    reflex.closeSubpath();
    painter.drawPath(reflex);
    painter.restore();
}

// The image is not cleared first, because the gradient fill below covers every pixel.
QImage Splash(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(size.width() / 2.0, size.height() * 0.42, size.width() * 0.6);
    glow.setColorAt(0, QColor(0x24, 0x37, 0x46));
    glow.setColorAt(1, QColor(0x0C, 0x14, 0x1B));
    painter.fillRect(image.rect(), glow);

    // Positions are designed for 1080 rows and scaled by height: at 720 rows the unit is 0.667, so
    // the mark's radius is 80 pixels and the title font is 88 pixels.
    const double unit = size.height() / 1080.0;
    const QPointF centre(size.width() / 2.0, size.height() * 0.36);
    kit::PaintMark(painter, centre, 120 * unit);

    painter.setPen(Qt::white);
    QFont word = kit::TextFont(static_cast<int>(132 * unit), true);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 18 * unit);
    painter.setFont(word);
    // The title box starts 170 units below the mark's centre, clear of the ring with its pen; the
    // accent bar and the subtitle are placed 168 and 195 units below that box's top.
    const QRectF wordBox(0, centre.y() + 170 * unit, size.width(), 160 * unit);
    painter.drawText(wordBox, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("ORVEX"));
    painter.fillRect(
        QRectF(size.width() / 2.0 - 90 * unit, wordBox.top() + 168 * unit, 180 * unit, 5 * unit),
        kit::kAccent);
    painter.setPen(kit::kMuted);
    painter.setFont(kit::TextFont(static_cast<int>(38 * unit), false));
    painter.drawText(QRectF(0, wordBox.top() + 195 * unit, size.width(), 60 * unit),
                     Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Ear · Nose · Throat imaging"));
    return image;
}

QImage HomeTile(const QString& glyph, int side) {
    QImage image = Blank(QSize(side, side));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2-pixel inset keeps the 3-pixel edge pen inside the tile.
    const QRectF box(2, 2, side - 4, side - 4);
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, QColor(0x3A, 0x58, 0x6C));
    shade.setColorAt(1, QColor(0x22, 0x35, 0x44));
    painter.setPen(QPen(kit::kSlateEdge, 3));
    painter.setBrush(shade);
    const double radius = side * 0.16;
    painter.drawRoundedRect(box, radius, radius);
    // The accent bar along the lower edge ties the tiles to their green labels.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::kAccent);
    painter.drawRoundedRect(QRectF(side * 0.3, side * 0.84, side * 0.4, side * 0.035), 3, 3);
    // At side 120 the glyph is 62 pixels, drawn at (29, 20), above the accent bar at 84% of the
    // height.
    const int glyphSide = static_cast<int>(side * 0.52);
    painter.drawImage(QPoint((side - glyphSide) / 2, static_cast<int>(side * 0.17)),
                      kit::Glyph(glyph, glyphSide, Qt::white));
    return image;
}

QImage Logo(QSize size) {
    QImage image = Blank(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark sits in a square the height of the picture at the left, and the word fills the
    // rest: at 300 x 100 the mark has radius 30 at (50, 48) and the text box spans x 100 to 300.
    const double radius = size.height() * 0.3;
    kit::PaintMark(painter, QPointF(size.height() * 0.5, size.height() * 0.48), radius);
    QFont word = kit::TextFont(static_cast<int>(size.height() * 0.5), true);
    word.setLetterSpacing(QFont::AbsoluteSpacing, size.height() * 0.05);
    painter.setFont(word);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(size.height(), 0, size.width() - size.height(), size.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ORVEX"));
    return image;
}

QImage ProgramIcon(int side) {
    QImage image = Blank(QSize(side, side));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, side);
    shade.setColorAt(0, QColor(0x3A, 0x58, 0x6C));
    shade.setColorAt(1, QColor(0x17, 0x24, 0x2F));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    // The corners are rounded by 20% of the side, and the mark's radius of 32% keeps the ring and
    // its pen well inside the square.
    painter.drawRoundedRect(QRectF(0, 0, side, side), side * 0.2, side * 0.2);
    kit::PaintMark(painter, QPointF(side * 0.5, side * 0.5), side * 0.32);
    return image;
}

QImage VideoBadge(int side) {
    QImage image = Blank(QSize(side, side));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, side * 0.06));
    painter.setBrush(QColor(0x0C, 0x14, 0x1B, 170));
    // The 5% inset keeps the white outline, which is 6% of the side wide, inside the image.
    const double inset = side * 0.05;
    painter.drawEllipse(QRectF(inset, inset, side - 2 * inset, side - 2 * inset));
    const int glyphSide = static_cast<int>(side * 0.62);
    // On top of exact centring, the play glyph is moved right by side / 24 whole pixels, for
    // example 4 at 96.
    painter.drawImage(QPoint((side - glyphSide) / 2 + side / 24, (side - glyphSide) / 2),
                      kit::Glyph(QStringLiteral("play"), glyphSide, Qt::white));
    return image;
}

// Layouts 0 and 1 and any unknown number use the default single live view; 2 and 3 split the
// screen side by side, and 4 and 5 put a small view in the corner of a full one, with live and
// stored swapped within each pair.
QImage DualScreenLayout(int layout, bool chosen, QSize size) {
    QImage image = Blank(size);
    QPainter painter(&image);
    // The held look uses the pressed style, whose glyph colour also draws the screen outline and
    // the dots.
    const kit::FaceStyle style = chosen ? kit::PressedFace() : kit::NormalFace();
    kit::PaintFace(painter, QRectF(0, 0, size.width(), size.height()), style);

    // The screen inside the face, with the pictures placed as the live view does.
    const QRectF screen(size.width() * 0.12, size.height() * 0.16, size.width() * 0.76,
                        size.height() * 0.62);
    painter.fillRect(screen, QColor(0x0B, 0x10, 0x14));
    const QRectF half(0, 0, screen.width() / 2, screen.height() / 2);
    // Each half view is half the screen in both directions and is centred vertically, its top a
    // quarter of the screen's height below the screen's top.
    const QRectF left = half.translated(screen.left(), screen.top() + screen.height() / 4);
    const QRectF right = left.translated(screen.width() / 2, 0);
    // The inset is 1.6 fifths (32%) of the screen in each direction and sits flush with the
    // screen's bottom-right corner.
    const QRectF inset(screen.right() - screen.width() / 5 * 1.6,
                       screen.bottom() - screen.height() / 5 * 1.6, screen.width() / 5 * 1.6,
                       screen.height() / 5 * 1.6);
    switch (layout) {
        case 2:
            PaintScopeView(painter, left, true);
            PaintScopeView(painter, right, false);
            break;
        case 3:
            PaintScopeView(painter, left, false);
            PaintScopeView(painter, right, true);
            break;
        case 4:
            PaintScopeView(painter, screen, true);
            PaintScopeView(painter, inset, false);
            break;
        case 5:
            PaintScopeView(painter, screen, false);
            PaintScopeView(painter, inset, true);
            break;
        default:
            PaintScopeView(painter, screen, true);
            break;
    }
    painter.setPen(QPen(style.glyph, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(screen);
    // Only the corner layouts get a second outline, drawn over the full view.
    if (layout == 4 || layout == 5) {
        painter.drawRect(inset);
    }
    // The number of pictures shown, as dots under the screen.
    const int pictures = layout >= 2 ? 2 : 1;
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.glyph);
    for (int i = 0; i < pictures; ++i) {
        // The dots are 16 pixels apart and centred: a single dot sits at half the width, and two
        // sit 8 pixels either side of it.
        const double x = size.width() / 2.0 + (i - (pictures - 1) / 2.0) * 16;
        painter.drawEllipse(QPointF(x, size.height() * 0.88), 4, 4);
    }
    return image;
}

QImage PenShapeIcon(int shape, int side) {
    QImage image = Blank(QSize(side, side));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shapes are laid out on a 48-unit grid scaled by s, so s is 1.5 at a 72-pixel side.
    const double s = side / 48.0;
    QPainterPath wave;
    wave.moveTo(8 * s, 32 * s);
    wave.cubicTo(16 * s, 6 * s, 26 * s, 44 * s, 40 * s, 14 * s);
    // Shape 1 strokes the wave 11 units wide in ink at alpha 120, a translucent band; every shape
    // other than 1 and 2 gets the fine 3-unit pen.
    if (shape == 1) {
        QColor marker = kit::kInk;
        marker.setAlpha(120);
        painter.strokePath(wave, QPen(marker, 11 * s, Qt::SolidLine, Qt::RoundCap));
    } else if (shape == 2) {
        // A flat nib held at 45 degrees: thick on one diagonal, thin on the other.
        for (double t = 0; t <= 1.0; t += 0.01) {
            // The wave is sampled in 0.01 steps, and at each sample a 2.2-unit line is stamped
            // along the down-right diagonal, spanning 7 units on each axis, so the band is wide
            // where the curve crosses that diagonal and thin where it runs along it.
            const QPointF p = wave.pointAtPercent(t);
            painter.setPen(QPen(kit::kInk, 2.2 * s, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(p + QPointF(-3.5 * s, -3.5 * s), p + QPointF(3.5 * s, 3.5 * s));
        }
    } else {
        painter.strokePath(wave, QPen(kit::kInk, 3 * s, Qt::SolidLine, Qt::RoundCap));
    }
    return image;
}

QImage DrawBar() {
    // The size is fixed, and the dark fill shows only in the margin and corners around the rounded
    // panel.
    QImage image(220, 340, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x0C, 0x14, 0x1B));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::kSlateEdge, 2));
    painter.setBrush(kit::kSlateBottom);
    painter.drawRoundedRect(QRectF(3, 3, 214, 334), 12, 12);
    painter.setPen(QPen(kit::kSlateEdge, 1));
    // Three dividers split the panel into four rows: colour, shape, eraser and pen size.
    for (const int y : {95, 180, 265}) {
        painter.drawLine(14, y, 206, y);
    }

    // Left column: the frames the picker fills (colour swatch, shape icon,
    // pen-size preview) and the eraser sign.
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(kit::kPaper);
    painter.drawRoundedRect(QRectF(16, 32, 40, 40), 4, 4);
    painter.drawRoundedRect(QRectF(17, 117, 38, 38), 4, 4);
    painter.drawRoundedRect(QRectF(17, 287, 37, 37), 4, 4);
    painter.drawImage(QPoint(18, 205), kit::Glyph(QStringLiteral("eraser"), 34, kit::kPaper));

    // Colour cells: the strip 64..210 picks in cells of 29 pixels.
    for (int k = 0; k < 5; ++k) {
        // Cell k starts at x 64 + 29k plus a 2.5-pixel margin, so cell 0 spans 66.5 to 91.5 and
        // cell 4 spans 182.5 to 207.5; the colours follow kPenColours order.
        PaintCell(painter, QRectF(64 + 29 * k + 2.5, 39.5, 25, 27), kPenColours[k]);
    }
    // Shape cells: the strip 64..182 picks in cells of 39 pixels.
    for (int k = 0; k < 3; ++k) {
        const QRectF cell(64 + 39 * k + 2.5, 121.5, 35, 31);
        PaintCell(painter, cell, kit::kPaper);
        // The icon is rendered at 58 pixels, then scaled down into the cell less 3 pixels on each
        // side.
        painter.drawImage(cell.adjusted(3, 0, -3, 0).toRect(), PenShapeIcon(k, 58));
    }
    // Eraser and pen-size cells: four of 37 pixels from x 62, as the picker outlines them.
    for (int s = 0; s < 4; ++s) {
        // 151 * s / 4 uses integer division, giving x 62, 99, 137 and 175 for s from 0 to 3.
        const double x = 62 + 151 * s / 4;
        const QRectF eraser(x + 2.5, 207.5, 32, 31);
        PaintCell(painter, eraser, kit::kPaper);
        // The eraser previews are squares of 6, 11, 16 and 21 pixels.
        const double side = 6 + 5 * s;
        painter.setPen(QPen(kit::kInk, 1.5));
        painter.setBrush(Qt::white);
        painter.drawRect(
            QRectF(eraser.center().x() - side / 2, eraser.center().y() - side / 2, side, side));
        const QRectF pen(x + 2.5, 290.5, 32, 32);
        PaintCell(painter, pen, kit::kPaper);
        // The pen-size previews are 20-pixel bars 2, 4, 6 and 8 pixels thick, with fully rounded
        // ends.
        const double thick = 2 + 2 * s;
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::kInk);
        painter.drawRoundedRect(QRectF(pen.left() + 6, pen.center().y() - thick / 2, 20, thick),
                                thick / 2, thick / 2);
    }
    return image;
}

}  // namespace scenes

#pragma once
// Drawing pieces of the interface picture set: one palette, glyphs rendered
// from the SVG sources, and the looks built from them (button faces, plate
// icons, home tiles, the logo mark).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

namespace kit {

// The palette: a dark slate surface, a calm green accent (the green of the
// home and settings texts), ink for glyphs on light plates, and red for delete
// and record.
inline const QColor kInk{0x15, 0x20, 0x2B};
inline const QColor kSlateTop{0x36, 0x48, 0x58};
inline const QColor kSlateBottom{0x26, 0x33, 0x40};
inline const QColor kSlateEdge{0x5A, 0x71, 0x84};
inline const QColor kAccent{0x8F, 0xC3, 0x1F};
inline const QColor kAccentEdge{0xC2, 0xE6, 0x6E};
inline const QColor kDanger{0xD9, 0x48, 0x3B};
inline const QColor kDangerSoft{0xFF, 0x9E, 0x94};
inline const QColor kPaper{0xE8, 0xEE, 0xF2};
inline const QColor kMuted{0x9F, 0xB3, 0xC3};

// Reads the glyph sources from this folder.
void SetGlyphFolder(const QString& folder);

// The named glyph (glyphs/<name>.svg) rendered in one colour, centred in a
// transparent square of `side` pixels. Returns a null image for a missing source.
QImage Glyph(const QString& name, int side, QColor colour);

struct FaceStyle {
    QColor fill;
    QColor edge;
    QColor glyph;
};
FaceStyle NormalFace();
FaceStyle PressedFace();
FaceStyle DangerPressedFace();

// A rounded button face filling the picture, with the glyph centred at
// `glyphShare` of the face's height; the corners stay transparent. A null image
// when the glyph's source is missing.
QImage ButtonFace(QSize size, const QString& glyph, const FaceStyle& style,
                  double glyphShare = 0.62);
void PaintFace(QPainter& painter, const QRectF& box, const FaceStyle& style);

// The program's mark: a green ring (the speculum's view) around a white core.
void PaintMark(QPainter& painter, QPointF centre, double radius);

QFont TextFont(int pixelSize, bool bold);

}  // namespace kit

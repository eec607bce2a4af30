#pragma once
// The pictures that are more than a glyph on a face: splash, home tiles, logo,
// program icon, video badge, dual-screen layouts, the pen picker face and the
// pen shape icons.

#include <QImage>
#include <QString>

namespace scenes {

QImage Splash(QSize size);
QImage HomeTile(const QString& glyph, int side);
QImage Logo(QSize size);
QImage ProgramIcon(int side);
QImage VideoBadge(int side);

// Layout numbers 0 to 5 as the dual-screen chooser names them (S1, S2, 1B2, 2B1,
// 1IN2, 2IN1); `chosen` gives the held look.
QImage DualScreenLayout(int layout, bool chosen, QSize size);

// The pen picker face, 220 x 340, with its cells at the picker's hit rectangles.
QImage DrawBar();
// The icon of pen shape 0 (fine pen), 1 (broad marker) or 2 (diagonal nib).
QImage PenShapeIcon(int shape, int side);

// A picture of the inside of an ear canal as the scope shows it; `live` gives
// the warm live look, otherwise the muted look of a stored picture.
void PaintScopeView(class QPainter& painter, const QRectF& area, bool live);

}  // namespace scenes

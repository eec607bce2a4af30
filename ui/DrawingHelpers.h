#pragma once
// The shared drawing vocabulary of every panel: where interface pictures come
// from, how colours are written, how fonts are chosen, how text is placed in a
// rectangle and how the rounded plate outline is built.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <cstdint>

class QPainter;
class QPainterPath;

// A colour written 0xAARRGGBB (the drawing surfaces' order).
inline QColor ColorFromArgb(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

// A colour written 0x00BBGGRR (the list and header controls' order), opaque.
inline QColor ColorFromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Program folder + "/src/" + name; the name is used exactly as given.
QString InterfacePicturePath(const QString& name);

// The decoded picture, premultiplied for fast drawing; a null image (0 x 0,
// draws nothing) when the file is missing or cannot be decoded.
QImage LoadPicture(const QString& path);

// The interface font family. Where it is not installed the font configuration
// substitutes a metric-compatible family (Liberation Sans).
inline constexpr char kFontFamily[] = "Arial";

// The font rule: the family if installed (or substituted by the font
// configuration), otherwise the generic sans-serif family; regular style, size
// in points of the target surface.
QFont MakeFont(const QString& family, double points);

// A font sized like the list controls ask for it: the line (cell) height in
// pixels and the average character width in pixels, 0 for the natural width.
QFont MakePixelFont(const QString& family, int heightPx, int widthPx, bool bold);

enum class TextAlign { Near, Centre, Far };

// Draws text in a layout rectangle with a solid colour. Lines break at word
// boundaries to fit a width above 0; glyphs outside the rectangle are cut off.
// A width or height of 0 sets no limit in that direction.
void DrawTextInRect(QPainter& painter, const QString& text, const QFont& font, const QRectF& rect,
                    TextAlign horizontal, TextAlign vertical, QColor colour);

// The text with its line breaks and other control characters shown as '?', so
// a name from the disk or the network cannot add lines of its own.
QString OneLineText(QString text);

// Draws text as one line of the rectangle's width (OneLineText); a text too
// long for the width is cut in the middle with "…", so a file name keeps its
// start and its extension.
void DrawOneLine(QPainter& painter, const QString& text, const QFont& font, const QRectF& rect,
                 TextAlign horizontal, TextAlign vertical, QColor colour);

// Appends a rounded rectangle as a new figure: four quarter arcs of 2rx x 2ry
// boxes joined by the four edges, clockwise from the top-left corner, left open.
void AddRoundRect(QPainterPath& path, int x, int y, int width, int height, int rx, int ry);

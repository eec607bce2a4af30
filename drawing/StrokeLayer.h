#pragma once
// The marks drawn on a picture in drawing mode: a transparent layer of the
// picture's size and the ordered list of strokes that made it, so that the
// layer can be rebuilt at any time (undo does). Pen and eraser strokes are
// point lists stamped with small brush masks; text strokes are laid out in a
// rectangle. The layer is premultiplied (it is painted over the picture on
// every repaint); pixels are replaced, not blended, so the translucent marker
// keeps its alpha and the eraser makes pixels transparent again.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

// One brush: the first `height` rows and `width` columns are used; a non-zero
// byte marks a pixel of the brush.
struct BrushMask {
    int width;
    int height;
    std::array<std::array<std::uint8_t, 16>, 16> rows;
};

// The pen's mask of a shape 0 to 2 (fine round, broad round marker, diagonal
// nib) and size 0 to 3; null outside those ranges.
const BrushMask* PenMask(int shape, int size);
// The eraser's mask of a size 0 to 3; null outside that range.
const BrushMask* EraserMask(int size);

enum StrokeType : int { StrokePen = 1, StrokeEraser = 2, StrokeText = 4 };

inline constexpr std::uint32_t kMarkerAlpha = 0x50;

struct Stroke {
    int type = StrokePen;
    int shape = 0;
    int size = 1;
    std::uint32_t colour = 0xFF000000;  // 0xAARRGGBB, not premultiplied
    std::vector<QPoint> points;         // picture coordinates (pen, eraser)
    QString text;                       // text strokes
    QRect textRect;                     // picture coordinates (text strokes)
};

// The stamps of the segment from the new point p back towards the previous
// point q: |q - p| steps along the longer axis, the shorter one following by
// truncated division; q itself is left out (the previous segment stamped it).
template <typename Stamp>
void ForEachSegmentStamp(QPoint p, QPoint q, Stamp&& stamp) {
    const int dx = q.x() - p.x();
    const int dy = q.y() - p.y();
    if (std::abs(dy) < std::abs(dx)) {
        const int n = std::abs(dx);
        const int step = dx / n;
        for (int k = 0; k < n; ++k) {
            stamp(QPoint(p.x() + k * step, p.y() + (k * dy) / n));
        }
    } else if (dy != 0) {
        const int n = std::abs(dy);
        const int step = dy / n;
        for (int k = 0; k < n; ++k) {
            stamp(QPoint(p.x() + (k * dx) / n, p.y() + k * step));
        }
    }
}

// Sets the layer pixels under the mask placed at point (its pixel
// (w/2 - 1, h/2 - 1) on the point) to `premultiplied`; returns the rectangle
// touched, clipped to the layer.
QRect StampMask(QImage& layer, QPoint point, std::uint32_t premultiplied, const BrushMask& mask);

class StrokeLayer {
  public:
    // A fresh transparent layer of `size` with no strokes; false (and no
    // layer) when its memory cannot be had.
    bool Reset(QSize size);
    // Releases every stroke, the one in progress too, and the layer.
    void Release();

    const QImage& Image() const { return layer_; }
    bool HasLayer() const { return !layer_.isNull(); }
    const std::vector<Stroke>& Strokes() const { return strokes_; }
    bool InProgress() const { return inProgress_; }
    // Bumped by every change of the layer's pixels; equal counts mean equal layers.
    std::uint64_t Changes() const { return changes_; }

    // Commits any stroke in progress, then starts a pen or eraser stroke at
    // its one point and stamps it. Returns the layer rectangle changed, empty
    // when nothing was drawn (no layer, bad masks, no memory: the stroke is dropped).
    QRect Begin(Stroke stroke);
    // Adds a point to the stroke in progress and draws the segment to it;
    // empty when there is none or its memory cannot be had.
    QRect Extend(QPoint point);
    // Puts the stroke in progress at the end of the list.
    void Commit();
    // Commits any stroke in progress, then draws and commits a text stroke.
    QRect AddText(Stroke stroke);
    // Takes back the stroke in progress, else the newest stroke, and rebuilds
    // the layer; false when there was nothing to take back.
    bool Undo();
    // Clears the layer and draws every committed stroke again in order.
    void RedrawAll();

  private:
    void Draw(const Stroke& stroke);

    QImage layer_;  // Format_ARGB32_Premultiplied, the picture's size
    std::vector<Stroke> strokes_;
    Stroke current_;
    bool inProgress_ = false;
    std::uint64_t changes_ = 0;
};

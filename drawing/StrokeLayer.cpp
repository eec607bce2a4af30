/*
 * Builds the fixed brush masks once and keeps a premultiplied layer in step with an ordered list
 * of strokes. Begin starts a pen or eraser stroke and stamps its first point, each Extend appends
 * a point and stamps the segment back to the one before, and Commit moves the finished stroke into
 * the list; Begin and AddText commit any open stroke first. Begin, Extend and AddText return the
 * rectangle they changed, and each change of pixels bumps the change count. Undo and a failed
 * commit rebuild the whole layer from the list through RedrawAll, which redraws each stroke with
 * the same segment code as live drawing.
 */
#include "drawing/StrokeLayer.h"

#include <QPainter>
#include <algorithm>
#include <initializer_list>
#include <new>

#include "ui/DrawingHelpers.h"

namespace {

// Every text stroke is laid out at this one point size; only its rectangle, text and colour vary.
constexpr int kTextPoints = 10;

// A mask from rows of '#' (a brush pixel) and '.' (none), top to bottom.
BrushMask MakeMask(std::initializer_list<const char*> rows) {
    BrushMask mask{0, 0, {}};
    for (const char* row : rows) {
        int i = 0;
        for (; row[i] != '\0'; ++i) {
            mask.rows[static_cast<std::size_t>(mask.height)][static_cast<std::size_t>(i)] =
                row[i] == '#' ? 1 : 0;
        }
        // Rows left unwritten stay zero from the value-initialised array, and width is the longest
        // row: {".#.", "###", ".#."} gives a 3 by 3 mask with five brush pixels.
        mask.width = std::max(mask.width, i);
        ++mask.height;
    }
    return mask;
}

// Eraser masks by size, and pen masks by shape then size, as EraserMask and PenMask index them;
// the largest is 12 by 12, inside the 16 by 16 rows.
struct MaskSet {
    std::array<BrushMask, 4> eraser;
    std::array<std::array<BrushMask, 4>, 3> pen;
};

const MaskSet& Masks() {
    // Built on the first call only; a function-local static is initialised once, and the pointers
    // handed out stay valid for the rest of the program.
    static const MaskSet masks = [] {
        const char* full8 = "########";
        const char* full12 = "############";
        MaskSet m;
        m.eraser = {
            MakeMask({"##", "##"}),
            MakeMask({"####", "####", "####", "####"}),
            MakeMask({".######.", full8, full8, full8, full8, full8, full8, ".######."}),
            MakeMask({".##########.", full12, full12, full12, full12, full12, full12, full12,
                      full12, full12, full12, ".##########."}),
        };
        m.pen[0] = {
            MakeMask({"#"}),
            MakeMask({"##", "##"}),
            MakeMask({".#.", "###", ".#."}),
            MakeMask({".##.", "####", "####", ".##."}),
        };
        m.pen[1] = {
            MakeMask({"##", "##"}),
            MakeMask({".##.", "####", "####", ".##."}),
            MakeMask({"..####..", ".######.", full8, full8, full8, full8, ".######.", "..####.."}),
            MakeMask({"....####....", "..#######...", ".#########..", ".##########.", full12,
                      full12, full12, full12, ".##########.", "..########..", "...######...",
                      "....####...."}),
        };
        m.pen[2] = {
            MakeMask({"#.", ".#"}),
            MakeMask({"#..", ".#.", "..#"}),
            MakeMask({"#...", ".#..", "..#.", "...#"}),
            MakeMask({"#....", ".#...", "..#..", "...#.", "....#"}),
        };
        return m;
    }();
    return masks;
}

// Eraser strokes use only the size; every other type takes the pen mask of its shape and size,
// which is null when either is out of range.
const BrushMask* MaskOf(const Stroke& stroke) {
    return stroke.type == StrokeEraser ? EraserMask(stroke.size)
                                       : PenMask(stroke.shape, stroke.size);
}

// The layer holds premultiplied pixels, so colours are converted before they are written:
// 0x50FF0000 becomes 0x50500000.
std::uint32_t Premultiplied(std::uint32_t argb) {
    return qPremultiply(argb);
}

// Draws the segment that ends at point `index` of the stroke: the first point
// is stamped alone, later ones run back towards the point before.
QRect DrawSegment(QImage& layer, const Stroke& stroke, const BrushMask& mask, std::size_t index) {
    const std::uint32_t colour = Premultiplied(stroke.colour);
    const QPoint p = stroke.points[index];
    if (index == 0) {
        return StampMask(layer, p, colour, mask);
    }
    QRect dirty;
    // Runs from p back towards the previous point without stamping that point: p = (10,5) after
    // (6,7) stamps (10,5), (9,5), (8,6) and (7,6). A repeated point stamps nothing and gives an
    // empty rectangle.
    ForEachSegmentStamp(p, stroke.points[index - 1],
                        [&](QPoint at) { dirty |= StampMask(layer, at, colour, mask); });
    return dirty;
}

}  // namespace

const BrushMask* PenMask(int shape, int size) {
    if (shape < 0 || shape > 2 || size < 0 || size > 3) {
        return nullptr;
    }
    return &Masks().pen[static_cast<std::size_t>(shape)][static_cast<std::size_t>(size)];
}

const BrushMask* EraserMask(int size) {
    if (size < 0 || size > 3) {
        return nullptr;
    }
    return &Masks().eraser[static_cast<std::size_t>(size)];
}

QRect StampMask(QImage& layer, QPoint point, std::uint32_t premultiplied, const BrushMask& mask) {
    // Puts mask pixel (w/2 - 1, h/2 - 1) on the point: a 4-wide mask at x starts at x - 1 and
    // covers x - 1 to x + 2.
    const int x0 = point.x() - mask.width / 2 + 1;
    const int y0 = point.y() - mask.height / 2 + 1;
    // Clipping first keeps every scanline and mask index in range; a mask wholly off the layer
    // gives an empty rectangle and no writes.
    const QRect touched =
        QRect(x0, y0, mask.width, mask.height) & QRect(0, 0, layer.width(), layer.height());
    for (int y = touched.top(); y <= touched.bottom(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(layer.scanLine(y));
        const auto& row = mask.rows[static_cast<std::size_t>(y - y0)];
        for (int x = touched.left(); x <= touched.right(); ++x) {
            if (row[static_cast<std::size_t>(x - x0)] != 0) {
                // Replaced, not blended, so overlapping stamps of a translucent colour keep the
                // same alpha.
                line[x] = premultiplied;
            }
        }
    }
    return touched;
}

bool StrokeLayer::Reset(QSize size) {
    // The old layer and strokes are dropped before the new image is allocated; on failure the
    // layer stays null with no strokes.
    Release();
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {
        return false;
    }
    layer.fill(0);
    layer_ = std::move(layer);
    ++changes_;
    return true;
}

void StrokeLayer::Release() {
    strokes_.clear();
    strokes_.shrink_to_fit();
    current_ = Stroke();
    inProgress_ = false;
    layer_ = QImage();
}

QRect StrokeLayer::Begin(Stroke stroke) {
    // The previous stroke goes into the list before this one starts, so the list stays in drawing
    // order.
    Commit();
    const BrushMask* mask = MaskOf(stroke);
    // Only a one-point stroke with a valid mask starts; Extend relies on that when it dereferences
    // MaskOf without a check.
    if (layer_.isNull() || mask == nullptr || stroke.points.size() != 1) {
        return {};
    }
    try {
        // Room for 256 points up front, so most Extend calls append without reallocating.
        stroke.points.reserve(256);
    } catch (const std::bad_alloc&) {
        return {};
    }
    current_ = std::move(stroke);
    inProgress_ = true;
    ++changes_;
    return DrawSegment(layer_, current_, *mask, 0);
}

QRect StrokeLayer::Extend(QPoint point) {
    if (!inProgress_ || layer_.isNull()) {
        return {};
    }
    try {
        current_.points.push_back(point);
    } catch (const std::bad_alloc&) {
        return {};  // the point is dropped; the stroke keeps what it has
    }
    ++changes_;
    return DrawSegment(layer_, current_, *MaskOf(current_), current_.points.size() - 1);
}

void StrokeLayer::Commit() {
    if (!inProgress_) {
        return;
    }
    inProgress_ = false;
    try {
        // A failed push_back leaves the list as it was, but the stroke's marks are already on the
        // layer; RedrawAll rebuilds it from the list alone.
        strokes_.push_back(std::move(current_));
    } catch (const std::bad_alloc&) {
        // The stroke cannot be kept: take its marks off the layer too.
        RedrawAll();
    }
    current_ = Stroke();
}

QRect StrokeLayer::AddText(Stroke stroke) {
    Commit();
    if (layer_.isNull() || stroke.text.isEmpty()) {
        return {};
    }
    try {
        strokes_.push_back(std::move(stroke));
    } catch (const std::bad_alloc&) {
        return {};
    }
    ++changes_;
    // Drawn on top of the current layer instead of a full redraw, since it is the newest stroke.
    Draw(strokes_.back());
    return strokes_.back().textRect & layer_.rect();
}

bool StrokeLayer::Undo() {
    if (inProgress_) {
        // Dropping the open stroke is enough; its marks come off when the layer is rebuilt below.
        current_ = Stroke();
        inProgress_ = false;
    } else if (!strokes_.empty()) {
        strokes_.pop_back();
    } else {
        return false;
    }
    // Stamped pixels cannot be taken back one by one, so the layer is rebuilt from what remains in
    // the list.
    RedrawAll();
    return true;
}

void StrokeLayer::RedrawAll() {
    if (layer_.isNull()) {
        return;
    }
    // Zero is fully transparent in the premultiplied format.
    layer_.fill(0);
    for (const Stroke& stroke : strokes_) {
        Draw(stroke);
    }
    ++changes_;
}

void StrokeLayer::Draw(const Stroke& stroke) {
    if (stroke.type == StrokeText) {
        // Text goes through a painter with the fixed font, the stroke's rectangle and its
        // unpremultiplied colour.
        QPainter painter(&layer_);
        DrawTextInRect(painter, stroke.text, MakeFont(kFontFamily, kTextPoints),
                       QRectF(stroke.textRect), TextAlign::Near, TextAlign::Near,
                       ColorFromArgb(stroke.colour));
        return;
    }
    const BrushMask* mask = MaskOf(stroke);
    if (mask == nullptr) {
        return;
    }
    // Each index draws its own segment, as Begin and Extend did, so a rebuilt stroke gets the same
    // pixels.
    for (std::size_t i = 0; i < stroke.points.size(); ++i) {
        DrawSegment(layer_, stroke, *mask, i);
    }
}

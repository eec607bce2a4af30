/*
 * Checks the shared drawing helpers by using them on offscreen images and reading back pixels or
 * path elements. It covers picture paths and loading, font construction, the rounded-rectangle
 * outline, text placed in a rectangle or on one line, colour conversion and clock text. The
 * rounded-rectangle tests split the QPainterPath into line and arc segments and compare their end
 * points and midpoints with the expected geometry. The text tests draw black text on a white 300 x
 * 200 surface and measure where ink lands, using InkRows from this file and InkColumns and IsInk
 * from the rendering helpers. Tests that touch files first create a temporary program folder.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <vector>

#include "tests/common/TempProgramFolder.h"
#include "tests/ui/Rendering.h"
#include "ui/DrawingHelpers.h"
#include "ui/RecordingSign.h"

TEST(InterfacePicture, PathIsProgramFolderSrcAndTheNameAsGiven) {
    // While this folder object lives, InterfacePicturePath resolves against it, so the expected
    // path is built from the same folder.
    TempProgramFolder folder;
    EXPECT_EQ(InterfacePicturePath(QStringLiteral("PB_UP_N.png")),
              QString::fromStdString((folder / "src/PB_UP_N.png").string()));
}

TEST(InterfacePicture, MissingOrBrokenFileGivesAnEmptyPictureThatDrawsNothing) {
    TempProgramFolder folder;
    // The file has a picture name but content the loader cannot read, so it must fail the same way
    // as a file that does not exist.
    folder.Write("broken.png", std::string("\x89PNG\r\n\x1a\nnot really a picture", 28));
    for (const char* name : {"missing.png", "broken.png"}) {
        const QImage picture = LoadPicture(QString::fromStdString((folder / name).string()));
        EXPECT_EQ(picture.width(), 0) << name;
        EXPECT_EQ(picture.height(), 0) << name;

        // Drawing the empty picture over a filled surface must leave every pixel unchanged, which
        // the comparison with the copy taken before painting checks.
        QImage surface(20, 20, QImage::Format_ARGB32);
        surface.fill(0xFF123456);
        const QImage before = surface;
        QPainter painter(&surface);
        painter.drawImage(QRect(0, 0, 20, 20), picture);
        painter.end();
        EXPECT_EQ(surface, before) << name;
    }
}

TEST(InterfacePicture, ReadablePictureKeepsItsSizeAndPixels) {
    TempProgramFolder folder;
    // A 7 x 3 picture is non-square, so swapped width and height would show in the size check.
    QImage source(7, 3, QImage::Format_ARGB32);
    source.fill(0xFF00FF00);
    const QString path = QString::fromStdString((folder / "green.png").string());
    ASSERT_TRUE(source.save(path));
    const QImage picture = LoadPicture(path);
    EXPECT_EQ(picture.size(), QSize(7, 3));
    EXPECT_EQ(picture.pixel(3, 1), 0xFF00FF00u);
}

TEST(FontRule, KnownFamilyIsUsedAndUnknownFallsBackToSansSerif) {
    const QFont arial = MakeFont(kFontFamily, 16);
    // QFontInfo reports the family the font system actually resolved, which for kFontFamily is
    // expected to be Liberation Sans on the test machine.
    EXPECT_EQ(QFontInfo(arial).family(), QStringLiteral("Liberation Sans"));
    EXPECT_DOUBLE_EQ(arial.pointSizeF(), 16);
    EXPECT_EQ(arial.weight(), QFont::Normal);
    EXPECT_FALSE(arial.italic());

    const QFont unknown = MakeFont(QStringLiteral("No Such Family 123"), 10);
    // An unknown family must resolve to whatever the system gives for generic sans-serif, compared
    // by resolved name rather than a fixed one.
    EXPECT_EQ(QFontInfo(unknown).family(), QFontInfo(QFont(QStringLiteral("sans-serif"))).family());
}

TEST(FontRule, PixelFontHeightIsTheWholeLine) {
    for (const int height : {10, 15, 24, 36}) {
        const QFont font = MakePixelFont(kFontFamily, height, 0, false);
        // Pixel fonts are requested by whole line height, so QFontMetrics::height, which spans
        // ascent and descent, must come within one pixel of the request.
        EXPECT_NEAR(QFontMetrics(font).height(), height, 1) << height;
    }
}

namespace {

// One drawn piece of a path: a straight line, or an arc drawn as a single cubic curve.
struct Segment {
    bool arc;
    QPointF from;
    QPointF to;
    QPointF middle;  // the point halfway along an arc
};

// Splits a path into its lines and arcs (an arc is one cubic curve here).
std::vector<Segment> Segments(const QPainterPath& path) {
    std::vector<Segment> out;
    QPointF current;
    // In QPainterPath a curve element is followed by two data elements holding the second control
    // point and the end point, so those are read at i + 1 and i + 2 and then skipped with i += 2.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            current = e;
        } else if (e.isLineTo()) {
            out.push_back({false, current, e, {}});
            current = e;
        } else if (e.isCurveTo()) {
            const QPointF c1 = e;
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            // The cubic's point at t = 1/2 is (P0 + 3 C1 + 3 C2 + P3) / 8; for a quarter arc of
            // radius 10 it should land on the circle at 45 degrees.
            const QPointF middle = (current + 3 * c1 + 3 * c2 + end) / 8;
            out.push_back({true, current, end, middle});
            current = end;
            i += 2;
        }
    }
    return out;
}

bool Near(QPointF a, QPointF b) {
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01;
}

}  // namespace

TEST(RoundRect, FollowsTheEightStepsClockwiseOnScreen) {
    QPainterPath path;
    AddRoundRect(path, 0, 0, 100, 60, 10, 10);
    const std::vector<Segment> segments = Segments(path);

    // Each corner arc runs a quarter clockwise inside its 20 x 20 box; its middle
    // lies on the circle at 45 degrees towards the corner.
    const double d = 10 - 10 / std::sqrt(2.0);
    // Expected arcs go clockwise on screen with y pointing down: top-left from (0, 10) to (10, 0),
    // then top-right, bottom-right and bottom-left; d = 10 - 10 / sqrt(2), about 2.93, is each
    // midpoint's inset from both sides of its corner.
    const struct {
        QPointF from, to, middle;
    } arcs[4] = {{{0, 10}, {10, 0}, {d, d}},
                 {{90, 0}, {100, 10}, {100 - d, d}},
                 {{100, 50}, {90, 60}, {100 - d, 60 - d}},
                 {{10, 60}, {0, 50}, {d, 60 - d}}};
    // Straight edges in drawing order: top, right, bottom, then the left edge, which is checked
    // separately against found[8].
    const std::pair<QPointF, QPointF> edges[4] = {
        {{10, 0}, {90, 0}}, {{100, 10}, {100, 50}}, {{90, 60}, {10, 60}}, {{0, 10}, {0, 50}}};

    std::vector<Segment> found;
    for (const Segment& s : segments) {
        // Lines whose ends coincide have no length and are dropped, so only arcs and real edges
        // are counted.
        if (s.arc || !Near(s.from, s.to)) {
            found.push_back(s);
        }
    }
    // Arc, edge, arc, edge, arc, edge, arc, then the left edge (after the line
    // that joins the figure's start, which runs the other way).
    ASSERT_EQ(found.size(), 9u);
    for (int corner = 0; corner < 4; ++corner) {
        const Segment& arc = found[2 * corner];
        ASSERT_TRUE(arc.arc) << corner;
        EXPECT_TRUE(Near(arc.from, arcs[corner].from)) << corner;
        EXPECT_TRUE(Near(arc.to, arcs[corner].to)) << corner;
        // The cubic only approximates a circle, so midpoints get 0.05 of slack while end points
        // must match within 0.01.
        EXPECT_NEAR(arc.middle.x(), arcs[corner].middle.x(), 0.05) << corner;
        EXPECT_NEAR(arc.middle.y(), arcs[corner].middle.y(), 0.05) << corner;
    }
    for (int edge = 0; edge < 3; ++edge) {
        const Segment& line = found[2 * edge + 1];
        EXPECT_FALSE(line.arc);
        EXPECT_TRUE(Near(line.from, edges[edge].first)) << edge;
        EXPECT_TRUE(Near(line.to, edges[edge].second)) << edge;
    }
    EXPECT_TRUE(Near(found[8].from, edges[3].first));
    EXPECT_TRUE(Near(found[8].to, edges[3].second));
    // The outline touches all four sides, so its bounds equal the full 100 x 60 rectangle.
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100, 60));
}

TEST(RoundRect, FilledPlateLeavesTheCornersOpen) {
    QImage surface(100, 60, QImage::Format_ARGB32);
    surface.fill(Qt::black);
    QPainter painter(&surface);
    QPainterPath path;
    AddRoundRect(path, 0, 0, 100, 60, 10, 10);
    painter.fillPath(path, Qt::white);
    painter.end();
    // Corner pixels lie outside the quarter arcs and stay black; the centre and a pixel one in
    // from the left edge halfway down are filled.
    EXPECT_EQ(surface.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(surface.pixel(99, 59), 0xFF000000u);
    EXPECT_EQ(surface.pixel(50, 30), 0xFFFFFFFFu);
    EXPECT_EQ(surface.pixel(1, 30), 0xFFFFFFFFu);
}

namespace {
// Draws black 16-point text with DrawTextInRect on a white 300 x 200 surface, so ink is the only
// dark content.
QImage DrawText(const QString& text, const QRectF& rect, TextAlign h, TextAlign v) {
    QImage surface(300, 200, QImage::Format_ARGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    DrawTextInRect(painter, text, MakeFont(kFontFamily, 16), rect, h, v, ColorFromArgb(0xFF000000));
    painter.end();
    return surface;
}

// Returns the first and last rows holding ink; an image without ink gives (height, -1).
std::pair<int, int> InkRows(const QImage& image) {
    int first = image.height();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsInk(image.pixel(x, y))) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
        }
    }
    return {first, last};
}
}  // namespace

TEST(TextInRect, CentredBothWaysSitsInTheMiddle) {
    const QImage image = DrawText(QStringLiteral("Save"), QRectF(50, 20, 200, 160),
                                  TextAlign::Centre, TextAlign::Centre);
    const auto [top, bottom] = InkRows(image);
    const auto [left, right] = InkColumns(image, image.rect());
    // The rectangle (50, 20, 200, 160) is centred at (150, 100); the vertical middle of the ink
    // gets 4 pixels of slack for ascenders and descenders, the horizontal 3.
    EXPECT_NEAR((top + bottom) / 2.0, 100, 4);
    EXPECT_NEAR((left + right) / 2.0, 150, 3);
}

TEST(TextInRect, LongWordIsCutAtTheRightEdgeAndLinesWrapAtWords) {
    const QImage cut = DrawText(QStringLiteral("WWWWWWWWWWWWWWWW"), QRectF(10, 10, 60, 100),
                                TextAlign::Near, TextAlign::Near);
    // The rectangle spans x = 10 to 70, far narrower than sixteen W's, so the ink must stop by
    // column 69 yet reach at least 64, showing the word was cut rather than wrapped or dropped.
    const auto [left, right] = InkColumns(cut, cut.rect());
    EXPECT_LE(left, 13);
    EXPECT_LE(right, 69);  // cut at the edge (x = 70 is outside)
    EXPECT_GE(right, 64);

    const QImage wrapped = DrawText(QStringLiteral("one two three four"), QRectF(10, 10, 80, 180),
                                    TextAlign::Near, TextAlign::Near);
    const auto [top, bottom] = InkRows(wrapped);
    // Four 16-point lines stacked make the ink taller than three 16-pixel line heights.
    EXPECT_GT(bottom - top, 3 * 16);  // four lines
}

TEST(TextInRect, ZeroWidthAndHeightSetNoLimit) {
    const QImage image = DrawText(QStringLiteral("Patient ID: someone with a long name"),
                                  QRectF(10, 10, 0, 0), TextAlign::Near, TextAlign::Near);
    const auto [left, right] = InkColumns(image, image.rect());
    const auto [top, bottom] = InkRows(image);
    // With neither limit the text starts at the rectangle's top-left, runs past x = 200 and stays
    // within one line shorter than 30 pixels.
    EXPECT_LE(left, 13);
    EXPECT_GT(right, 200);  // one line, not broken and not cut
    EXPECT_GE(top, 10);
    EXPECT_LT(bottom - top, 30);
}

// Names with line breaks and names longer than the width stay on their one
// line, cut in the middle; a line break shows as '?'.
TEST(OneLine, LineBreaksAndLongNamesStayOnOneLine) {
    const auto draw = [](const QString& text) {
        QImage surface(300, 200, QImage::Format_ARGB32);
        surface.fill(Qt::white);
        QPainter painter(&surface);
        DrawOneLine(painter, text, MakeFont(kFontFamily, 16), QRectF(10, 10, 150, 180),
                    TextAlign::Near, TextAlign::Near, ColorFromArgb(0xFF000000));
        return surface;
    };
    for (const QString& text :
         {QStringLiteral("first\nsecond\r\nthird.jpg"), QStringLiteral("a\u2028b.jpg"),
          QStringLiteral("VX20240101120000 with a name far too long for its label.jpg")}) {
        SCOPED_TRACE(text.toStdString());
        const QImage image = draw(text);
        const auto [top, bottom] = InkRows(image);
        const auto [left, right] = InkColumns(image, image.rect());
        // Each name must stay within one line's height and end by x = 160, the right edge of the
        // 150-wide rectangle that starts at x = 10.
        EXPECT_LT(bottom - top, 30);
        EXPECT_LE(right, 160);
    }
    // Whole-image equality shows that a line break is drawn exactly as '?'.
    EXPECT_EQ(draw(QStringLiteral("a\nb")), draw(QStringLiteral("a?b")));
}

TEST(Colours, BothOrdersGiveTheSameColour) {
    // ColorFromBgr takes the low byte as red: 0x00A0B4A0 gives red 0xA0 = 160, green 0xB4 = 180
    // and blue 0xA0 = 160; ColorFromArgb keeps alpha, as 0x80 shows.
    EXPECT_EQ(ColorFromArgb(0xFF8FC31F), QColor(0x8F, 0xC3, 0x1F));
    EXPECT_EQ(ColorFromBgr(0x00A0B4A0), QColor(160, 180, 160));
    EXPECT_EQ(ColorFromBgr(0x00EBC7AB), QColor(171, 199, 235));
    EXPECT_EQ(ColorFromArgb(0x80FFFFFF).alpha(), 0x80);
}

// Recordings and playback count in m:ss, and in h:mm:ss from an hour on.
TEST(ClockText, MinutesAndSecondsThenHours) {
    // 102 seconds give 1:42; 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown 1:02:05 with
    // minutes padded once hours appear; a negative count shows 0:00.
    const std::pair<int, const char*> cases[] = {
        {0, "0:00"},     {5, "0:05"},       {102, "1:42"},     {600, "10:00"},
        {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {-3, "0:00"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(ClockText(seconds), QString::fromLatin1(text)) << seconds;
    }
}

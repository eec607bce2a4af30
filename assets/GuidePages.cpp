/*
 * Paints each quick-guide page as a 1520 x 880 picture. At the top is a slate title band with the
 * mark, the guide word with "n / 5" and the page title in the chosen language. Below it is a 1400
 * x 680 sketch of one program page inside a rounded frame. Page picks the sketch function by
 * index, and each sketch draws on the shared painter through Sketch, which places button pictures
 * by file name from the caller's map. The language and page are used directly as array indexes, so
 * they must lie in 0 to 7 and 0 to 4.
 */
#include "GuidePages.h"

#include <QPainter>
#include <QPainterPath>

#include "PictureKit.h"
#include "Scenes.h"

namespace guide {
namespace {

constexpr QSize kPageSize(1520, 880);
// Width of the black button strip down the right edge of the live, playback and drawing sketches.
constexpr int kStripWidth = 240;

// "Quick guide" and the five page titles in the eight interface languages.
const char* const kGuideWord[kLanguages] = {"Quick Guide",         "快速指南",     "快速指南",
                                            "Guida rapida",        "Guía rápida",  "Guide rapide",
                                            "Краткое руководство", "Kurzanleitung"};
// Rows follow the language index; columns follow the page order of Page's switch and of
// PageFileName.
const char* const kTitles[kLanguages][kPages] = {
    {"Live view", "Playback", "Drawing", "Patients", "Settings"},
    {"实时预览", "回放", "绘图", "患者", "设置"},
    {"即時預覽", "回放", "繪圖", "患者", "設定"},
    {"Visione dal vivo", "Riproduzione", "Disegno", "Pazienti", "Impostazioni"},
    {"Vista en vivo", "Reproducción", "Dibujo", "Pacientes", "Ajustes"},
    {"Vue en direct", "Lecture", "Dessin", "Patients", "Réglages"},
    {"Живое изображение", "Воспроизведение", "Рисование", "Пациенты", "Настройки"},
    {"Live-Ansicht", "Wiedergabe", "Zeichnen", "Patienten", "Einstellungen"},
};

// Holds references only, so it must not outlive the painter or the picture map it was given.
class Sketch {
  public:
    Sketch(QPainter& painter, const std::map<QString, QImage>& pictures)
        : painter_(painter), pictures_(pictures) {}

    // A name missing from the map is skipped silently, leaving a gap instead of failing the page.
    // A found picture is scaled to fill the box.
    void Put(const QString& name, const QRectF& box) {
        const auto found = pictures_.find(name);
        if (found != pictures_.end()) {
            painter_.drawImage(box, found->second);
        }
    }

    // A caption tile of the control panel: grey plate with its icon.
    void Plate(const QString& icon, const QRectF& box) {
        QPainterPath plate;
        plate.addRoundedRect(box, 10, 10);
        painter_.fillPath(plate, QColor(0xBC, 0xBC, 0xBC));
        // The icon takes 60 % of the plate's shorter side, centred. A 220 x 82 plate gets a
        // 49.2-pixel square.
        const double side = std::min(box.height(), box.width()) * 0.6;
        Put(icon, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side));
    }

    QPainter& painter_;
    const std::map<QString, QImage>& pictures_;
};

void LiveView(Sketch& sketch, const QRectF& screen) {
    // With the screen at x 60 to 1460, the strip covers 1220 to 1460 and the view fills the 1160
    // pixels to its left.
    const QRectF strip(screen.right() - kStripWidth, screen.top(), kStripWidth, screen.height());
    scenes::PaintScopeView(sketch.painter_, QRectF(screen.topLeft(), strip.bottomLeft()), true);
    sketch.painter_.fillRect(strip, Qt::black);
    // A full plate is 220 wide; two halves of 100 with a 20-pixel gap fill the same width.
    const double full = kStripWidth - 20;
    const double half = full / 2 - 10;
    const double rowHeight = 82;
    const double gap = 18;
    const double top = strip.top() + 24;
    const double x = strip.left() + 10;
    sketch.Plate(QStringLiteral("CT_Home_Flag.png"), QRectF(x, top, full, rowHeight));
    const QString pairs[3][2] = {{"CT_ZOut_Flage.png", "CT_ZIn_Flage.png"},
                                 {"CT_LR_Flag.png", "CT_LA_Flag.png"},
                                 {"CT_Rec_Flag.png", "CT_Snap_Flag.png"}};
    for (int row = 0; row < 3; ++row) {
        // Rows step by 100 (82 plus 18). With top at 184, the pairs sit at 284, 384 and 484,
        // playback at 584 and the mode plate at 684, which ends at 766, inside the screen's bottom
        // at 840.
        const double y = top + (row + 1) * (rowHeight + gap);
        sketch.Plate(pairs[row][0], QRectF(x, y, half, rowHeight));
        sketch.Plate(pairs[row][1], QRectF(x + half + 20, y, half, rowHeight));
    }
    sketch.Plate(QStringLiteral("CT_Play_Flag.png"),
                 QRectF(x, top + 4 * (rowHeight + gap), full, rowHeight));
    sketch.Plate(QStringLiteral("mode_adult.png"),
                 QRectF(x, top + 5 * (rowHeight + gap), full, rowHeight));
}

void Playback(Sketch& sketch, const QRectF& screen) {
    const QRectF strip(screen.right() - kStripWidth, screen.top(), kStripWidth, screen.height());
    scenes::PaintScopeView(sketch.painter_, QRectF(screen.topLeft(), strip.bottomLeft()), false);
    sketch.painter_.fillRect(strip, Qt::black);
    const double cx = strip.center().x();
    sketch.Put(QStringLiteral("PB_UP_N.png"), QRectF(cx - 70, strip.top() + 16, 140, 56));
    for (int i = 0; i < 3; ++i) {
        // Three 166 x 94 thumbnails, 104 apart and centred on the strip, end 386 pixels below its
        // top.
        const QRectF thumb(cx - 83, strip.top() + 84 + i * 104, 166, 94);
        scenes::PaintScopeView(sketch.painter_, thumb, i != 1);
        // The middle thumbnail carries the video badge at its centre.
        if (i == 1) {
            sketch.Put(QStringLiteral("VIDEO_LOG_N.png"),
                       QRectF(thumb.center().x() - 24, thumb.center().y() - 24, 48, 48));
        }
        // The first thumbnail gets the accent frame.
        if (i == 0) {
            sketch.painter_.setPen(QPen(kit::kAccent, 4));
            sketch.painter_.setBrush(Qt::NoBrush);
            sketch.painter_.drawRect(thumb);
        }
    }
    const double bottom = strip.bottom();
    // These buttons are placed upward from the strip's bottom so they keep clear of the
    // thumbnails. With bottom at 840, down sits at 588, edit and delete at 664, and choose and
    // exit at 752.
    sketch.Put(QStringLiteral("PB_DN_N.png"), QRectF(cx - 70, bottom - 252, 140, 56));
    sketch.Put(QStringLiteral("PB_EDIT_N.png"), QRectF(strip.left() + 20, bottom - 176, 90, 72));
    sketch.Put(QStringLiteral("PB_DET_N.png"), QRectF(strip.left() + 130, bottom - 176, 90, 72));
    sketch.Put(QStringLiteral("PB_LS_N.png"), QRectF(strip.left() + 20, bottom - 88, 90, 72));
    sketch.Put(QStringLiteral("PB_RT_N.png"), QRectF(strip.left() + 130, bottom - 88, 90, 72));
}

void Drawing(Sketch& sketch, const QRectF& screen) {
    const QRectF strip(screen.right() - kStripWidth, screen.top(), kStripWidth, screen.height());
    const QRectF viewer(screen.topLeft(), strip.bottomLeft());
    scenes::PaintScopeView(sketch.painter_, viewer, false);
    QPainterPath mark;
    // A green curve over the view stands for a drawn mark; its points are offsets from the view's
    // centre.
    mark.moveTo(viewer.center() + QPointF(-60, -90));
    mark.cubicTo(viewer.center() + QPointF(40, -140), viewer.center() + QPointF(120, -40),
                 viewer.center() + QPointF(60, 20));
    sketch.painter_.setRenderHint(QPainter::Antialiasing);
    sketch.painter_.strokePath(mark,
                               QPen(QColor(0x0A, 0xFA, 0x04), 6, Qt::SolidLine, Qt::RoundCap));
    sketch.painter_.fillRect(strip, Qt::black);
    const double x = strip.left() + 10;
    sketch.Put(QStringLiteral("DR_PEN_N.png"), QRectF(x, strip.top() + 10, 220, 80));
    // The picker at 72 %, so that it clears the lower buttons on this shorter screen.
    sketch.Put(QStringLiteral("DRAW_BAR.png"), QRectF(x + 31, strip.top() + 100, 158, 245));
    const double bottom = strip.bottom();
    // Three rows of 100 x 80 pairs, 100 apart, counted up from the bottom. With bottom at 840 they
    // sit at 540, 640 and 740.
    sketch.Put(QStringLiteral("DR_OBS_N.png"), QRectF(x, bottom - 300, 100, 80));
    sketch.Put(QStringLiteral("DR_UD_N.png"), QRectF(x + 120, bottom - 300, 100, 80));
    sketch.Put(QStringLiteral("CT_ZOUT_N.png"), QRectF(x, bottom - 200, 100, 80));
    sketch.Put(QStringLiteral("CT_ZIN_N.png"), QRectF(x + 120, bottom - 200, 100, 80));
    sketch.Put(QStringLiteral("DR_SV_N.png"), QRectF(x, bottom - 100, 100, 80));
    sketch.Put(QStringLiteral("PB_RT_N.png"), QRectF(x + 120, bottom - 100, 100, 80));
}

void Patients(Sketch& sketch, const QRectF& screen) {
    QPainter& painter = sketch.painter_;
    painter.fillRect(screen, Qt::white);
    // An 800-wide list is centred on the screen, with 20 pixels above and below.
    const QRectF list(screen.center().x() - 400, screen.top() + 20, 800, screen.height() - 40);
    painter.fillRect(list, QColor(160, 180, 160));
    // The first 48 rows form a header shaded from grey 200 down to 106.
    for (int y = 0; y < 48; ++y) {
        const int level = std::max(0, 200 - 2 * y);
        painter.fillRect(QRectF(list.left(), list.top() + y, list.width(), 1),
                         QColor(level, level, level));
    }
    painter.setPen(QColor(0x7A, 0x8A, 0x7A));
    for (int row = 1; row <= 6; ++row) {
        const double y = list.top() + 48 + row * 64;
        painter.drawLine(QPointF(list.left(), y), QPointF(list.right(), y));
    }
    // The second entry row, from 112 to 176 below the list's top, is filled as the selected row.
    painter.fillRect(QRectF(list.left(), list.top() + 48 + 64, list.width(), 64),
                     QColor(0x30, 0x8C, 0xC6));
    for (int row = 0; row < 6; ++row) {
        const double y = list.top() + 48 + row * 64 + 24;
        // The text bars use alpha 150. The first is 260 wide; the rest are 160 + 30 * (row % 3),
        // so 190, 220, 160, 190, 220.
        painter.fillRect(QRectF(list.left() + 20, y, row == 0 ? 260 : 160 + 30 * (row % 3), 16),
                         QColor(0x15, 0x20, 0x2B, 150));
    }
    // Delete and return are stacked to the right of the list, aligned with its bottom.
    sketch.Put(QStringLiteral("USR_DET.png"),
               QRectF(list.right() + 40, list.bottom() - 180, 80, 80));
    sketch.Put(QStringLiteral("USR_RETURN.png"),
               QRectF(list.right() + 40, list.bottom() - 80, 80, 80));
}

void Settings(Sketch& sketch, const QRectF& screen) {
    QPainter& painter = sketch.painter_;
    painter.fillRect(screen, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    // Option counts per group; marked picks the green pills, and unlisted entries of the arrays
    // are false.
    const int options[5] = {1, 3, 2, 2, 2};
    const bool marked[5][3] = {
        {false}, {true, false, false}, {true, false}, {false, true}, {false, true}};
    const double cell = 240;
    const double rowHeight = 60;
    // Three cells plus 80 make 800; centring that in 1400 and shifting 50 left gives x0 = 60 + 300
    // - 50 = 310, so the pills start at 550.
    const double x0 = screen.left() + (screen.width() - 3 * cell - 80) / 2 - 50;
    const double y0 = screen.top() + 90;
    for (int g = 0; g < 5; ++g) {
        const double y = y0 + g * (rowHeight + 40);
        painter.fillRect(QRectF(x0 + 40, y + 22, cell - 80, 16), QColor(0x8F, 0xC3, 0x1F, 170));
        const int count = options[g];
        // Groups of two and three both span 480 pixels: 2 x 220 + 40, or 3 x 140 + 2 x 30. A
        // single option is 360 wide.
        const double width = count == 1 ? 1.5 * cell : count == 2 ? cell - 20 : (2 * cell - 60) / 3;
        const double gap = count == 2 ? 40 : 30;
        for (int k = 0; k < count; ++k) {
            const QRectF pill(x0 + cell + k * (width + gap), y, width, rowHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(marked[g][k] ? QColor(0x8F, 0xC3, 0x1F) : QColor(0xDB, 0xDB, 0xDB));
            painter.drawRoundedRect(pill, 8, 8);
        }
    }
    sketch.Put(QStringLiteral("USR_RETURN.png"),
               QRectF(screen.right() - 200, screen.bottom() - 200, 80, 80));
}

}  // namespace

QString PageFileName(int page) {
    static const char* const kNames[kPages] = {"video.jpg", "play.jpg", "draw.jpg", "user.jpg",
                                               "setting.jpg"};
    // The page is not range-checked, so only 0 to 4 are valid.
    return QString::fromLatin1(kNames[page]);
}

QImage Page(int language, int page, const std::map<QString, QImage>& pictures) {
    QImage image(kPageSize, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xF5, 0xF7));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Title band: the mark, "Quick guide" and the page's title in the language.
    painter.fillRect(QRect(0, 0, kPageSize.width(), 120), kit::kSlateBottom);
    painter.fillRect(QRect(0, 116, kPageSize.width(), 4), kit::kAccent);
    kit::PaintMark(painter, QPointF(70, 60), 30);
    painter.setPen(kit::kMuted);
    painter.setFont(kit::TextFont(28, false));
    // For page 0 in language 0 this reads "Quick Guide  1 / 5".
    painter.drawText(QRect(130, 14, 1200, 36), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(kGuideWord[language]) +
                         QStringLiteral("  %1 / %2").arg(page + 1).arg(kPages));
    painter.setPen(Qt::white);
    painter.setFont(kit::TextFont(46, true));
    painter.drawText(QRect(130, 50, 1300, 60), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(kTitles[language][page]));

    // The page itself, framed like a screen.
    const QRectF screen(60, 160, 1400, 680);
    Sketch sketch(painter, pictures);
    // Page 4, and any other value, falls to the settings sketch.
    switch (page) {
        case 0:
            LiveView(sketch, screen);
            break;
        case 1:
            Playback(sketch, screen);
            break;
        case 2:
            Drawing(sketch, screen);
            break;
        case 3:
            Patients(sketch, screen);
            break;
        default:
            Settings(sketch, screen);
            break;
    }
    painter.setPen(QPen(kit::kSlateEdge, 6));
    painter.setBrush(Qt::NoBrush);
    // The frame is drawn after the sketch so it covers the sketch's edges. It is pushed 3 pixels
    // outward to match half the 6-pixel pen.
    painter.drawRoundedRect(screen.adjusted(-3, -3, 3, 3), 8, 8);
    return image;
}

}  // namespace guide

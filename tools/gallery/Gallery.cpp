// Renders the interface toolkit into PNG sheets so that anyone can look at it
// without starting the program: each button kind in each look, the list control
// with its header, and every picture of the program folder's src/.
// Usage: gallery [output folder] [program folder]

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "store/MediaPaths.h"
#include "ui/DrawingHelpers.h"
#include "ui/MyBtn.h"
#include "ui/MyButton.h"
#include "ui/MyListCtrl.h"

namespace {

// Spacing around and between tiles, the height reserved for each label below its tile, and the
// grey that fills each sheet's background.
constexpr int kMargin = 16;
constexpr int kLabelHeight = 22;
const QColor kSheet(0x80, 0x80, 0x80);

// One captured picture and the caption drawn under it.
struct Tile {
    QString label;
    QImage image;
};

// Renders the widget into a pixmap; the buttons below are grabbed this way without ever being
// shown.
QImage Grab(QWidget& widget) {
    return widget.grab().toImage();
}

// Lays tiles out in rows no wider than `width`, each with its label below.
QImage Sheet(const QString& title, const std::vector<Tile>& tiles, int width) {
    // The first row starts 30 px lower to leave room for the title, which is drawn in the band
    // from y = 6 to 34.
    int x = kMargin;
    int y = kMargin + 30;
    int rowHeight = 0;
    std::vector<QPoint> places;
    int widest = 0;
    const QFont labelFont = MakeFont(kFontFamily, 8);
    const QFontMetrics labelMetrics(labelFont);
    // A tile is as wide as its picture or its label, so labels never overlap.
    const auto tileWidth = [&](const Tile& tile) {
        return std::max({tile.image.width(), 90, labelMetrics.horizontalAdvance(tile.label)});
    };
    for (const Tile& tile : tiles) {
        const int w = tileWidth(tile);
        // Wraps when the tile would cross the right margin, unless it is already first in its row,
        // so a tile wider than the sheet gets a row of its own rather than leaving an empty one.
        // With width 1400, a 220-wide tile at x = 1300 gives 1520 > 1384 and wraps.
        if (x + w > width - kMargin && x > kMargin) {
            x = kMargin;
            // The next row starts below the tallest picture of the row just ended, plus its label
            // and a margin.
            y += rowHeight + kLabelHeight + kMargin;
            rowHeight = 0;
        }
        places.emplace_back(x, y);
        x += w + kMargin;
        // Tracks the right edge, trailing margin included, which sets the sheet's width.
        widest = std::max(widest, x);
        rowHeight = std::max(rowHeight, tile.image.height());
    }
    // At least 400 wide so the title has room. With no tiles the sheet is still drawn: 400 x (46 +
    // 0 + 22 + 16) = 400 x 84.
    QImage sheet(std::max(widest, 400), y + rowHeight + kLabelHeight + kMargin,
                 QImage::Format_RGB32);
    sheet.fill(kSheet);
    QPainter painter(&sheet);
    painter.setFont(MakeFont(kFontFamily, 14));
    painter.setPen(Qt::white);
    painter.drawText(QRect(kMargin, 6, sheet.width(), 28), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(labelFont);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        painter.drawImage(places[i], tiles[i].image);
        // The label starts 2 px under its picture and may use the tile's width plus the gap after
        // it.
        painter.drawText(QRect(places[i].x(), places[i].y() + tiles[i].image.height() + 2,
                               tileWidth(tiles[i]) + kMargin, kLabelHeight),
                         Qt::AlignLeft | Qt::AlignTop, tiles[i].label);
    }
    return sheet;
}

std::vector<Tile> ButtonLooks() {
    std::vector<Tile> tiles;
    // Builds one CMyButton, sets its pictures only when a normal picture is named, applies the
    // look (normal, pressed or held) and grabs it as a tile.
    const auto pictureButton = [&](const QString& label, const QString& normal,
                                   const QString& pressed, QSize size, std::uint32_t back,
                                   const std::function<void(CMyButton&)>& look) {
        CMyButton button;
        if (!normal.isEmpty()) {
            button.SetImages(normal, pressed);
        }
        button.SetBackColor(back);
        button.resize(size);
        look(button);
        tiles.push_back({label, Grab(button)});
    };
    const auto normal = [](CMyButton&) {};
    const auto pressed = [](CMyButton& b) { b.setDown(true); };
    const auto held = [](CMyButton& b) { b.SetHeld(1); };
    const QString edit = QStringLiteral("PB_EDIT_N.png");
    const QString editF = QStringLiteral("PB_EDIT_F.png");
    pictureButton(QStringLiteral("CMyButton normal"), edit, editF, {90, 72}, 0xFF000000, normal);
    pictureButton(QStringLiteral("pressed"), edit, editF, {90, 72}, 0xFF000000, pressed);
    pictureButton(QStringLiteral("held"), edit, editF, {90, 72}, 0xFF000000, held);
    // An empty pressed name sets only the normal picture.
    pictureButton(QStringLiteral("on white"), QStringLiteral("USR_DET.png"), {}, {80, 80},
                  0xFFFFFFFF, normal);
    pictureButton(QStringLiteral("no picture"), {}, {}, {80, 60}, 0xFFFFFFFF, normal);
    pictureButton(QStringLiteral("no picture, pressed"), {}, {}, {80, 60}, 0xFFFFFFFF, pressed);
    pictureButton(QStringLiteral("no picture, held"), {}, {}, {80, 60}, 0xFFFFFFFF, held);
    pictureButton(QStringLiteral("DS held"), QStringLiteral("DS_1B2_N.png"),
                  QStringLiteral("DS_1B2_F.png"), {220, 150}, 0xFFFFFFFF, held);

    // Builds one CMyBtn with an optional icon, a caption and a size, optionally pressed, and grabs
    // it as a tile.
    const auto tile = [&](const QString& label, const QString& icon, const QString& caption,
                          QSize size, bool down) {
        CMyBtn button;
        if (!icon.isEmpty()) {
            button.SetIconPicture(icon);
        }
        button.SetCaption(caption);
        button.resize(size);
        button.setDown(down);
        tiles.push_back({label, Grab(button)});
    };
    // The control panel's sizes on a 1920 x 1080 screen: 220 x 100 and 100 x 100.
    tile(QStringLiteral("CMyBtn normal"), QStringLiteral("CT_Home_Flag.png"),
         QStringLiteral("Home"), {220, 100}, false);
    tile(QStringLiteral("pressed"), QStringLiteral("CT_Home_Flag.png"), QStringLiteral("Home"),
         {220, 100}, true);
    tile(QStringLiteral("half width"), QStringLiteral("CT_Rec_Flag.png"), QStringLiteral("Record"),
         {100, 100}, false);
    tile(QStringLiteral("half, pressed"), QStringLiteral("CT_Snap_Flag.png"),
         QStringLiteral("Snap"), {100, 100}, true);
    tile(QStringLiteral("no caption"), QStringLiteral("mode_child.png"), {}, {100, 100}, false);
    tile(QStringLiteral("no picture"), {}, QStringLiteral("AWB"), {100, 100}, false);
    // On a 1280 x 800 tablet: 140 x 70 and 60 x 70.
    tile(QStringLiteral("tablet"), QStringLiteral("CT_Play_Flag.png"), QStringLiteral("Playback"),
         {140, 70}, false);
    tile(QStringLiteral("tablet half"), QStringLiteral("CT_ZIn_Flage.png"), QStringLiteral("ZOOM+"),
         {60, 70}, false);
    return tiles;
}

// Each list is built in its own scope, shown, and given one round of event processing before the
// grab, so the grab sees the list after pending events have run; it is destroyed before the next
// list is built.
std::vector<Tile> Lists() {
    std::vector<Tile> tiles;
    {
        CMyListCtrl list;
        list.SetBkColor(0x00A0B4A0);
        list.SetRowHeight(64);
        list.SetHeaderHeight(2.0F);
        list.SetHeaderFontHW(24, 0);
        list.SetHeaderTextColor(0x00FFFFFF);
        list.SetHeaderBKColor(200, 200, 200, 2);
        list.SetFontHW(36, 0);
        list.AddColumn(0, QStringLiteral("Patient Name"), CMyListCtrl::ColumnAlign::Left, 480);
        list.AddColumn(1, QStringLiteral("State"), CMyListCtrl::ColumnAlign::Left, 150);
        // Row 0 is inserted first; the loop then appends at GetItemCount, so the names keep their
        // order after it. The names are decoded from UTF-8 so the non-ASCII letters arrive intact.
        list.InsertItem(0, QStringLiteral("Add a new patient"));
        for (const char* name : {"default", "Meyer Anna", "Ørsted-Łukasz 李", "Carl"}) {
            list.InsertItem(list.GetItemCount(), QString::fromUtf8(name));
        }
        // Fills the second column of row 1, the first name added after "Add a new patient".
        list.SetItemText(1, 1, QStringLiteral("Action"));
        list.SelectItem(2);
        list.resize(800, 420);
        list.show();
        QApplication::processEvents();
        tiles.push_back({QStringLiteral("patient list (row 2 selected)"), Grab(list)});
    }
    {
        CMyListCtrl list;
        list.SetRowHeight(40);
        list.SetFontHW(20, 0);
        list.AddColumn(0, QStringLiteral("Device"), CMyListCtrl::ColumnAlign::Left, 300);
        list.AddColumn(1, QStringLiteral("Format"), CMyListCtrl::ColumnAlign::Centre, 160);
        list.AddColumn(2, QStringLiteral("Size"), CMyListCtrl::ColumnAlign::Right, 160);
        list.InsertItem(0, QStringLiteral("USB camera"));
        list.SetItemText(0, 1, QStringLiteral("MJPG"));
        list.SetItemText(0, 2, QStringLiteral("1280x960"));
        list.InsertItem(1, QStringLiteral("Virtual camera"));
        list.SetItemText(1, 1, QStringLiteral("YUY2"));
        list.SetItemText(1, 2, QStringLiteral("640x480"));
        list.resize(700, 200);
        list.show();
        QApplication::processEvents();
        tiles.push_back(
            {QStringLiteral("default header colours; left, centred, right columns"), Grab(list)});
    }
    return tiles;
}

// Every picture directly in src/ at its own size, the large ones on their own sheets.
void PictureSheets(const QDir& src, const QDir& out, bool& ok) {
    std::vector<Tile> small;
    for (const QString& name : src.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")},
                                             QDir::Files, QDir::Name)) {
        const QImage picture(src.filePath(name));
        // Pictures wider than 400 px get a sheet just wide enough for them, named after the text
        // before the first dot: "a.b.png" gives picture_a.png. A file that cannot be read gives a
        // null 0 x 0 image and lands among the small ones as a 90-wide tile.
        if (picture.width() > 400) {
            ok = Sheet(name, {{name, picture}}, picture.width() + 2 * kMargin)
                     .save(out.filePath(QStringLiteral("picture_") + name.section('.', 0, 0) +
                                        QStringLiteral(".png"))) &&
                 ok;
        } else {
            small.push_back({name, picture});
        }
    }
    ok = Sheet(QStringLiteral("src/ at 100 %"), small, 1600).save(out.filePath("pictures.png")) &&
         ok;
    // Folders LG_0 to LG_7. A missing folder lists nothing, and its sheet is still written with
    // only a title. With 760-wide pages, two fit in a 1600 row: 16 + 760 + 16 + 760 = 1552 ≤ 1584.
    for (int language = 0; language < 8; ++language) {
        const QDir guide(src.filePath(QStringLiteral("LG_%1").arg(language)));
        std::vector<Tile> pages;
        for (const QString& name : guide.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
            pages.push_back(
                {name, QImage(guide.filePath(name)).scaledToWidth(760, Qt::SmoothTransformation)});
        }
        ok = Sheet(QStringLiteral("src/LG_%1 at 50 %").arg(language), pages, 1600)
                 .save(out.filePath(QStringLiteral("guide_LG_%1.png").arg(language))) &&
             ok;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform unless the caller chose one, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The default output folder "gallery" is relative to the working directory.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery"));
    // Sets the program folder before any sheet is built; the src/ path below is read back through
    // GetAppFolder.
    SetAppFolder(argc > 2 ? argv[2] : ORVEX_DEFAULT_PROGRAM_DIR);
    // A folder that cannot be created starts ok as false, but every sheet is still attempted.
    bool ok = out.mkpath(QStringLiteral("."));
    ok = Sheet(QStringLiteral("Buttons"), ButtonLooks(), 1400).save(out.filePath("buttons.png")) &&
         ok;
    ok = Sheet(QStringLiteral("List control"), Lists(), 1600).save(out.filePath("list.png")) && ok;
    PictureSheets(QDir(QString::fromStdString(GetAppFolder() + "/src")), out, ok);
    // A single message covers every failed sheet; the exit status is 1 in that case.
    if (!ok) {
        std::fprintf(stderr, "gallery: could not write every sheet into %s\n",
                     qPrintable(out.absolutePath()));
    }
    return ok ? 0 : 1;
}

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "tests/common/MouseInput.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/ui/Rendering.h"
#include "ui/MyBtn.h"
#include "ui/MyButton.h"

namespace {

// A program folder whose src/ holds solid-colour pictures of given sizes.
class PictureFolder {
  public:
    PictureFolder() { std::filesystem::create_directory(folder_ / "src"); }
    void Add(const std::string& name, QSize size, QRgb colour) const {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString((folder_ / ("src/" + name)).string())));
    }

  private:
    TempProgramFolder folder_;
};

QRgb Centre(QWidget& widget) {
    const QImage image = Render(widget);
    return image.pixel(image.width() / 2, image.height() / 2);
}

}  // namespace

TEST(PictureButton, WithoutPicturesIsBlackAndWhiteWhilePressedOrHeld) {
    CMyButton button;
    button.resize(40, 30);
    EXPECT_EQ(Centre(button), 0xFF000000u);
    button.setDown(true);
    EXPECT_EQ(Centre(button), 0xFFFFFFFFu);
    button.setDown(false);
    button.SetHeld(1);
    EXPECT_EQ(Centre(button), 0xFFFFFFFFu);
    button.SetHeld(0);
    EXPECT_EQ(Centre(button), 0xFF000000u);
}

TEST(PictureButton, ShowsPicturesStretchedAndHeldLookOutlastsThePointer) {
    PictureFolder folder;
    folder.Add("PB_UP_N.png", {10, 10}, 0xFF0000FF);
    folder.Add("PB_UP_F.png", {10, 10}, 0xFFFF0000);
    CMyButton button;
    button.resize(90, 50);
    ASSERT_TRUE(button.SetImages(QStringLiteral("PB_UP_N.png"), QStringLiteral("PB_UP_F.png")));
    const QImage normal = Render(button);
    EXPECT_EQ(normal.pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(normal.pixel(88, 48), 0xFF0000FFu);

    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(Centre(button), 0xFFFF0000u);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(Centre(button), 0xFF0000FFu);

    // Held by its owner: pressed look also after the pointer leaves and releases.
    button.SetHeld(1);
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::mouseMove(&button, QPoint(200, 200));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(Centre(button), 0xFFFF0000u);
    button.SetHeld(0);
    EXPECT_EQ(Centre(button), 0xFF0000FFu);
}

TEST(PictureButton, EmptyPressedNameUsesTheNormalPictureForBothLooks) {
    PictureFolder folder;
    folder.Add("USR_DET.png", {80, 80}, 0xFF00FF00);
    CMyButton button;
    button.SetImages(QStringLiteral("USR_DET.png"), QString());
    button.SizeToImage();
    EXPECT_EQ(button.size(), QSize(80, 80));
    button.setDown(true);
    EXPECT_EQ(Centre(button), 0xFF00FF00u);
}

TEST(PictureButton, MissingPictureShowsOnlyTheBackgroundAndSizesToNothing) {
    PictureFolder folder;
    CMyButton button;
    button.resize(50, 50);
    button.SetBackColor(0xFF000000);
    EXPECT_TRUE(button.SetImages(QStringLiteral("nothing_N.png"), QStringLiteral("nothing_F.png")));
    EXPECT_EQ(Centre(button), 0xFF000000u);
    button.setDown(true);
    EXPECT_EQ(Centre(button), 0xFF000000u);  // not the plain pressed white
    button.SizeToImage();
    EXPECT_EQ(button.size(), QSize(0, 0));
}

TEST(CaptionTile, IconBoxFollowsThePictureShape) {
    const struct {
        QSize picture;
        QSize box;
    } cases[] = {
        {{100, 50}, {100, 50}}, {{50, 100}, {50, 50}}, {{64, 64}, {50, 50}},
        {{120, 45}, {133, 50}}, {{0, 0}, {50, 50}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IconBoxFor(c.picture, {50, 50}), c.box)
            << c.picture.width() << "x" << c.picture.height();
    }
    // A wide picture on a 160 x 75 plate is drawn at its box size, centred.
    PictureFolder folder;
    folder.Add("wide.png", {120, 45}, 0xFF0000FF);
    CMyBtn tile;
    tile.resize(160, 100);
    tile.SetIconPicture(QStringLiteral("wide.png"));
    tile.SetCaption(QStringLiteral("Snap"));
    EXPECT_EQ(tile.IconRect(), QRect(13, 12, 133, 50));
    const QImage image = Render(tile);
    EXPECT_EQ(image.pixel(14, 13), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(144, 60), 0xFF0000FFu);
    EXPECT_NE(image.pixel(11, 13), 0xFF0000FFu);
}

TEST(CaptionTile, PlateAndCaptionStripsOfA160By100Tile) {
    CMyBtn tile;
    tile.resize(160, 100);
    tile.SetCaption(QStringLiteral("Home"));
    EXPECT_EQ(tile.PlateRect(), QRect(0, 0, 160, 75));
    EXPECT_EQ(tile.IconRect(), QRect(55, 12, 50, 50));

    const QImage normal = Render(tile);
    EXPECT_EQ(normal.pixel(80, 5), 0xFFBCBCBCu);   // plate
    EXPECT_EQ(normal.pixel(80, 73), 0xFFBCBCBCu);  // still plate near its bottom
    EXPECT_EQ(normal.pixel(0, 0), 0xFF000000u);    // rounded corner shows the background
    EXPECT_EQ(normal.pixel(2, 90), 0xFF000000u);   // caption strip background
    // The caption is drawn in olive green inside the lowest quarter only.
    bool captionInk = false;
    for (int y = 75; y < 100; ++y) {
        for (int x = 0; x < 160; ++x) {
            const QColor c = normal.pixelColor(x, y);
            captionInk |= c.green() > c.red() && c.green() > 60;
        }
    }
    EXPECT_TRUE(captionInk);

    tile.setDown(true);
    EXPECT_EQ(Render(tile).pixel(80, 5), 0xFF849F1Fu);
}

TEST(CaptionTile, WithoutCaptionThePlateFillsTheButton) {
    CMyBtn tile;
    tile.resize(100, 100);
    EXPECT_EQ(tile.PlateRect(), QRect(0, 0, 100, 100));
    EXPECT_EQ(tile.IconRect(), QRect(25, 25, 50, 50));
    EXPECT_EQ(Render(tile).pixel(50, 95), 0xFFBCBCBCu);
}

// Captions of the control strip in the tablet's half button (60 x 73) and the
// desktop's (100 x 80): each fits its room, set the most readable way that
// does: in one line at the normal size or slightly smaller, in two lines
// between words (the plate gives up room, the icon shrinks with it), in one
// line of smaller type, in two lines inside a word or, last, cut short with
// "…" in the smallest type; nothing else is lost.
TEST(CaptionTile, EveryCaptionFitsItsButton) {
    enum Setting { OneLine, TwoLines, Smaller, Broken, Cut };
    const struct {
        const char* caption;
        QSize button;
        Setting setting;
    } cases[] = {
        {"Snap", {100, 80}, OneLine},
        {"Helligkeit verringern", {100, 80}, OneLine},
        {"Helligkeit verringern", {60, 73}, TwoLines},
        {"Предварительный просмотр", {60, 73}, TwoLines},
        {"Schnappschuss", {60, 73}, Smaller},
        {"Bildschirmverhältnis", {60, 73}, Broken},
        {"自动白平衡", {60, 73}, OneLine},
        {"Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww", {60, 73}, Cut},
    };
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        SCOPED_TRACE(c.caption + std::string(" in ") + std::to_string(c.button.width()));
        CMyBtn tile;
        tile.resize(c.button);
        tile.SetCaption(caption);
        const CaptionFit& fit = tile.Fit();
        const QRect room = tile.CaptionRect();
        const QSizeF block = CaptionBlock(fit.text, fit.font);
        EXPECT_LE(block.width(), room.width());
        EXPECT_LE(block.height(), room.height());
        EXPECT_EQ(tile.PlateRect().height() + room.height(), c.button.height());
        EXPECT_TRUE(tile.PlateRect().contains(tile.IconRect()));
        EXPECT_GE(fit.font.pointSizeF(), 6);

        QString shown = fit.text;
        shown.remove('\n');
        EXPECT_EQ(fit.lines, c.setting == TwoLines || c.setting == Broken ? 2 : 1);
        if (c.setting != Broken) {
            EXPECT_EQ(fit.font.pointSizeF() >= 7, c.setting == OneLine || c.setting == TwoLines);
        }
        if (c.setting == Cut) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        } else {
            EXPECT_EQ(shown.remove(' '), QString(caption).remove(' '));
        }
    }
}

TEST(Buttons, DoubleClickGivesTwoCommands) {
    CMyButton picture;
    CMyBtn tile;
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(&picture), static_cast<QAbstractButton*>(&tile)}) {
        button->resize(80, 60);
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        DoubleClick(*button);
        EXPECT_EQ(clicks.count(), 2) << button->metaObject()->className();
    }
}

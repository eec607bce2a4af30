#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include "ui/DrawingHelpers.h"

namespace {

const QString kSrc = QStringLiteral(ORVEX_PROGRAM_DIR "/src/");

// Every interface picture a panel loads by name, with the size the program's
// layouts expect where the size matters (0 x 0: any size).
const struct {
    const char* name;
    QSize size;
} kPictures[] = {
    // Main window: splash and home tiles; the program icon.
    {"SETUP_BG.png", {}},
    {"HOME_PATIENT.png", {}},
    {"HOME_PREVIEW.png", {}},
    {"HOME_PLAY.png", {}},
    {"HOME_SET.png", {}},
    {"ORVEX.png", {}},
    // Control panel: caption-tile icons, the logo and edge buttons.
    {"CT_Home_Flag.png", {}},
    {"CT_ZOut_Flage.png", {}},
    {"CT_ZIn_Flage.png", {}},
    {"CT_LR_Flag.png", {}},
    {"CT_LA_Flag.png", {}},
    {"CT_Rec_Flag.png", {}},
    {"CT_Snap_Flag.png", {}},
    {"CT_Play_Flag.png", {}},
    {"mode_child.png", {}},
    {"mode_adult.png", {}},
    {"ORVEXLOG.png", {240, 80}},
    {"CT_EE_N.png", {}},
    {"CT_EE_F.png", {}},
    // Dual-screen chooser.
    {"DS_S1_N.png", {}},
    {"DS_S1_F.png", {}},
    {"DS_S2_N.png", {}},
    {"DS_S2_F.png", {}},
    {"DS_1B2_N.png", {}},
    {"DS_1B2_F.png", {}},
    {"DS_2B1_N.png", {}},
    {"DS_2B1_F.png", {}},
    {"DS_1IN2_N.png", {}},
    {"DS_1IN2_F.png", {}},
    {"DS_2IN1_N.png", {}},
    {"DS_2IN1_F.png", {}},
    // Settings and patient panels.
    {"USR_RETURN.png", {80, 80}},
    {"USR_DET.png", {80, 80}},
    {"QG_Left.png", {}},
    {"QG_Right.png", {}},
    // Media browser (sized to their pictures: two per row must fit a 240-pixel strip).
    {"PB_UP_N.png", {}},
    {"PB_UP_F.png", {}},
    {"PB_DN_N.png", {}},
    {"PB_DN_F.png", {}},
    {"PB_EDIT_N.png", {90, 72}},
    {"PB_EDIT_F.png", {90, 72}},
    {"PB_DET_N.png", {90, 72}},
    {"PB_DET_F.png", {90, 72}},
    {"PB_LS_N.png", {90, 72}},
    {"PB_LS_F.png", {90, 72}},
    {"PB_RT_N.png", {90, 72}},
    {"PB_RT_F.png", {90, 72}},
    {"VIDEO_LOG_N.png", {}},
    // Drawing panel and pen picker.
    {"DR_PEN_N.png", {}},
    {"DR_PEN_F.png", {}},
    {"DR_OBS_N.png", {}},
    {"DR_OBS_F.png", {}},
    {"DR_UD_N.png", {}},
    {"DR_UD_F.png", {}},
    {"CT_ZOUT_N.png", {}},
    {"CT_ZOUT_F.png", {}},
    {"CT_ZIN_N.png", {}},
    {"CT_ZIN_F.png", {}},
    {"DR_SV_N.png", {}},
    {"DR_SV_F.png", {}},
    {"DRAW_BAR.png", {220, 340}},
    {"DB_PEN_CURSE.png", {}},
    {"DB_PEN_LINE.png", {}},
    {"DB_PEN_CAYLE.png", {}},
};

const char* const kGuidePages[] = {"video.jpg", "play.jpg", "draw.jpg", "user.jpg", "setting.jpg"};

}  // namespace

TEST(PictureSet, EveryNamedPictureIsInSrcAndDecodes) {
    for (const auto& p : kPictures) {
        const QString path = kSrc + QString::fromLatin1(p.name);
        const QImage picture = LoadPicture(path);
        EXPECT_FALSE(picture.isNull()) << "missing or unreadable: " << qPrintable(path);
        if (!p.size.isEmpty()) {
            EXPECT_EQ(picture.size(), p.size) << p.name;
        }
    }
}

TEST(PictureSet, TwoLooksOfAButtonDifferAndShareTheirSize) {
    for (const auto& p : kPictures) {
        const QString normal = QString::fromLatin1(p.name);
        if (!normal.endsWith(QStringLiteral("_N.png")) ||
            normal == QStringLiteral("VIDEO_LOG_N.png")) {
            continue;
        }
        QString pressed = normal;
        pressed.replace(pressed.size() - 6, 6, QStringLiteral("_F.png"));
        const QImage a = LoadPicture(kSrc + normal);
        const QImage b = LoadPicture(kSrc + pressed);
        EXPECT_EQ(a.size(), b.size()) << p.name;
        EXPECT_NE(a, b) << p.name;
    }
}

TEST(PictureSet, GuidePagesExistAsJpegForEveryLanguage) {
    for (int language = 0; language < 8; ++language) {
        for (const char* page : kGuidePages) {
            const QString path =
                kSrc + QStringLiteral("LG_%1/").arg(language) + QLatin1String(page);
            QImageReader reader(path);
            EXPECT_EQ(reader.format(), QByteArray("jpeg")) << qPrintable(path);
            EXPECT_FALSE(reader.read().isNull()) << qPrintable(path);
        }
    }
}

// The picker picks by position; its face must show each choice inside the
// pixels that pick it.
TEST(PictureSet, PenPickerCellsSitWhereThePickerPicks) {
    const QImage bar =
        LoadPicture(kSrc + QStringLiteral("DRAW_BAR.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(bar.isNull());
    const QRgb palette[5] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0100, 0xFF0AFA04, 0xFF0566D3};
    for (int k = 0; k < 5; ++k) {
        // Cell k picks x from 64 + 29k + 1 to 64 + 29(k + 1); look at its middle.
        const int x = 64 + 29 * k + 15;
        EXPECT_EQ(bar.pixel(x, 53), palette[k]) << "colour cell " << k;
    }
    // Shape, eraser and pen-size cells are light so their dark marks show; the
    // frames the picker fills (swatch, shape icon, pen-size preview) too.
    const QPoint light[] = {{64 + 39 * 0 + 4, 124},
                            {64 + 39 * 2 + 4, 124},
                            {62 + 4, 210},
                            {62 + 113 + 4, 210},
                            {62 + 4, 293},
                            {62 + 113 + 4, 293},
                            {20, 40},
                            {21, 121},
                            {21, 291}};
    for (const QPoint& p : light) {
        EXPECT_GT(qGray(bar.pixel(p)), 200) << p.x() << "," << p.y();
    }
}

// Writes the interface picture set into a program folder's src/ (and the guide
// pages into src/LG_0 ... src/LG_7), from the glyph sources in assets/glyphs.
// Usage: make_pictures <glyph folder> <src folder>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <map>

#include "GuidePages.h"
#include "PictureKit.h"
#include "Scenes.h"

namespace {

using Pictures = std::map<QString, QImage>;

// A button with a normal and a pressed look: <role>_N.png and <role>_F.png.
struct TwoLookButton {
    // File-name prefix; the normal look is saved as _N.png and the pressed look as _F.png.
    const char* role;
    const char* glyph;
    // Pixel size of both looks.
    QSize size;
    bool danger;  // delete: red when pressed
};

// Buttons on the black strips: browser (sized to their pictures, two per row in
// a 240-pixel strip), drawing panel (placed 100 x 80, the pen 220 x 80) and the
// live panel's hidden edge button.
const TwoLookButton kTwoLookButtons[] = {
    {"PB_UP", "up", {140, 56}, false},         {"PB_DN", "down", {140, 56}, false},
    {"PB_EDIT", "pencil", {90, 72}, false},    {"PB_DET", "trash", {90, 72}, true},
    {"PB_LS", "choose", {90, 72}, false},      {"PB_RT", "exit", {90, 72}, false},
    {"DR_PEN", "pen", {220, 80}, false},       {"DR_OBS", "lens", {100, 80}, false},
    {"DR_UD", "undo", {100, 80}, false},       {"DR_SV", "save", {100, 80}, false},
    {"CT_ZOUT", "zoom_out", {100, 80}, false}, {"CT_ZIN", "zoom_in", {100, 80}, false},
    {"CT_EE", "edge", {100, 80}, false},
};

// One picture for both looks, on white (patient and settings panels).
struct OneLookButton {
    // The full file name, extension included.
    const char* name;
    const char* glyph;
    QSize size;
    // Only the glyph colour changes, to kDangerSoft; the face otherwise keeps the normal style.
    bool danger;
};
const OneLookButton kOneLookButtons[] = {
    {"USR_DET.png", "trash", {80, 80}, true},
    {"USR_RETURN.png", "exit", {80, 80}, false},
    {"QG_Left.png", "left", {80, 80}, false},
    {"QG_Right.png", "right", {80, 80}, false},
};

// Icons on the caption tiles' grey plates: drawn into a 50 x 50 box, made at
// twice that for sharp scaling.
struct PlateIcon {
    const char* name;
    const char* glyph;
    // True draws the glyph in kDanger; false draws it in kInk.
    bool red;
};
const PlateIcon kPlateIcons[] = {
    {"CT_Home_Flag.png", "home", false},    {"CT_ZOut_Flage.png", "zoom_out", false},
    {"CT_ZIn_Flage.png", "zoom_in", false}, {"CT_LR_Flag.png", "bright_down", false},
    {"CT_LA_Flag.png", "bright_up", false}, {"CT_Rec_Flag.png", "record", true},
    {"CT_Snap_Flag.png", "snap", false},    {"CT_Play_Flag.png", "playback", false},
    {"mode_child.png", "child", false},     {"mode_adult.png", "adult", false},
};

// Indexes 0 to 5 are passed to DualScreenLayout; its false output is saved as _N and its true
// output as _F, both 220 x 150.
const char* const kDualScreenNames[6] = {"DS_S1",  "DS_S2",   "DS_1B2",
                                         "DS_2B1", "DS_1IN2", "DS_2IN1"};

// The map is keyed by file name and is also the lookup the guide pages draw from. Every name a
// guide sketch asks for must be made here, or it is silently missing from that page.
Pictures MakeAll() {
    Pictures made;
    for (const TwoLookButton& b : kTwoLookButtons) {
        const QString role = QString::fromLatin1(b.role);
        made[role + QStringLiteral("_N.png")] =
            kit::ButtonFace(b.size, QString::fromLatin1(b.glyph), kit::NormalFace());
        made[role + QStringLiteral("_F.png")] =
            kit::ButtonFace(b.size, QString::fromLatin1(b.glyph),
                            b.danger ? kit::DangerPressedFace() : kit::PressedFace());
    }
    for (const OneLookButton& b : kOneLookButtons) {
        kit::FaceStyle style = kit::NormalFace();
        if (b.danger) {
            style.glyph = kit::kDangerSoft;
        }
        made[QString::fromLatin1(b.name)] =
            kit::ButtonFace(b.size, QString::fromLatin1(b.glyph), style);
    }
    for (const PlateIcon& icon : kPlateIcons) {
        // Made at 100 pixels, twice the 50 x 50 box the plates show them in.
        made[QString::fromLatin1(icon.name)] =
            kit::Glyph(QString::fromLatin1(icon.glyph), 100, icon.red ? kit::kDanger : kit::kInk);
    }
    for (int layout = 0; layout < 6; ++layout) {
        const QString role = QString::fromLatin1(kDualScreenNames[layout]);
        made[role + QStringLiteral("_N.png")] = scenes::DualScreenLayout(layout, false, {220, 150});
        made[role + QStringLiteral("_F.png")] = scenes::DualScreenLayout(layout, true, {220, 150});
    }
    made[QStringLiteral("HOME_PATIENT.png")] = scenes::HomeTile(QStringLiteral("patient"), 256);
    made[QStringLiteral("HOME_PREVIEW.png")] = scenes::HomeTile(QStringLiteral("preview"), 256);
    made[QStringLiteral("HOME_PLAY.png")] = scenes::HomeTile(QStringLiteral("playback"), 256);
    made[QStringLiteral("HOME_SET.png")] = scenes::HomeTile(QStringLiteral("settings"), 256);
    made[QStringLiteral("SETUP_BG.png")] = scenes::Splash({1920, 1080});
    made[QStringLiteral("ORVEXLOG.png")] = scenes::Logo({240, 80});
    made[QStringLiteral("ORVEX.png")] = scenes::ProgramIcon(256);
    made[QStringLiteral("VIDEO_LOG_N.png")] = scenes::VideoBadge(96);
    made[QStringLiteral("DRAW_BAR.png")] = scenes::DrawBar();
    made[QStringLiteral("DB_PEN_CURSE.png")] = scenes::PenShapeIcon(0, 68);
    made[QStringLiteral("DB_PEN_LINE.png")] = scenes::PenShapeIcon(1, 68);
    made[QStringLiteral("DB_PEN_CAYLE.png")] = scenes::PenShapeIcon(2, 68);
    return made;
}

bool Write(const QImage& image, const QString& path) {
    if (image.isNull() ||
        !image.save(path, nullptr, path.endsWith(QStringLiteral(".jpg")) ? 90 : -1)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is constructed, so the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pictures <glyph folder> <src folder>\n");
        return 2;
    }
    // The glyph folder must be set before MakeAll, which reads the glyphs from it.
    kit::SetGlyphFolder(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    // Creates the output folder and any missing parents.
    bool ok = out.mkpath(QStringLiteral("."));

    const Pictures made = MakeAll();
    for (const auto& [name, image] : made) {
        // Write comes before && ok, so every picture is still attempted after a failure, and ok
        // stays false once anything fails.
        ok = Write(image, out.filePath(name)) && ok;
    }
    for (int language = 0; language < guide::kLanguages; ++language) {
        const QString folder = QStringLiteral("LG_%1").arg(language);
        ok = out.mkpath(folder) && ok;
        for (int page = 0; page < guide::kPages; ++page) {
            // The guide pages are painted from the pictures just made, not from files on disk.
            ok = Write(guide::Page(language, page, made),
                       out.filePath(folder + QLatin1Char('/') + guide::PageFileName(page))) &&
                 ok;
        }
    }
    // Exit status 1 means some folder or file failed; 2 means wrong usage.
    return ok ? 0 : 1;
}

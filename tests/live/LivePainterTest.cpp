// The live window's painting over a bright picture: the date, time and patient
// lines keep a dark outline, a long patient name ends with "…" inside its line,
// and the red alert sits above the badge.

#include "live/LivePainter.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

constexpr QRect kClient(0, 0, 800, 600);
constexpr QRgb kBright = 0xFFF0F0F0;

QImage Paint(const LiveScene& scene) {
    QImage out(kClient.size(), QImage::Format_RGB32);
    QPainter painter(&out);
    PaintLiveScene(painter, kClient, scene);
    return out;
}

LiveScene BrightScene() {
    LiveScene scene;
    scene.live = QImage(800, 600, QImage::Format_RGB32);
    scene.live.fill(kBright);
    scene.now = 1700000000;
    return scene;
}

// Pixels in `area` that are not the bright picture, counted as light and dark.
struct Ink {
    int light = 0;
    int dark = 0;
    int rightmost = -1;
};
Ink InkIn(const QImage& image, const QRect& area) {
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == kBright) {
                continue;
            }
            (qGray(p) > 200 ? ink.light : ink.dark) += 1;
            ink.rightmost = std::max(ink.rightmost, x);
        }
    }
    return ink;
}

TEST(LivePainter, TextLinesKeepADarkOutlineOverABrightPicture) {
    LiveScene scene = BrightScene();
    scene.patient = QStringLiteral("Anna");
    const QImage shot = Paint(scene);
    for (const int top : {10, 42, 74}) {
        SCOPED_TRACE(top);
        const Ink ink = InkIn(shot, QRect(8, top, 290, 32));
        EXPECT_GT(ink.dark, 50) << "no outline";
        EXPECT_GT(ink.light, 0) << "no white text inside the outline";
    }
}

TEST(LivePainter, ALongPatientNameEndsInsideItsLine) {
    LiveScene scene = BrightScene();
    scene.patient = QString(200, QLatin1Char('W'));
    const QImage shot = Paint(scene);
    const Ink ink = InkIn(shot, QRect(0, 74, 800, 32));
    EXPECT_GT(ink.dark, 0);
    EXPECT_LE(ink.rightmost, 10 + 280) << "the name runs past its 280-pixel line";
    EXPECT_GT(ink.rightmost, 10 + 200) << "the line is not used";
}

TEST(LivePainter, AlertIsARedBoxAboveTheBadge) {
    LiveScene scene = BrightScene();
    scene.notice.visible = true;
    scene.notice.text = "Save";
    scene.notice.alert = "Picture not saved: disk full";
    const QImage shot = Paint(scene);
    // The badge's top is 80 pixels above the bottom; the alert ends above it.
    int redRows = 0;
    int lowestRed = -1;
    for (int y = 0; y < kClient.height(); ++y) {
        const QColor c = shot.pixelColor(kClient.width() / 2 - 60, y);
        if (c.red() > 150 && c.green() < 60 && c.blue() < 60) {
            ++redRows;
            lowestRed = y;
        }
    }
    EXPECT_GE(redRows, 30);
    EXPECT_LT(lowestRed, kClient.height() - 80);
    EXPECT_GT(lowestRed, kClient.height() - 160);

    scene.notice.alert = std::string(400, 'x');  // wider than the window: cut, not spilled
    const QImage wide = Paint(scene);
    EXPECT_EQ(wide.pixel(2, kClient.height() - 120), kBright);
    EXPECT_EQ(wide.pixel(kClient.width() - 3, kClient.height() - 120), kBright);
}

// A running recording: "REC" in red and the time in the top-right corner,
// away from the date, time and patient lines; nothing there without one.
TEST(LivePainter, RecordingSignStandsInTheTopRightCorner) {
    LiveScene scene = BrightScene();
    const QRect corner(kClient.width() - 200, 0, 200, 60);
    const auto redIn = [](const QImage& shot, const QRect& area) {
        int red = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            }
        }
        return red;
    };
    EXPECT_EQ(InkIn(Paint(scene), corner).dark, 0);
    scene.recordingSeconds = 102;
    const QImage shot = Paint(scene);
    EXPECT_GT(InkIn(shot, corner).dark, 500) << "no dark plate";
    EXPECT_GT(redIn(shot, corner), 50) << "no red dot and REC";
    EXPECT_EQ(InkIn(shot, QRect(300, 0, 200, 120)).dark, 0) << "the sign reaches the middle";
    // The time's digits are white on the plate.
    EXPECT_GT(InkIn(shot, corner).light, 20);
}

}  // namespace

// The viewer's drawing mode offscreen, on the real viewer: mouse, touch and
// tablet strokes, the pointer over a letterboxed picture, the lens, the text
// box, undo, and saving the marked copy beside the picture with its failures.

#include "drawing/DrawingMode.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "store/MediaListing.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/MediaFolder.h"
#include "tests/common/UnprivilegedFileAccess.h"
#include "tests/drawing/DrawingViewer.h"
#include "ui/InPlaceEidt.h"
#include "viewer/ImageWnd.h"

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;
using Outcome = CDrawingMode::SaveOutcome;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only the direct entries, by file name. The tests use it to prove that no extra copy or temporary
// file was left.
std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

int Grey(QRgb pixel) {
    return qGray(pixel);
}

class DrawingModeTest : public testing::Test {
  protected:
    // The drawing mode is attached to the viewer at 1680 x 1080, and the fixture does not own
    // drawing_. The window is shown so that grab() paints it.
    void SetUp() override {
        viewer_ = std::make_unique<CImageWnd>();
        drawing_ = &PlugDrawingMode(*viewer_, {1680, 1080});
        viewer_->show();
    }

    // A mid-grey picture (letterboxed in the viewer by default) opened for drawing.
    std::string OpenGrey(const std::string& name, QSize size = {1280, 720},
                         const char* format = "JPG") {
        // The last two arguments to Picture are passed as they stand.
        const std::string path = media_.Picture(name, size, QColor(128, 128, 128), 0, format);
        // Both calls return 1 on success. EXPECT rather than ASSERT lets the test go on and report
        // further failures.
        EXPECT_EQ(viewer_->OpenMediaFile(path), 1);
        EXPECT_EQ(drawing_->PrepareAnnotation(), 1);
        return path;
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        // Moves carry no button of their own. A press or release carries the left button, while
        // held gives the buttons down after the event.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, viewer_->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        // sendEvent delivers the event at once, so each call has taken effect before it returns.
        QApplication::sendEvent(viewer_.get(), &event);
    }
    // Press at the first point, moves with the button held, release at the last.
    void Drag(const std::vector<QPoint>& points) {
        Mouse(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            Mouse(QEvent::MouseMove, points[i], Qt::LeftButton);
        }
        Mouse(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
    }
    QImage Shown() const { return viewer_->grab().toImage(); }
    // The layer is in picture coordinates, the same ones the strokes' points use.
    QImage LayerPixels() const { return drawing_->Layer().Image(); }

    MediaFolder media_;
    std::unique_ptr<CImageWnd> viewer_;
    CDrawingMode* drawing_ = nullptr;
};

TEST_F(DrawingModeTest, DragMarksThePictureUnderThePointerAndHoverDrawsNothing) {
    OpenGrey("VX20200101000000.jpg");
    EXPECT_EQ(drawing_->GetTool(), CDrawingMode::ToolPen) << "the pen is chosen on entering";
    drawing_->SetPenShape(0);
    drawing_->SetPenSize(3);
    // As in the geometry tests, 840, 870 and 900 divided by 1.3125 give 640, 662 and 685, at row
    // (100 - 67.5) / 1.3125 ≈ 25.
    Drag({{840, 100}, {870, 100}, {900, 100}});
    ASSERT_EQ(drawing_->Layer().Strokes().size(), 1u);
    EXPECT_EQ(drawing_->Layer().Strokes()[0].points,
              (std::vector<QPoint>{{640, 25}, {662, 25}, {685, 25}}));
    // On screen the mark is under the pointer: the picture starts at y 67.
    const QImage shown = Shown();
    // On screen, the mark appears at the pointer's own place in the window.
    EXPECT_LT(Grey(shown.pixel(870, 100)), 20);
    EXPECT_NEAR(Grey(shown.pixel(870, 140)), 128, 3);

    // Moves with no button held, after the release or after a missed one, add nothing.
    const QImage before = LayerPixels().copy();
    Mouse(QEvent::MouseMove, {870, 300}, Qt::NoButton);
    // The press starts a stroke at picture (76,329). The move that follows reports no button held,
    // as after a missed release.
    Mouse(QEvent::MouseButtonPress, {100, 500}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {400, 500}, Qt::NoButton);
    EXPECT_EQ(drawing_->Layer().Strokes().size(), 1u);
    EXPECT_TRUE(drawing_->Layer().InProgress());
    // (200,329) lies on the line from (76,329) to the move's (304,329), so any segment drawn there
    // would show.
    EXPECT_EQ(LayerPixels().pixel(200, 329), 0u) << "the hover made no line";
    // The earlier stroke's pixels are unchanged by the hover and the missed release.
    EXPECT_EQ(LayerPixels().pixel(662, 25), before.pixel(662, 25));
}

TEST_F(DrawingModeTest, TouchAndTabletDrawThroughTheSameHandlers) {
    OpenGrey("VX20200101000001.jpg");
    drawing_->SetPenSize(2);
    QPointingDevice* touch = QTest::createTouchDevice();
    QTest::touchEvent(viewer_.get(), touch).press(0, {400, 300});
    QTest::touchEvent(viewer_.get(), touch).move(0, {500, 300});
    QTest::touchEvent(viewer_.get(), touch).release(0, {500, 300});
    QCoreApplication::processEvents();
    ASSERT_EQ(drawing_->Layer().Strokes().size(), 1u);
    EXPECT_GE(drawing_->Layer().Strokes()[0].points.size(), 2u);
    // Window (450,300) maps to picture (342,177), and the pixel checked is one step beyond, at
    // (343,178). A non-zero alpha there means the touch stroke was drawn.
    EXPECT_NE(qAlpha(LayerPixels().pixel(
                  MapPoint({450, 300}, {viewer_->size(), {1280, 720}, false}) + QPoint(1, 1))),
              0);

    // The pen and eraser devices differ only in their pointer type.
    const QPointingDevice pen(
        QStringLiteral("pen"), 7, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    const QPointingDevice eraser(
        QStringLiteral("pen"), 7, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Eraser,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    const auto tablet = [&](const QPointingDevice& device, QEvent::Type type, QPointF at,
                            Qt::MouseButtons held) {
        // Pressure is 0.5 while a button is held and 0 when hovering. Moves carry no button of
        // their own.
        QTabletEvent event(type, &device, at, viewer_->mapToGlobal(at), held ? 0.5 : 0.0, 0, 0, 0,
                           0, 0, Qt::NoModifier,
                           type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, held);
        QApplication::sendEvent(viewer_.get(), &event);
        // An accepted tablet event stops Qt from making mouse events out of it, which would add
        // the stroke a second time.
        EXPECT_TRUE(event.isAccepted()) << "no mouse events are made of it";
    };
    tablet(pen, QEvent::TabletPress, {400, 600}, Qt::LeftButton);
    tablet(pen, QEvent::TabletMove, {450, 620}, Qt::LeftButton);
    tablet(pen, QEvent::TabletRelease, {500, 640}, Qt::NoButton);
    tablet(pen, QEvent::TabletMove, {700, 700}, Qt::NoButton);  // hovering
    ASSERT_EQ(drawing_->Layer().Strokes().size(), 2u);
    EXPECT_EQ(drawing_->Layer().Strokes()[1].type, StrokePen);
    // The press, the move and the release each add one point, and the hovering move after the
    // release adds none.
    EXPECT_EQ(drawing_->Layer().Strokes()[1].points.size(), 3u);

    // The pen's other end erases what the touch drew, whatever the tool.
    tablet(eraser, QEvent::TabletPress, {400, 300}, Qt::LeftButton);
    tablet(eraser, QEvent::TabletRelease, {500, 300}, Qt::NoButton);
    ASSERT_EQ(drawing_->Layer().Strokes().size(), 3u);
    EXPECT_EQ(drawing_->Layer().Strokes()[2].type, StrokeEraser);
    // The same pixel the touch stroke drew is cleared again.
    EXPECT_EQ(qAlpha(LayerPixels().pixel(
                  MapPoint({450, 300}, {viewer_->size(), {1280, 720}, false}) + QPoint(1, 1))),
              0);
    EXPECT_EQ(drawing_->GetTool(), CDrawingMode::ToolPen);
}

TEST_F(DrawingModeTest, UndoAndLeavingReleaseTheStrokeInProgress) {
    OpenGrey("VX20200101000002.jpg");
    drawing_->SetPenSize(3);
    // A press and a release only: one finished stroke.
    Drag({{300, 300}, {400, 300}});
    const QImage one = LayerPixels().copy();
    Mouse(QEvent::MouseButtonPress, {300, 500}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {400, 500}, Qt::LeftButton);
    // Undo while the button is held drops the stroke in progress along with its marks.
    drawing_->UndoStroke();
    EXPECT_EQ(LayerPixels(), one) << "the marks of the stroke in progress go with it";
    // Later moves and the release of that same press neither resume the stroke nor commit it.
    Mouse(QEvent::MouseMove, {500, 500}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {500, 500}, Qt::NoButton);
    EXPECT_EQ(LayerPixels(), one) << "the undone stroke does not come back";

    // A press is left open across ClearStrokes and the opening of another picture.
    Mouse(QEvent::MouseButtonPress, {300, 700}, Qt::LeftButton);
    drawing_->ClearStrokes();
    const std::string other = OpenGrey("VX20200101000003.jpg");
    Mouse(QEvent::MouseButtonPress, {800, 800}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {800, 800}, Qt::NoButton);
    // The one stroke is the press and release at (800,800) on the new picture.
    EXPECT_EQ(drawing_->Layer().Strokes().size(), 1u)
        << "the stroke of the last visit is not committed on this picture";
}

TEST_F(DrawingModeTest, DirtyRectanglePaintingEqualsAFullRepaint) {
    // A picture with detail, so that smoothing at the rectangle's edges shows.
    const std::string path = media_.Path("VX20200101000004.png");
    // Every pixel differs from its neighbours, so smoothing or a shift at a dirty rectangle's edge
    // would show.
    QImage picture(1280, 720, QImage::Format_RGB32);
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x + y) % 256));
        }
    }
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
    ASSERT_EQ(viewer_->OpenMediaFile(path), 1);
    ASSERT_EQ(drawing_->PrepareAnnotation(), 1);
    (void)Shown();  // the first paint composes everything
    drawing_->SetPenShape(1);
    drawing_->SetPenSize(3);
    drawing_->SetPenColour(0xFF0566D3);
    Drag({{200, 200}, {260, 230}, {330, 215}, {420, 400}});
    drawing_->SetPenShape(2);
    Drag({{900, 900}, {1000, 950}});
    const QImage incremental = Shown();
    // Resizing away and back forces a full repaint at the original size.
    viewer_->resize(1681, 1080);
    (void)Shown();
    viewer_->resize(1680, 1080);
    // The same picture but for rounding in the smoothing at the rectangles' edges.
    const QImage full = Shown();
    int worst = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            const QRgb a = full.pixel(x, y);
            const QRgb b = incremental.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    // Each colour channel may differ by at most 2, to allow for rounding in the smoothing.
    EXPECT_LE(worst, 2);
}

TEST_F(DrawingModeTest, LensDoublesThePixelsAroundThePointerAndOnlyForTheLens) {
    const std::string path = media_.Path("VX20200101000005.png");
    // With the same proportions as the window and no zoom, window and picture pixels coincide.
    QImage picture(1680, 1080, QImage::Format_RGB32);  // the viewer's proportions: no bands
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1680; ++x) {
            // Red and green change with every pixel in x and y, so a sample taken from the wrong
            // place shows up.
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40));
        }
    }
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
    ASSERT_EQ(viewer_->OpenMediaFile(path), 1);
    ASSERT_EQ(drawing_->PrepareAnnotation(), 1);

    for (const bool zoom : {false, true}) {
        drawing_->SetZoom(zoom);
        drawing_->SetTool(CDrawingMode::ToolLens);
        const QImage plain = Shown();
        Mouse(QEvent::MouseMove, {700, 500}, Qt::NoButton);
        // While the lens shows, the cursor is hidden.
        EXPECT_EQ(viewer_->cursor().shape(), Qt::BlankCursor);
        const QImage lens = Shown();
        // The pixel d from the pointer shows what is d/2 from it, around the pointer.
        for (const QPoint d : {QPoint(0, 0), QPoint(30, 0), QPoint(-40, 20), QPoint(10, -70)}) {
            // This is a twofold magnification: for d = (30,0), window (730,500) shows what plain
            // had at (715,500).
            EXPECT_EQ(lens.pixel(QPoint(700, 500) + d), plain.pixel(QPoint(700, 500) + d / 2))
                << "zoom " << zoom << " at " << d.x() << "," << d.y();
        }
        // (79,79) lies about 112 pixels from the pointer, outside the disc.
        EXPECT_EQ(lens.pixel(700 + 79, 500 + 79), plain.pixel(700 + 79, 500 + 79))
            << "outside the disc nothing changes";
        EXPECT_EQ(lens.pixel(700 + 100, 500), plain.pixel(700 + 100, 500));
        // Within 80 pixels of the shown picture's edge there is no lens.
        Mouse(QEvent::MouseMove, {60, 500}, Qt::NoButton);
        EXPECT_EQ(Shown(), plain);
        // Any other tool brings the cursor back and the lens goes.
        Mouse(QEvent::MouseMove, {700, 500}, Qt::NoButton);
        // The pointer is back where the lens would show, so only the change of tool removes it.
        drawing_->SetTool(CDrawingMode::ToolPen);
        EXPECT_EQ(viewer_->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(Shown(), plain);
    }
}

TEST_F(DrawingModeTest, TextBoxEndsIntoATextStrokeBeforeASave) {
    OpenGrey("VX20200101000006.jpg");
    drawing_->SetTool(CDrawingMode::ToolText);
    drawing_->SetPenColour(kBlack);
    // A press with the text tool opens an in-place edit box as a child of the viewer.
    Mouse(QEvent::MouseButtonPress, {840, 300}, Qt::LeftButton);
    auto* box = viewer_->findChild<CInPlaceEidt*>();
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, QStringLiteral("WWWW"));
    // Saving first ends the open box, turning its text into a stroke.
    ASSERT_EQ(drawing_->SaveAnnotated(), Outcome::Saved) << "the open box's text is saved";
    ASSERT_EQ(drawing_->Layer().Strokes().size(), 1u);
    EXPECT_EQ(drawing_->Layer().Strokes()[0].text, QStringLiteral("WWWW"));
    // (840,300) maps to (840 / 1.3125, (300 - 67.5) / 1.3125) = (640,177).
    EXPECT_EQ(drawing_->Layer().Strokes()[0].textRect.topLeft(), QPoint(640, 177));
    const QImage saved(QString::fromStdString(drawing_->MarkedCopy()));
    int dark = 0;
    // Counts dark pixels in the 60 x 23 area where the text starts.
    for (int y = 177; y < 200; ++y) {
        for (int x = 640; x < 700; ++x) {
            dark += Grey(saved.pixel(x, y)) < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
    // An empty box adds nothing.
    Mouse(QEvent::MouseButtonPress, {840, 600}, Qt::LeftButton);
    drawing_->EndTextBox();
    EXPECT_EQ(drawing_->Layer().Strokes().size(), 1u);
}

TEST_F(DrawingModeTest, SaveWritesOneMarkedCopyBesideTheUntouchedOriginal) {
    const std::string path = OpenGrey("VX20200101000007.jpg");
    const std::string original = ReadBytes(path);
    // With no strokes, nothing is written and no copy is made.
    EXPECT_EQ(drawing_->SaveAnnotated(), Outcome::Nothing) << "nothing drawn, nothing written";
    drawing_->SetPenSize(3);
    drawing_->SetPenShape(1);
    drawing_->SetPenColour(0xFFFF0100);
    Drag({{840, 100}, {900, 100}});
    ASSERT_EQ(drawing_->SaveAnnotated(), Outcome::Saved);
    // The copy is named with _m beside the picture.
    const std::string copy = media_.Path("VX20200101000007_m.jpg");
    ASSERT_EQ(drawing_->MarkedCopy(), copy);
    EXPECT_EQ(viewer_->Path(), copy) << "the viewer shows the marked copy";
    EXPECT_EQ(ReadBytes(path), original) << "the picture taken is never written";
    const std::string first = ReadBytes(copy);
    // The copy starts with the same two bytes as the JPEG entry in visits below.
    EXPECT_EQ(first.substr(0, 2), "\xFF\xD8");
    const QImage saved(QString::fromStdString(copy));
    ASSERT_EQ(saved.size(), QSize(1280, 720));
    // The marker at 0x50 over grey: (255 * 80 + 128 * 175) / 255 = 168 red.
    EXPECT_NEAR(qRed(saved.pixel(660, 25)), 168, 8);
    // The same blend with the colour's green byte of 0x01 gives (80 + 128 * 175) / 255 ≈ 88.
    EXPECT_NEAR(qGreen(saved.pixel(660, 25)), 88, 8);
    // Row 66 is where y 100 would land if the whole window were mapped to the picture.
    EXPECT_NEAR(Grey(saved.pixel(660, 66)), 128, 3) << "not where the whole area maps it";
    // The browser lists the copy as a picture of its own, the newest.
    const std::vector<MediaFile> listed = ListFolderMedia(media_.Folder().string());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].path, copy);
    EXPECT_EQ(listed[0].kind, MediaKind::Picture);
    EXPECT_EQ(drawing_->SaveAnnotated(), Outcome::Nothing) << "nothing new";

    // Undo, then the same stroke again: the same copy, the same bytes, not darker.
    drawing_->UndoStroke();
    Drag({{840, 100}, {900, 100}});
    ASSERT_EQ(drawing_->SaveAnnotated(), Outcome::Saved);
    EXPECT_EQ(ReadBytes(copy), first);
    // Undone after a save, the stroke leaves the next save of that same copy.
    drawing_->UndoStroke();
    ASSERT_EQ(drawing_->SaveAnnotated(), Outcome::Saved);
    EXPECT_NEAR(Grey(QImage(QString::fromStdString(copy)).pixel(660, 25)), 128, 3);
    EXPECT_NEAR(Grey(viewer_->CopyPicture().pixel(660, 25)), 128, 3)
        << "the viewer shows what was saved";
    // Every save of this visit went to the one _m file.
    EXPECT_EQ(Names(media_.Folder()),
              (std::set<std::string>{"VX20200101000007.jpg", "VX20200101000007_m.jpg"}))
        << "one marked copy per visit";
    EXPECT_EQ(ReadBytes(path), original);

    // A new visit on the same picture makes another copy; PNG stays PNG, BMP stays BMP.
    const struct {
        const char* name;
        const char* copy;
        const char* magic;
    } visits[] = {{"VX20200101000007.jpg", "VX20200101000007_m2.jpg", "\xFF\xD8"},
                  {"VX20200101000008.png", "VX20200101000008_m.png", "\x89P"},
                  {"VX20200101000009.bmp", "VX20200101000009_m.bmp", "BM"}};
    for (const auto& v : visits) {
        // The strokes are cleared so that each visit starts empty.
        drawing_->ClearStrokes();
        const std::string picture = media_.Path(v.name);
        // The first picture already exists; the others are made here at 640 x 360.
        if (!std::filesystem::exists(picture)) {
            media_.Picture(v.name, {640, 360}, QColor(128, 128, 128), 0, "JPG");
        }
        ASSERT_EQ(viewer_->OpenMediaFile(picture), 1);
        ASSERT_EQ(drawing_->PrepareAnnotation(), 1);
        const std::string before = ReadBytes(picture);
        Drag({{840, 100}, {900, 100}});
        ASSERT_EQ(drawing_->SaveAnnotated(), Outcome::Saved) << v.name;
        EXPECT_EQ(drawing_->MarkedCopy(), media_.Path(v.copy));
        EXPECT_EQ(ReadBytes(media_.Path(v.copy)).substr(0, 2), v.magic) << v.name;
        EXPECT_EQ(ReadBytes(picture), before) << v.name;
    }
}

// Names taken by a file or a link are passed over, and a copy swapped for a
// link while the page is open is replaced, never written through.
TEST_F(DrawingModeTest, MarkedCopiesNeverReplaceOrFollowAnything) {
    // A file outside the patient folder that no save may touch.
    const std::filesystem::path outside = media_.Folder().parent_path() / "outside.jpg";
    std::ofstream(outside) << "not ours";
    const std::string path = OpenGrey("VX20200101000020.jpg");
    // _m is taken by a regular file and _m2 by a link, so the save must pass over both.
    std::ofstream(media_.Path("VX20200101000020_m.jpg")) << "a file";
    std::filesystem::create_symlink(outside, media_.Path("VX20200101000020_m2.jpg"));
    // The picture itself becomes a link to that file while the page is open.
    std::filesystem::rename(path, path + ".kept");
    std::filesystem::create_symlink(outside, path);

    Drag({{840, 100}, {900, 100}});
    ASSERT_EQ(drawing_->SaveAnnotated(), Outcome::Saved);
    // The first free name is _m3.
    const std::string copy = media_.Path("VX20200101000020_m3.jpg");
    EXPECT_EQ(drawing_->MarkedCopy(), copy);
    EXPECT_EQ(ReadBytes(media_.Path("VX20200101000020_m.jpg")), "a file");

    // The copy itself is swapped for a link to the outside file before the next save.
    std::filesystem::remove(copy);
    std::filesystem::create_symlink(outside, copy);
    Drag({{840, 200}, {900, 200}});
    ASSERT_EQ(drawing_->SaveAnnotated(), Outcome::Saved);
    // The link is replaced by the copy, and the file it pointed at is unchanged.
    EXPECT_FALSE(std::filesystem::is_symlink(copy)) << "the link is replaced by the copy";
    EXPECT_EQ(ReadBytes(copy).substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(ReadBytes(outside.string()), "not ours");
}

TEST_F(DrawingModeTest, FailedSavesChangeNothingOnDiskAndSayWhy) {
    const struct {
        const char* what;
        int kind;
        const char* reason;
    } cases[] = {{"full disk", 0, "the file size limit is reached"},
                 {"folder removed", 1, "the patient folder is missing"},
                 {"read-only folder", 2, "the patient folder cannot be written"}};
    for (const auto& c : cases) {
        // One picture per case: VX20200102000000.jpg, ...01.jpg and ...02.jpg.
        const std::string name = std::string("VX2020010200000") + std::to_string(c.kind) + ".jpg";
        const std::string path = OpenGrey(name);
        const std::string bytes = ReadBytes(path);
        // The viewer's picture before the failed save, for comparison afterwards.
        const QImage shown = viewer_->CopyPicture();
        Drag({{840, 100}, {900, 100}});
        // Starts as Saved, so a save that never ran cannot pass as Failed.
        Outcome saved = Outcome::Saved;
        std::string reason;
        switch (c.kind) {
            case 0: {
                // The limit holds only within this block, around the one save.
                const FileSizeLimit limit(1000);
                saved = drawing_->SaveAnnotated(&reason);
                break;
            }
            case 1: {
                // The folder is moved aside during the save and restored before the checks below.
                const std::filesystem::path aside = media_.Folder().string() + ".aside";
                std::filesystem::rename(media_.Folder(), aside);
                saved = drawing_->SaveAnnotated(&reason);
                EXPECT_FALSE(std::filesystem::exists(media_.Folder())) << "nothing made anew";
                std::filesystem::rename(aside, media_.Folder());
                break;
            }
            default: {
                // Read and execute only: entries can be listed but not created.
                std::filesystem::permissions(
                    media_.Folder(),
                    std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
                {
                    const UnprivilegedFileAccess user;
                    // If the unprivileged access cannot be made active, saved stays Saved and the
                    // case is skipped below.
                    if (user.Active()) {
                        saved = drawing_->SaveAnnotated(&reason);
                    }
                }
                // Full permissions are restored before any skip or check, so the folder can be
                // written again afterwards.
                std::filesystem::permissions(media_.Folder(), std::filesystem::perms::owner_all);
                if (saved == Outcome::Saved) {
                    // GTEST_SKIP ends the test; this is the last case.
                    GTEST_SKIP() << "file permissions cannot be put in force";
                }
                break;
            }
        }
        EXPECT_EQ(saved, Outcome::Failed) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        EXPECT_EQ(ReadBytes(path), bytes) << c.what;
        EXPECT_EQ(viewer_->CopyPicture(), shown) << c.what;
        EXPECT_EQ(viewer_->Path(), path) << c.what;
        // The pictures of this and the earlier cases stay; nothing else may be in the folder.
        std::set<std::string> expected;
        for (int k = 0; k <= c.kind; ++k) {
            expected.insert(std::string("VX2020010200000") + std::to_string(k) + ".jpg");
        }
        EXPECT_EQ(Names(media_.Folder()), expected) << c.what << ": no copy, no temporary file";
        // After a failed save, the strokes are still there to save again.
        EXPECT_TRUE(drawing_->HasUnsavedChanges()) << c.what << ": the marks are kept";
        // Cleared so that the next case starts with no marks.
        drawing_->ClearStrokes();
    }
}

TEST_F(DrawingModeTest, OnlyThePictureDrawnOnIsWritten) {
    // A 320 x 240 recording, whose bytes must never change.
    const std::string recording = media_.Recording("VX20200101000010.mp4", {320, 240}, 0);
    const std::string bytes = ReadBytes(recording);
    ASSERT_EQ(viewer_->OpenMediaFile(recording), 1);
    // PrepareAnnotation returns 0 for a recording, so no drawing is prepared on it.
    EXPECT_EQ(drawing_->PrepareAnnotation(), 0);
    Drag({{840, 100}, {900, 100}});
    EXPECT_EQ(drawing_->SaveAnnotated(), Outcome::Nothing);
    EXPECT_EQ(ReadBytes(recording), bytes);

    // Nor is a picture that a recording replaced in the viewer while drawing.
    OpenGrey("VX20200101000011.jpg");
    Drag({{840, 100}, {900, 100}});
    // A recording replaces the picture in the viewer while its marks are unsaved.
    ASSERT_EQ(viewer_->OpenMediaFile(recording), 1);
    EXPECT_EQ(drawing_->SaveAnnotated(), Outcome::Nothing);
    EXPECT_EQ(ReadBytes(recording), bytes);

    // Nor another picture shown meanwhile: the marks belong to the first.
    OpenGrey("VX20200101000012.jpg");
    Drag({{840, 100}, {900, 100}});
    const std::string other =
        media_.Picture("VX20200101000013.jpg", {1280, 720}, QColor(20, 200, 20), 0);
    const std::string otherBytes = ReadBytes(other);
    ASSERT_EQ(viewer_->OpenMediaFile(other), 1);
    // The marks belong to ...012.jpg, which is no longer shown, so nothing is saved onto
    // ...013.jpg.
    EXPECT_EQ(drawing_->SaveAnnotated(), Outcome::Nothing);
    EXPECT_EQ(ReadBytes(other), otherBytes);
    // The four files are the recording and the pictures ...011, ...012 and ...013, with no _m copy
    // among them.
    EXPECT_EQ(Names(media_.Folder()).size(), 4u) << "no marked copy of anything";
}

}  // namespace

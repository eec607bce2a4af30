// The drawing panel and its pen picker: the picker's hit test and face, the
// panel's layout at full and narrow widths, and the commands on a real viewer
// with a picture: tools, lens, zoom, save and its refresh notice, return, and
// the offer to save on leaving.

#include "drawing/MnDrawDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <vector>

#include "drawing/DrawPanelLayout.h"
#include "drawing/DrawWnd.h"
#include "drawing/PenPicker.h"
#include "tests/common/BoxAnswers.h"
#include "tests/common/MediaFolder.h"
#include "tests/common/UnprivilegedFileAccess.h"
#include "tests/drawing/DrawingViewer.h"
#include "ui/MyButton.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"
#include "viewer/ImageWnd.h"

namespace {

// Each case pairs a point in picker coordinates with the pick expected there, or none where no
// strip lies. Points sit on both sides of cell borders so an off-by-one in the hit test shows: x
// 93 and 94 fall in colour cells 0 and 1, and x 210 and y 68 lie just past the colour strip's
// right and bottom edges.
TEST(PenPicker, ClicksPickByStripAndCell) {
    const struct {
        QPoint at;
        std::optional<Pick> pick;
    } cases[] = {
        {{64, 50}, Pick{PickColour, 0}},  // the leftmost column is cell 0
        {{93, 50}, Pick{PickColour, 0}},
        {{94, 50}, Pick{PickColour, 1}},
        {{209, 67}, Pick{PickColour, 4}},
        {{210, 50}, std::nullopt},  // right edge excluded
        {{100, 68}, std::nullopt},  // bottom edge excluded
        {{64, 120}, Pick{PickShape, 0}},
        {{142, 130}, Pick{PickShape, 1}},
        {{143, 130}, Pick{PickShape, 2}},
        {{181, 153}, Pick{PickShape, 2}},
        {{182, 130}, std::nullopt},
        {{62, 205}, Pick{PickEraserSize, 0}},
        {{137, 220}, Pick{PickEraserSize, 2}},
        {{212, 239}, Pick{PickEraserSize, 3}},
        {{212, 300}, Pick{PickPenSize, 3}},
        {{99, 300}, Pick{PickPenSize, 0}},
        {{100, 300}, Pick{PickPenSize, 1}},
        {{100, 260}, std::nullopt},
        {{30, 50}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The streamed coordinates name the failing case in the output.
        EXPECT_EQ(PickAt(c.at), c.pick) << c.at.x() << "," << c.at.y();
    }
}

// At a width of 240 every rectangle has a fixed size and x. A shorter panel moves the bottom
// buttons up by the height lost while pen and picker stay put: 1080 to 1000 moves lens from y 760
// to 680 and back from 960 to 880.
TEST(DrawPanelLayout, FixedFrom240AndScaledBelow) {
    const DrawPanelLayout full = LayOutDrawPanel({240, 1080});
    EXPECT_EQ(full.pen, QRect(20, 10, 220, 80));
    EXPECT_EQ(full.picker, QRect(20, 94, 220, 340));
    EXPECT_EQ(full.lens, QRect(20, 760, 100, 80));
    EXPECT_EQ(full.undo, QRect(140, 760, 100, 80));
    EXPECT_EQ(full.zoomOut, QRect(20, 860, 100, 80));
    EXPECT_EQ(full.zoomIn, QRect(140, 860, 100, 80));
    EXPECT_EQ(full.save, QRect(20, 960, 100, 80));
    EXPECT_EQ(full.back, QRect(140, 960, 100, 80));
    const DrawPanelLayout shorter = LayOutDrawPanel({240, 1000});
    EXPECT_EQ(shorter.lens, QRect(20, 680, 100, 80));
    EXPECT_EQ(shorter.back, QRect(140, 880, 100, 80));
    EXPECT_EQ(shorter.picker, full.picker);
    EXPECT_EQ(LayOutDrawPanel({300, 1000}).back, shorter.back) << "wider changes nothing";
    // The strip of a 1280-pixel screen: two thirds of every size and offset.
    const DrawPanelLayout narrow = LayOutDrawPanel({160, 1000});
    // Below 240 the scale is the width over 240, here 160/240, and each value rounds to the
    // nearest pixel. The picker's 220 x 340 at (20, 94) becomes 147 x 227 at (13, 63). Bottom
    // buttons keep their scaled distance from the bottom: undo's 320 above 1080 becomes 213.3, and
    // 1000 - 213.3 rounds to 787.
    EXPECT_DOUBLE_EQ(narrow.scale, 2.0 / 3.0);
    EXPECT_EQ(narrow.pen, QRect(13, 7, 147, 53));
    EXPECT_EQ(narrow.picker, QRect(13, 63, 147, 227));
    EXPECT_EQ(narrow.undo, QRect(93, 787, 67, 53));
    EXPECT_EQ(narrow.back, QRect(93, 920, 67, 53));
    // QRect::right() is x + width - 1, so 159 is the strip's last column; back's 93 + 67 - 1
    // reaches exactly 159.
    for (const QRect& r : {narrow.pen, narrow.picker, narrow.undo, narrow.zoomIn, narrow.back}) {
        EXPECT_LE(r.right(), 159) << "inside the strip";
    }
}

// Keeps the window messages it is sent.
class MessageLog : public QWidget {
  public:
    // Each entry is a message number and its lParam, in order of arrival.
    std::vector<std::pair<int, std::intptr_t>> messages;

  protected:
    // Window messages arrive as custom events; events for which WindowMessage::Of gives nothing
    // are ignored.
    void customEvent(QEvent* event) override {
        if (const WindowMessage* m = WindowMessage::Of(event)) {
            messages.emplace_back(m->message(), m->lParam());
        }
    }
};

// Each test starts with a 1680 x 1080 viewer in drawing mode, a 240 x 1080 panel inside
// mainWindow_, a 1280 x 720 grey picture open and the page entered.
class DrawPanelTest : public testing::Test {
  protected:
    void SetUp() override {
        viewer_ = std::make_unique<CImageWnd>();
        // The drawing mode must exist before the panel, which is handed a pointer to it.
        drawing_ = &PlugDrawingMode(*viewer_, {1680, 1080});
        viewer_->show();
        // browser_ is where the panel sends its thumbnail refresh notices; mainWindow_ is the
        // parent, which owns the panel and receives page requests.
        panel_ = new CMnDrawDlg(drawing_, &browser_, &mainWindow_);
        panel_->setGeometry(0, 0, 240, 1080);
        mainWindow_.show();
        path_ = media_.Picture("VX20200101000000.jpg", {1280, 720}, QColor(128, 128, 128), 0);
        // The picture is opened before EnterPage, the same order the later tests use when they
        // re-enter the page.
        viewer_->OpenMediaFile(path_);
        panel_->EnterPage();
    }

    void Click(QWidget* widget, QPoint at) {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        // Delivers whatever the click posted, such as messages to the logs, before the caller
        // checks.
        QCoreApplication::sendPostedEvents();
    }
    // Press at (840, 100) and release at (900, 100) in viewer coordinates, sent directly so both
    // are handled before this returns; the tests count one stroke per call.
    void Stroke() {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(840, 100), QPointF(840, 100),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewer_.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(900, 100), QPointF(900, 100),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewer_.get(), &release);
    }
    // The count is cumulative over the whole test, so callers compare against running totals
    // rather than per-save counts.
    int Refreshes() {
        QCoreApplication::sendPostedEvents();
        return static_cast<int>(
            std::count_if(browser_.messages.begin(), browser_.messages.end(),
                          [](const auto& m) { return m.first == WM_REFRESH_THUMB; }));
    }

    MediaFolder media_;
    std::string path_;
    std::unique_ptr<CImageWnd> viewer_;
    CDrawingMode* drawing_ = nullptr;
    MessageLog browser_;
    // Members are destroyed in reverse order, so mainWindow_, and the panel it deletes, go before
    // viewer_ and the drawing mode the panel points to.
    MessageLog mainWindow_;
    CMnDrawDlg* panel_ = nullptr;  // owned by mainWindow_
};

TEST_F(DrawPanelTest, PickerFaceShowsThePicks) {
    CDrawWnd* picker = panel_->Picker();
    ASSERT_EQ(picker->geometry(), QRect(20, 94, 220, 340));
    const QImage before = picker->grab().toImage();
    // The picker face is checked from a grab of its rendering.
    EXPECT_EQ(before.pixel(36, 52), 0xFF000000u) << "black is chosen at first";
    // ORing in the alpha byte changes nothing only when the pixel is already opaque.
    EXPECT_EQ(before.pixel(36, 312), before.pixel(36, 312) | 0xFF000000u);
    EXPECT_NE(before.pixel(36, 312), 0xFF000000u) << "size 0's bar is 4 rows high";

    Click(picker, {137, 50});   // red
    Click(picker, {137, 220});  // eraser size 2
    Click(picker, {212, 300});  // pen size 3
    const QImage after = picker->grab().toImage();
    EXPECT_EQ(after.pixel(36, 52), 0xFFFF0100u);
    EXPECT_EQ(after.pixel(137, 220), 0xFFFF0000u) << "the red outline's left edge";
    EXPECT_EQ(after.pixel(36, 312), 0xFF000000u) << "size 3's bar is 16 rows high";
    EXPECT_EQ(picker->ColourIndex(), 2);
    EXPECT_EQ(picker->EraserSize(), 2);
    EXPECT_EQ(picker->PenSize(), 3);

    // At the strip width of a 1280-pixel screen the face and the clicks scale together.
    panel_->resize(160, 1000);
    ASSERT_EQ(picker->size(), QSize(147, 227));
    // The full-width point (190, 50), multiplied by 147 and divided by 220 with rounding, becomes
    // (127, 33) and must still land in colour cell 4.
    Click(picker, {QPoint(64 + 29 * 4 + 10, 50) * 147 / 220});  // blue
    EXPECT_EQ(picker->ColourIndex(), 4);
    EXPECT_EQ(picker->grab().toImage().pixel(QPoint(36, 52) * 147 / 220), 0xFF0566D3u);
}

TEST_F(DrawPanelTest, ToolsLensAndZoom) {
    EXPECT_EQ(drawing_->GetTool(), CDrawingMode::ToolPen);
    CMyButton* lens = panel_->Button(CMnDrawDlg::IdLens);
    // OnLens toggles: the first call selects the lens, the second leaves no tool at all rather
    // than going back to the pen.
    panel_->OnLens();
    EXPECT_EQ(drawing_->GetTool(), CDrawingMode::ToolLens);
    EXPECT_TRUE(lens->ShowsPressedLook());
    panel_->OnLens();
    EXPECT_EQ(drawing_->GetTool(), CDrawingMode::ToolNone);
    EXPECT_FALSE(lens->ShowsPressedLook());

    // A pick from the picker while the lens is on releases the lens button too.
    panel_->OnLens();
    // An eraser-size pick switches the tool to the eraser and drops the lens button's pressed
    // look.
    Click(panel_->Picker(), {137, 220});  // eraser size 2
    EXPECT_EQ(drawing_->GetTool(), CDrawingMode::ToolEraser);
    EXPECT_FALSE(lens->ShowsPressedLook());
    Stroke();
    ASSERT_EQ(drawing_->Layer().Strokes().size(), 1u);
    EXPECT_EQ(drawing_->Layer().Strokes()[0].type, StrokeEraser);
    EXPECT_EQ(drawing_->Layer().Strokes()[0].size, 2);
    // A colour returns to the pen with the last shape and size.
    Click(panel_->Picker(), {150, 130});  // shape 2
    Click(panel_->Picker(), {100, 300});  // pen size 1
    Click(panel_->Picker(), {137, 220});  // the eraser again
    Click(panel_->Picker(), {180, 50});   // green
    EXPECT_EQ(drawing_->GetTool(), CDrawingMode::ToolPen);
    Stroke();
    // The leading :: is needed because the fixture's Stroke method hides the Stroke type.
    const ::Stroke& pen = drawing_->Layer().Strokes().back();
    EXPECT_EQ(pen.type, StrokePen);
    EXPECT_EQ(pen.shape, 2);
    EXPECT_EQ(pen.size, 1);
    EXPECT_EQ(pen.colour, 0xFF0AFA04u);

    // One OnZoomOut undoes two OnZoomIn calls, so zooming out returns straight to the unzoomed
    // view.
    panel_->OnZoomIn();
    panel_->OnZoomIn();
    EXPECT_TRUE(drawing_->IsZoomed());
    panel_->OnZoomOut();
    EXPECT_FALSE(drawing_->IsZoomed());
}

TEST_F(DrawPanelTest, SaveTellsTheBrowserOnlyAfterAWrite) {
    // OnSave gives 1 when it wrote the drawing and 0 otherwise; with no strokes it writes nothing
    // and posts no refresh.
    EXPECT_EQ(panel_->OnSave(), 0);
    EXPECT_EQ(Refreshes(), 0) << "nothing to save";
    Stroke();
    EXPECT_EQ(panel_->OnSave(), 1);
    EXPECT_EQ(Refreshes(), 1);
    // A second save with no new strokes writes nothing, so the refresh count stays at 1.
    EXPECT_EQ(panel_->OnSave(), 0);
    EXPECT_EQ(Refreshes(), 1) << "nothing new";

    Stroke();
    // Owner read and execute only, so no file can be created in the folder and the next save must
    // fail.
    std::filesystem::permissions(
        media_.Folder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        const UnprivilegedFileAccess user;
        // The failed-save checks run only when user.Active() holds.
        if (user.Active()) {
            // BoxAnswers answers the message box with Ok and records its text.
            BoxAnswers answers({QMessageBox::Ok});
            EXPECT_EQ(panel_->OnSave(), 0);
            EXPECT_EQ(answers.texts, std::vector<QString>{QStringLiteral(
                                         "The drawing was not saved: the patient folder "
                                         "cannot be written.")})
                << "a failed save says why on the page";
            EXPECT_EQ(Refreshes(), 1) << "a failed write posts no refresh";
        }
    }
    // Write access comes back so later saves in the test can succeed.
    std::filesystem::permissions(media_.Folder(), std::filesystem::perms::owner_all);

    // Return asks the main window, by a posted WM_SHOW_PAGE, for the playback page.
    panel_->OnReturn();
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(mainWindow_.messages.empty());
    EXPECT_EQ(mainWindow_.messages.back(),
              (std::pair<int, std::intptr_t>(WM_SHOW_PAGE, PagePlayback)));
}

// LeavePage gives false to stay on the page and true to leave it.
TEST_F(DrawPanelTest, LeavingOffersToSaveUnsavedStrokes) {
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The picture's bytes are read before any save so it can be shown never to change.
    const std::string before = read(path_);
    Stroke();
    {
        // Cancel stays on the page with the marks.
        BoxAnswers answers({QMessageBox::Cancel});
        // Cancel keeps the page; the question is asked once, with Yes as the default button.
        EXPECT_FALSE(panel_->LeavePage());
        ASSERT_EQ(answers.texts, std::vector<QString>{QStringLiteral("Save the drawing?")});
        EXPECT_EQ(answers.defaults, std::vector<QMessageBox::StandardButton>{QMessageBox::Yes});
    }
    EXPECT_TRUE(drawing_->HasUnsavedChanges());
    {
        // No leaves the page and releases the strokes unsaved, so no refresh is posted.
        BoxAnswers answers({QMessageBox::No});
        EXPECT_TRUE(panel_->LeavePage());
        EXPECT_EQ(answers.texts.size(), 1u);
    }
    EXPECT_FALSE(drawing_->Layer().HasLayer()) << "the strokes are released";
    EXPECT_EQ(Refreshes(), 0);

    // Reopening and re-entering gives a fresh layer; pen size 3 makes a thick mark for the pixel
    // check below.
    viewer_->OpenMediaFile(path_);
    panel_->EnterPage();
    drawing_->SetPenSize(3);
    Stroke();
    // Yes with a save that fails: the reason, and the page stays with its marks.
    std::filesystem::permissions(
        media_.Folder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        const UnprivilegedFileAccess user;
        if (user.Active()) {
            // Yes to the question, then Ok to the failure notice: two boxes, and the page stays.
            BoxAnswers answers({QMessageBox::Yes, QMessageBox::Ok});
            EXPECT_FALSE(panel_->LeavePage());
            EXPECT_EQ(answers.texts.size(), 2u);
            EXPECT_TRUE(drawing_->HasUnsavedChanges());
        }
    }
    std::filesystem::permissions(media_.Folder(), std::filesystem::perms::owner_all);
    {
        // With write access back, Yes saves, leaves, and posts exactly one refresh.
        BoxAnswers answers({QMessageBox::Yes});
        EXPECT_TRUE(panel_->LeavePage());
        EXPECT_EQ(answers.texts.size(), 1u);
    }
    EXPECT_EQ(Refreshes(), 1);
    EXPECT_EQ(read(path_), before) << "the picture taken is never written";
    // The marks go to a separate _m copy; its pixel at (660, 25) must be dark, below grey 60,
    // where the picture itself is grey 128.
    EXPECT_LT(
        qGray(QImage(QString::fromStdString(media_.Path("VX20200101000000_m.jpg"))).pixel(660, 25)),
        60);

    // Nothing new: no question.
    viewer_->OpenMediaFile(path_);
    panel_->EnterPage();
    // BoxAnswers with no answers records any box shown; none must appear when nothing was drawn
    // since entering.
    BoxAnswers none({});
    EXPECT_TRUE(panel_->LeavePage());
    EXPECT_TRUE(none.texts.empty());
}

}  // namespace

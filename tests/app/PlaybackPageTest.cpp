// The playback page in the main window: entering it lists the current
// patient's media, a choice opens in the viewer, Return empties both and
// shows the home screen.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/SorvendiDlg.h"
#include "browser/BmpFileWnd.h"
#include "browser/MnPlayDlg.h"
#include "drawing/DrawingMode.h"
#include "drawing/MnDrawDlg.h"
#include "tests/app/MainWindowDriver.h"
#include "tests/common/BoxAnswers.h"
#include "tests/common/ModalAnswerer.h"
#include "tests/common/RunUntil.h"
#include "tests/common/TempProgramFolder.h"
#include "ui/Pages.h"
#include "viewer/ImageWnd.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stroke across the middle of the viewer.
void DragAcross(CImageWnd* viewer) {
    const QPoint from(viewer->width() / 2, viewer->height() / 2);
    for (const auto& [type, at, held] :
         {std::tuple{QEvent::MouseButtonPress, from, Qt::LeftButton},
          std::tuple{QEvent::MouseMove, from + QPoint(40, 0), Qt::LeftButton},
          std::tuple{QEvent::MouseButtonRelease, from + QPoint(60, 0), Qt::NoButton}}) {
        QMouseEvent event(type, QPointF(at), viewer->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          Qt::MouseButtons(held), Qt::NoModifier);
        QApplication::sendEvent(viewer, &event);
    }
}

// A mid-grey picture of patient Anna, as a camera takes it.
fs::path WriteGreyPicture(const TempProgramFolder& program) {
    program.Write("syscfg.ini", "[Patient]\nname=Anna\n");
    const fs::path picture = program / "patientdata/Anna/VX20200101000000.jpg";
    fs::create_directories(picture.parent_path());
    QImage grey(1280, 720, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    grey.save(QString::fromStdString(picture.string()));
    return picture;
}

TEST(PlaybackPage, ListsTheCurrentPatientAndReturnsHome) {
    TempProgramFolder program;
    program.Write("syscfg.ini", "[Patient]\nname=Anna\n");
    const fs::path anna = program / "patientdata/Anna";
    fs::create_directories(anna);
    QImage(320, 240, QImage::Format_RGB32)
        .save(QString::fromStdString((anna / "older.jpg").string()));
    QImage(320, 240, QImage::Format_RGB32)
        .save(QString::fromStdString((anna / "newer.png").string()));
    fs::last_write_time(anna / "older.jpg",
                        fs::last_write_time(anna / "newer.png") - std::chrono::hours(1));
    fs::create_directories(program / "patientdata/Bert");
    QImage(320, 240, QImage::Format_RGB32)
        .save(QString::fromStdString((program / "patientdata/Bert/b.jpg").string()));

    CSorvendiDlg window;
    window.Initialise();
    ASSERT_TRUE(EndSplash(window));
    ASSERT_TRUE(ShowPage(window, PagePlayback));
    CMnPlayDlg* browser = window.BrowserPanel();
    const ThumbColumn& column = browser->ThumbWnd()->Column();
    ASSERT_TRUE(RunUntil([&] { return column.Count() == 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(column.Item(0).path, (anna / "newer.png").string());
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(window.Viewer()->isVisible());
    EXPECT_EQ(browser->geometry().right(), window.rect().right());
    EXPECT_EQ(window.Viewer()->geometry().right() + 1, browser->geometry().left());

    browser->ThumbWnd()->SelectItem(1);
    ASSERT_TRUE(RunUntil([&] { return window.Viewer()->Path() == (anna / "older.jpg").string(); }));
    EXPECT_TRUE(window.Viewer()->ShowsPicture());

    browser->OnReturn();
    ASSERT_TRUE(RunUntil([&] { return window.CurrentPage() == PageHome; }));
    EXPECT_EQ(column.Count(), 0);
    EXPECT_TRUE(window.Viewer()->Path().empty());
    EXPECT_FALSE(window.Viewer()->isVisible());
    EXPECT_FALSE(browser->isVisible());
}

// The browser's edit command opens the drawing page on the chosen picture; a
// stroke saved there lands in a marked copy beside the untouched picture,
// Ends the splash, opens the playback page on a folder of one picture and
// shows that picture in the viewer.
bool ShowTheOnePicture(CSorvendiDlg& window) {
    if (!EndSplash(window) || !ShowPage(window, PagePlayback)) {
        return false;
    }
    CMnPlayDlg* browser = window.BrowserPanel();
    if (!RunUntil([&] { return browser->ThumbWnd()->Column().Count() == 1; },
                  std::chrono::seconds(20))) {
        return false;
    }
    browser->ThumbWnd()->SelectItem(0);
    return RunUntil([&] { return window.Viewer()->ShowsPicture(); });
}

// Return goes back to the browser with the copy chosen, asking first only
// when strokes are unsaved, and closing the program with unsaved strokes asks.
TEST(PlaybackPage, DrawingPageSavesAMarkedCopyAndReturns) {
    TempProgramFolder program;
    const fs::path picture = WriteGreyPicture(program);
    const fs::path copy = program / "patientdata/Anna/VX20200101000000_m.jpg";
    const std::string original = Bytes(picture);

    CSorvendiDlg window;
    window.Initialise();
    ASSERT_TRUE(ShowTheOnePicture(window));
    CMnPlayDlg* browser = window.BrowserPanel();
    CImageWnd* viewer = window.Viewer();
    const auto drag = [viewer] { DragAcross(viewer); };

    browser->OnEdit();
    ASSERT_TRUE(RunUntil([&] { return window.CurrentPage() == PageDrawing; }));
    CMnDrawDlg* panel = window.DrawingPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(browser->isVisible());
    EXPECT_EQ(viewer->geometry().right() + 1, panel->geometry().left());
    drag();
    EXPECT_EQ(panel->OnSave(), 1);
    EXPECT_EQ(Bytes(picture), original) << "the picture taken is never written";
    const std::string saved = Bytes(copy);
    EXPECT_FALSE(saved.empty());
    panel->OnReturn();
    {
        BoxAnswers none({});
        ASSERT_TRUE(RunUntil([&] { return window.CurrentPage() == PagePlayback; }));
        EXPECT_TRUE(none.texts.empty()) << "nothing unsaved, nothing asked";
    }
    EXPECT_TRUE(browser->isVisible());
    // The copy is listed beside the picture, newest first, and chosen.
    const ThumbColumn& column = browser->ThumbWnd()->Column();
    ASSERT_TRUE(RunUntil([&] { return column.Count() == 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(column.Item(0).path, copy.string());
    EXPECT_EQ(column.Chosen(), 0);

    // Unsaved strokes: the question, answered No, leaves both files as they were.
    browser->ThumbWnd()->SelectItem(1);
    ASSERT_TRUE(
        RunUntil([&] { return viewer->ShowsPicture() && viewer->Path() == picture.string(); }));
    browser->OnEdit();
    ASSERT_TRUE(RunUntil([&] { return window.CurrentPage() == PageDrawing; }));
    drag();
    {
        BoxAnswers answers({QMessageBox::No});
        panel->OnReturn();
        ASSERT_TRUE(RunUntil([&] { return window.CurrentPage() == PagePlayback; }));
        EXPECT_EQ(answers.texts, std::vector<QString>{QStringLiteral("Save the drawing?")});
    }
    EXPECT_EQ(Bytes(picture), original);
    EXPECT_EQ(Bytes(copy), saved);

    // Closing the program with unsaved strokes asks too; Cancel keeps it open.
    browser->ThumbWnd()->SelectItem(1);
    ASSERT_TRUE(
        RunUntil([&] { return viewer->ShowsPicture() && viewer->Path() == picture.string(); }));
    browser->OnEdit();
    ASSERT_TRUE(RunUntil([&] { return window.CurrentPage() == PageDrawing; }));
    drag();
    {
        BoxAnswers answers({QMessageBox::Cancel});
        EXPECT_FALSE(window.close());
        EXPECT_EQ(answers.texts, std::vector<QString>{QStringLiteral("Save the drawing?")});
    }
    EXPECT_EQ(window.CurrentPage(), PageDrawing);
    {
        BoxAnswers answers({QMessageBox::Yes});
        EXPECT_TRUE(window.close());
        EXPECT_EQ(answers.texts.size(), 1u);
    }
    EXPECT_TRUE(fs::exists(program / "patientdata/Anna/VX20200101000000_m2.jpg"));
    EXPECT_EQ(Bytes(picture), original);
}

// Runs `start` in an event loop of the program's own (as QApplication::exec
// runs it; dialogs run theirs inside) until `done` holds or 20 s pass.
void RunInOwnLoop(const std::function<void()>& start, const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer::singleShot(0, start);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(10);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
}

// A signal (a logout, a shutdown) on the drawing page: the program ends asking
// nothing, the unsaved strokes in their marked copy, the picture untouched. A
// question open at that moment is closed as Cancel first, and the end follows
// once its own event loop has returned.
TEST(PlaybackPage, AnEndBySignalSavesUnsavedStrokesWithoutAsking) {
    for (const bool questionOpen : {false, true}) {
        SCOPED_TRACE(questionOpen ? "with the question open" : "on the page");
        TempProgramFolder program;
        const fs::path picture = WriteGreyPicture(program);
        const std::string original = Bytes(picture);
        CSorvendiDlg window;
        window.Initialise();
        ASSERT_TRUE(ShowTheOnePicture(window));
        window.BrowserPanel()->OnEdit();
        ASSERT_TRUE(RunUntil([&] { return window.CurrentPage() == PageDrawing; }));
        DragAcross(window.Viewer());

        // Seen, never answered: the end must do without.
        QStringList questions;
        const QWidget* modalAtEnd = nullptr;
        const ModalAnswerer seen([&](QWidget& modal) {
            if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                questions << box->text();
            }
            window.EndWithoutQuestions();
        });
        RunInOwnLoop(
            [&] {
                if (questionOpen) {
                    window.DrawingPanel()->OnReturn();  // asks "Save the drawing?"
                } else {
                    window.EndWithoutQuestions();
                }
            },
            [&] {
                modalAtEnd = QApplication::activeModalWidget();
                return !window.isVisible();
            });
        EXPECT_FALSE(window.isVisible()) << "the program did not end";
        EXPECT_EQ(modalAtEnd, nullptr) << "the end came with a dialog still open";
        EXPECT_EQ(questions,
                  questionOpen ? QStringList{QStringLiteral("Save the drawing?")} : QStringList{});
        const fs::path copy = program / "patientdata/Anna/VX20200101000000_m.jpg";
        EXPECT_TRUE(fs::exists(copy)) << "the strokes were not saved";
        EXPECT_NE(Bytes(copy), original);
        EXPECT_EQ(Bytes(picture), original) << "the picture taken is never written";
    }
}

}  // namespace

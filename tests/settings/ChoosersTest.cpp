// The two modal choosers of the settings page, run with the application's
// Escape filter installed as in the program. Escape is typed into the dialog's
// native window, the road a real key press takes, so the filter sees it first.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/EscapeFilter.h"
#include "settings/DSDlg.h"
#include "settings/LangText.h"
#include "settings/LgSelDlg.h"
#include "store/MediaPaths.h"
#include "tests/common/DrawnTexts.h"
#include "tests/common/MouseInput.h"
#include "ui/DrawingHelpers.h"
#include "ui/MyButton.h"
#include "ui/MyListCtrl.h"

namespace {

// Before any dialog is built, each test sets the application folder to the program directory and
// installs an EscapeFilter on the whole application. The destructor removes the filter again, so
// each test starts with exactly one filter installed.
class Choosers : public ::testing::Test {
  protected:
    Choosers() {
        SetAppFolder(ORVEX_PROGRAM_DIR);
        qApp->installEventFilter(&filter_);
    }
    ~Choosers() override { qApp->removeEventFilter(&filter_); }

    // Runs the dialog modally; `act` runs once it shows. The dialog's result,
    // or -1 when it was still open long after.
    static int Run(QDialog& dialog, const std::function<void()>& act) {
        // A zero-delay timer fires only once exec() has entered its event loop, so act runs with
        // the dialog already showing.
        QTimer::singleShot(0, &dialog, act);
        // After ten seconds a dialog that is still open is ended with -1, so a test whose act
        // never closes it fails instead of hanging.
        QTimer::singleShot(10000, &dialog, [&dialog] { dialog.done(-1); });
        return dialog.exec();
    }

    static void TypeEscape(QDialog& dialog) {
        // Call this only once the dialog is shown, because windowHandle() has no native window
        // before that, and the key is delivered to that window.
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
    }

  private:
    QObject mainWindow_;
    // Declared after mainWindow_, the filter is built after the object it is given and destroyed
    // before it.
    EscapeFilter filter_{&mainWindow_};
};

// The first pixel where a layout's normal and pressed pictures differ, and the
// two colours there.
struct Telltale {
    QPoint at;
    QRgb normal;
    QRgb pressed;
};

// Scans the layout's _N and _F pictures row by row for the first pixel that is opaque in both and
// whose red and green differences sum to more than 60. That one pixel of a grabbed button then
// tells which picture it drew. The pressed picture must be at least as large as the normal one.
Telltale FindTelltale(int layout) {
    static const char* const kNames[kDualScreenLayouts] = {"DS_S1",  "DS_S2",   "DS_1B2",
                                                           "DS_2B1", "DS_1IN2", "DS_2IN1"};
    const QString name = QString::fromLatin1(kNames[layout]);
    const QImage normal =
        QImage(InterfacePicturePath(name + "_N.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage pressed =
        QImage(InterfacePicturePath(name + "_F.png")).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x) {
            const QRgb n = normal.pixel(x, y);
            const QRgb p = pressed.pixel(x, y);
            if (qAlpha(n) == 255 && qAlpha(p) == 255 &&
                std::abs(qGreen(n) - qGreen(p)) + std::abs(qRed(n) - qRed(p)) > 60) {
                return {{x, y}, n, p};
            }
        }
    }
    // With no such pixel the test fails, and the returned point and colours are zero.
    ADD_FAILURE() << "the pictures of layout " << layout << " do not differ";
    return {};
}

TEST_F(Choosers, DualScreenPresetHoldsThatButtonOnly) {
    CDSDlg dialog;
    // Before SetLayout no layout is chosen.
    EXPECT_EQ(dialog.LayoutNumber(), -1);
    dialog.SetLayout(3);
    EXPECT_EQ(dialog.LayoutNumber(), 3);
    for (int layout = 0; layout < kDualScreenLayouts; ++layout) {
        CMyButton& button = *dialog.Button(layout);
        EXPECT_EQ(button.IsHeld() != 0, layout == 3) << layout;
        EXPECT_EQ(button.size(), QSize(220, 150)) << layout;  // sized to its picture
        const Telltale t = FindTelltale(layout);
        const QRgb shown = button.grab().toImage().pixel(t.at);
        // Only the held button, layout 3, shows its pressed colour at the telltale pixel; the
        // other five show their normal colour.
        EXPECT_EQ(shown, layout == 3 ? t.pressed : t.normal) << layout;
    }
    // Bottom row, middle: the button stands where the dialog units say.
    EXPECT_EQ(dialog.Button(3)->pos(), QPoint(324, 211));
    // 9 lies outside the six layouts, so every hold is cleared and none is set.
    dialog.SetLayout(9);
    for (int layout = 0; layout < kDualScreenLayouts; ++layout) {
        EXPECT_EQ(dialog.Button(layout)->IsHeld(), 0) << layout;
    }
}

TEST_F(Choosers, DualScreenClickChoosesEscapeCancels) {
    const struct {
        const char* name;
        int click;  // the button clicked, or -1 for Escape
        int result;
        int layout;
    } kCases[] = {
        {"top left", 0, QDialog::Accepted, 0},
        {"bottom right", 5, QDialog::Accepted, 5},
        {"top middle", 2, QDialog::Accepted, 2},
        {"Escape", -1, QDialog::Rejected, 3},
    };
    // Each case takes a fresh dialog preset to layout 3. A click accepts and makes the clicked
    // layout the answer, while Escape rejects and leaves the preset 3.
    for (const auto& c : kCases) {
        CDSDlg dialog;
        dialog.SetLayout(3);
        const int result = Run(dialog, [&] {
            if (c.click >= 0) {
                QTest::mouseClick(dialog.Button(c.click), Qt::LeftButton);
            } else {
                TypeEscape(dialog);
            }
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(dialog.LayoutNumber(), c.layout) << c.name;
        if (c.click >= 0) {
            EXPECT_EQ(dialog.Button(c.click)->IsHeld(), 1) << c.name;
        }
    }
}

// With the filter installed, Escape must not close a plain QDialog: it is still visible right
// after the key, and only the explicit accept ends it.
TEST_F(Choosers, OtherDialogsStillNeverSeeEscape) {
    QDialog plain;
    bool stayedOpen = false;
    const int result = Run(plain, [&] {
        TypeEscape(plain);
        stayedOpen = plain.isVisible();
        plain.accept();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(Choosers, LanguageListShowsEveryLanguageWithoutScrolling) {
    CLgSelDlg dialog(7);
    // Language 7 is German, so both the title and the drawn heading read Sprache.
    EXPECT_EQ(dialog.windowTitle(), "Sprache");
    CMyListCtrl& list = *dialog.List();
    dialog.show();
    ASSERT_EQ(list.GetItemCount(), kLanguageCount);
    EXPECT_EQ(list.Header().height(), 2 * list.Header().NaturalHeight());
    for (int row = 0; row < kLanguageCount; ++row) {
        EXPECT_EQ(list.GetItemText(row, 0), GetLangText(row, 33)) << row;
        EXPECT_EQ(list.rowHeight(row), 64) << row;
        // Each row lies wholly inside the viewport, and a scroll bar maximum of 0 confirms that
        // the list needs no scrolling.
        EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.model()->index(row, 0))))
            << row;
    }
    EXPECT_EQ(list.verticalScrollBar()->maximum(), 0);
    // Showing the list selects no row.
    EXPECT_EQ(dialog.Selection(), -1);
    // Headed, like its title, with the word for language.
    bool headed = false;
    for (const DrawnText& drawn : DrawnTextsOf(dialog)) {
        headed |= drawn.text == "Sprache";
    }
    EXPECT_TRUE(headed);
}

TEST_F(Choosers, LanguageListAnswers) {
    const struct {
        const char* name;
        std::function<void(CLgSelDlg&)> act;
        int result;
        int selection;
    } kCases[] = {
        {"double click on Deutsch",
         [](CLgSelDlg& d) {
             CMyListCtrl& list = *d.List();
             DoubleClick(*list.viewport(), list.visualRect(list.model()->index(7, 0)).center());
         },
         QDialog::Accepted, 7},
        {"a click, then Escape",
         [](CLgSelDlg& d) {
             CMyListCtrl& list = *d.List();
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                               list.visualRect(list.model()->index(7, 0)).center());
             // A failed check here returns only from the lambda, so Escape is not typed and the
             // run ends through the ten-second fallback with -1.
             ASSERT_EQ(d.Selection(), 7);
             TypeEscape(d);
         },
         QDialog::Rejected, 7},
        {"Enter with nothing selected",
         [](CLgSelDlg& d) { QTest::keyClick(d.windowHandle(), Qt::Key_Return); }, QDialog::Accepted,
         -1},
        {"a click, then Enter",
         [](CLgSelDlg& d) {
             CMyListCtrl& list = *d.List();
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                               list.visualRect(list.model()->index(1, 0)).center());
             // Key_Enter, the keypad key, accepts just as Return does and keeps the clicked row 1
             // as the selection.
             QTest::keyClick(d.windowHandle(), Qt::Key_Enter);
         },
         QDialog::Accepted, 1},
    };
    for (const auto& c : kCases) {
        // Every case starts from language 0, so the answers differ only by what act does.
        CLgSelDlg dialog(0);
        EXPECT_EQ(Run(dialog, [&] { c.act(dialog); }), c.result) << c.name;
        EXPECT_EQ(dialog.Selection(), c.selection) << c.name;
    }
}

}  // namespace

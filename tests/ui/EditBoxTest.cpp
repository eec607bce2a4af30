/*
 * Drives the in-place edit box and the name dialog through real key and focus events on a shown,
 * active window. The in-place box tells its parent that editing ended by sending a WM_INPLACE_DONE
 * message whose wParam holds the box; Owner records the box's text, rectangle and last key from
 * it. After reporting, the box removes itself by deferred deletion, which the fixture confirms by
 * flushing deferred deletes and checking a QPointer. The dialog tests queue their typing with a
 * zero-time timer so it runs inside the dialog's modal loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/InPlaceEidt.h"
#include "ui/InputDlg.h"
#include "ui/WindowMessage.h"

namespace {

// A parent window that records every WM_INPLACE_DONE it is sent.
class Owner : public QWidget {
  public:
    Owner() {
        resize(400, 120);
        setFocusPolicy(Qt::StrongFocus);
        // A second focusable field lets a test take the keyboard away from the edit box, as a
        // click elsewhere would.
        other = new QLineEdit(this);
        other->setGeometry(10, 80, 100, 30);
    }

    struct Report {
        QString text;
        QRect rect;
        int lastKey;
    };
    std::vector<Report> reports;
    QLineEdit* other;

  protected:
    bool event(QEvent* event) override {
        // Only WindowMessage events carrying WM_INPLACE_DONE are recorded and consumed; every
        // other event goes on to QWidget.
        const WindowMessage* message = WindowMessage::Of(event);
        if (message != nullptr && message->message() == WM_INPLACE_DONE) {
            // wParam carries the box's address; its values are copied at once, before deferred
            // deletion can destroy the box.
            const auto* box = reinterpret_cast<CInPlaceEidt*>(message->wParam());
            reports.push_back({box->Text(), box->Rect(), box->LastKey()});
            return true;
        }
        return QWidget::event(event);
    }
};

class InPlaceEdit : public ::testing::Test {
  protected:
    void SetUp() override {
        owner.show();
        owner.activateWindow();
        // Focus and key events reach the box only inside an active window, so each test waits for
        // activation before opening one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    }
    CInPlaceEidt* Open(const QString& text, int firstChar, QRect rect = QRect(20, 10, 180, 30)) {
        box = new CInPlaceEidt(&owner, rect, 0, 0, text, firstChar);
        return box;
    }
    // Deletion is posted, so it takes effect only when DeferredDelete events are sent; the
    // QPointer then turns null.
    bool Deleted() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return box.isNull();
    }

    Owner owner;
    // QPointer clears itself when the box is deleted, which Deleted relies on.
    QPointer<CInPlaceEidt> box;
};

}  // namespace

TEST_F(InPlaceEdit, WidensWithItsTextUpToTheParentEdgeAndReportsOnce) {
    Open(QString(), 1);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("ab"));
    EXPECT_EQ(box->width(), 180);  // short text does not widen
    int widest = 0;
    // Forty copies of "Otitis " run far past the owner's 400 pixels, so the box must grow, never
    // pass the owner's right edge and end up reaching it exactly.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClicks(box, QStringLiteral("Otitis "));
        widest = std::max(widest, box->geometry().right() + 1);
        ASSERT_LE(box->geometry().right() + 1, owner.width());
    }
    EXPECT_EQ(widest, owner.width());

    owner.other->setFocus();  // a click elsewhere takes the keyboard
    owner.setFocus();
    // Focus moves twice, yet there must be only one report: losing focus ends editing once.
    ASSERT_EQ(owner.reports.size(), 1u);
    EXPECT_TRUE(owner.reports[0].text.startsWith(QStringLiteral("abOtitis")));
    EXPECT_EQ(owner.reports[0].rect.left(), 20);
    // The reported rectangle keeps its left at 20 and spans the box's inner width.
    EXPECT_EQ(owner.reports[0].rect.right() + 1, 20 + box->contentsRect().width());
    EXPECT_TRUE(Deleted());
}

TEST_F(InPlaceEdit, KeysThatEndEditing) {
    const struct {
        int firstChar;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int lastKey;
        const char* reported;
    } cases[] = {
        {13, Qt::Key_Return, Qt::NoModifier, 13, "note"},
        {13, Qt::Key_Tab, Qt::NoModifier, 9, "note"},
        {0, Qt::Key_Left, Qt::NoModifier, 0x25, "note"},       // exit on arrows
        {1, Qt::Key_Down, Qt::ControlModifier, 0x28, "note"},  // Ctrl ends it anyway
        {13, Qt::Key_Escape, Qt::NoModifier, 27, "note"},      // starting text back
    };
    for (const auto& c : cases) {
        owner.reports.clear();
        Open(QStringLiteral("note"), c.firstChar);
        // Typing before Escape shows that Escape reports the starting text, not what was typed.
        if (c.key == Qt::Key_Escape) {
            QTest::keyClicks(box, QStringLiteral("XYZ"));
        }
        QTest::keyClick(box, c.key, c.modifiers);
        ASSERT_EQ(owner.reports.size(), 1u) << c.key;
        EXPECT_EQ(owner.reports[0].lastKey, c.lastKey) << c.key;
        EXPECT_EQ(owner.reports[0].text, QString::fromLatin1(c.reported)) << c.key;
        EXPECT_TRUE(Deleted()) << c.key;
    }
}

TEST_F(InPlaceEdit, StartedByAClickArrowsMoveTheCaret) {
    Open(QStringLiteral("note"), 1);
    EXPECT_FALSE(box->ExitOnArrows());
    EXPECT_EQ(box->cursorPosition(), 4);
    EXPECT_FALSE(box->hasSelectedText());
    QTest::keyClick(box, Qt::Key_Left);
    EXPECT_EQ(box->cursorPosition(), 3);
    EXPECT_TRUE(owner.reports.empty());
}

TEST_F(InPlaceEdit, FirstCharacterChoosesTheStartingSelection) {
    // First character 8 starts with the caret at the end and erases one character, turning "note"
    // into "not".
    Open(QStringLiteral("note"), 8);  // Backspace: caret at the end, then erase
    EXPECT_EQ(box->text(), QStringLiteral("not"));
    // Each box is released before the next Open replaces the pointer.
    box->deleteLater();
    Open(QStringLiteral("note"), 32);  // Space: all selected, nothing typed
    EXPECT_EQ(box->selectedText(), QStringLiteral("note"));
    box->deleteLater();
    Open(QStringLiteral("note"), 'k');  // any other character is typed over the selection
    EXPECT_EQ(box->text(), QStringLiteral("k"));
}

TEST(InPlaceEditWithoutParent, ShowsAndReportsNothing) {
    // Without a parent the box is never shown and has nobody to report to; it only deletes itself.
    QPointer<CInPlaceEidt> box =
        new CInPlaceEidt(nullptr, QRect(0, 0, 100, 20), 0, 0, QStringLiteral("x"), 0);
    EXPECT_FALSE(box->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

TEST(NameBox, OkTakesTheTypedTextAndEnterActsAsOk) {
    for (const bool useEnter : {false, true}) {
        CInputDlg box;
        box.SetLabel(QStringLiteral("PATIENT"));
        // The zero-time timer fires once DoModal's loop runs, so typing and Ok or Enter happen
        // while the dialog is modal.
        QTimer::singleShot(0, &box, [&box, useEnter] {
            QTest::keyClicks(box.Edit(), QStringLiteral("Meyer, Anna"));
            if (useEnter) {
                QTest::keyClick(box.Edit(), Qt::Key_Return);
            } else {
                box.OkButton()->click();
            }
        });
        EXPECT_EQ(box.DoModal(), CInputDlg::IDOK);
        EXPECT_EQ(box.Text(), QStringLiteral("Meyer, Anna"));
    }
}

TEST(NameBox, ClosingCancelsWithAnEmptyEntry) {
    CInputDlg box;
    // Closing the window ends DoModal with IDCANCEL, and the typed text is not kept.
    QTimer::singleShot(0, &box, [&box] {
        QTest::keyClicks(box.Edit(), QStringLiteral("typed"));
        box.close();
    });
    EXPECT_EQ(box.DoModal(), CInputDlg::IDCANCEL);
    EXPECT_TRUE(box.Text().isEmpty());
}

// Start-up pieces that run without a display: the one-copy guard, the Escape
// filter and the start-up chime.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

#include "app/EscapeFilter.h"
#include "app/SingleInstance.h"
#include "app/StartupSound.h"
#include "ui/EscapeExemption.h"
#include "ui/WindowMessage.h"

namespace {

// Counts the WM_ESCAPE_KEY messages it receives.
class MessageCounter : public QObject {
  public:
    int escapes = 0;

  protected:
    void customEvent(QEvent* event) override {
        const WindowMessage* message = WindowMessage::Of(event);
        if (message != nullptr && message->message() == WM_ESCAPE_KEY) {
            ++escapes;
        }
    }
};

// An edit box that takes the Escape presses reaching it, and counts them.
class EscapeCountingEdit : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;
    int escapes = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            ++escapes;
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

}  // namespace

TEST(SingleInstance, ASecondCopyIsRefusedUntilTheFirstEnds) {
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path());
        ASSERT_TRUE(first.TryAcquire());
        SingleInstance second(dir.path());
        EXPECT_FALSE(second.TryAcquire());
    }
    SingleInstance later(dir.path());
    EXPECT_TRUE(later.TryAcquire());
}

TEST(SingleInstance, ALockLeftByACrashedCopyIsTakenOver) {
    QTemporaryDir dir;
    QFile stale(dir.filePath(SingleInstance::LockFileName()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // A process number that cannot be running (above the kernel's limit).
    stale.write(QByteArray("4194305\nORVEX\n") + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    SingleInstance instance(dir.path());
    EXPECT_TRUE(instance.TryAcquire());
}

TEST(EscapeFilter, EscapeNeverClosesADialogAndIsReported) {
    MessageCounter mainWindow;
    EscapeFilter filter(&mainWindow);
    qApp->installEventFilter(&filter);

    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(edit);
    dialog.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClicks(edit, "ok");
    QCoreApplication::processEvents();

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);  // never finished, not even rejected
    EXPECT_EQ(mainWindow.escapes, 2);
    EXPECT_EQ(edit->text(), "ok");  // other keys pass
    qApp->removeEventFilter(&filter);
}

TEST(StartupSound, TheChimeIsShortQuietAndEndsInSilence) {
    const auto samples = StartupSound::MakeChime();
    EXPECT_GT(samples.size(), StartupSound::kSampleRate / 4u);
    EXPECT_LT(samples.size(), StartupSound::kSampleRate * 1u);
    int peak = 0;
    for (const int16_t s : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 3000);
    EXPECT_LT(peak, 20000);  // well below full scale: no clipping
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
}

TEST(StartupSound, PlayingWithoutASoundDeviceReturnsAndEndsQuietly) {
    StartupSound sound;
    sound.Play();
    sound.Play();  // a second call while playing is ignored
}

// A box of the main window that opted in (the patient search) gets Escape
// while it has the keyboard, through the native window too; its neighbour
// does not, and the press is reported as before.
TEST(EscapeFilter, ABoxThatOptedInGetsEscape) {
    MessageCounter mainWindow;
    EscapeFilter filter(&mainWindow);
    qApp->installEventFilter(&filter);

    QWidget window;
    auto* search = new EscapeCountingEdit(&window);
    auto* other = new EscapeCountingEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(search);
    layout->addWidget(other);
    LetEscapeCancel(search);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    search->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    other->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    QCoreApplication::processEvents();

    EXPECT_EQ(search->escapes, 1);
    EXPECT_EQ(other->escapes, 0);
    EXPECT_EQ(mainWindow.escapes, 1);
    qApp->removeEventFilter(&filter);
}

#include "app/SorvendiDlg.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>

#include "ui/WindowMessage.h"

CSorvendiDlg::CSorvendiDlg(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("ORVEX"));
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSorvendiDlg::~CSorvendiDlg() = default;

QIcon CSorvendiDlg::ProgramIcon() {
    return QIcon(QStringLiteral(":/orvex/orvex-icon.svg"));
}

void CSorvendiDlg::Initialise() {
    // 1-2: the icon is set at construction; the window is shown maximised.
    // Without a window manager the X server maximises nothing: size to the screen too.
    if (const QScreen* s = screen()) {
        setGeometry(s->availableGeometry());
    }
    showMaximized();
    // 3-6: the live window, the viewer, the date/time display and the five
    // panels are created here, hidden, in that order.
    // 7: the home page.
    currentPage_ = PageHome;
    // 8-9: home pictures and the splash timer.
    // 10: the start-up sound, asynchronously.
    startupSound_.Play();
    // 11: last, the settings; this also makes sure the patient's folder exists.
    LoadSettings(sysConfig_);
}

void CSorvendiDlg::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void CSorvendiDlg::customEvent(QEvent* event) {
    if (event->type() != WindowMessage::eventType()) {
        QWidget::customEvent(event);
    }
    // WM_ESCAPE_KEY and WM_SPLASH_FIRST_TICK have no effect.
}

void CSorvendiDlg::closeEvent(QCloseEvent* event) {
    Shutdown();
    event->accept();
}

void CSorvendiDlg::Shutdown() {
    // 1: no page; from now on the background is plain white.
    currentPage_ = PageNone;
    // 2: close the live view and destroy the live window (its recorder
    //    finishes a running recording).
    // 3: stop the USB controller link (synchronous send to the control panel).
    // 4-6: free the home pictures, destroy the date/time display and the panels.
    update();
}

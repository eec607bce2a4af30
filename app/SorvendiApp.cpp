#include "app/SorvendiApp.h"

#include <QApplication>
#include <QMessageBox>

#include "app/EscapeFilter.h"
#include "app/SingleInstance.h"
#include "app/SorvendiDlg.h"

int CSorvendiApp::Run(QApplication& app) {
    SingleInstance instance;
    if (!instance.TryAcquire()) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("ORVEX"),
                        QStringLiteral("The AP are running. Please check it!"), QMessageBox::Ok);
        box.exec();
        return 0;
    }

    CSorvendiDlg dialog;
    EscapeFilter escapeFilter(&dialog);
    app.installEventFilter(&escapeFilter);
    dialog.Initialise();
    const int code = app.exec();
    app.removeEventFilter(&escapeFilter);
    return code;
}

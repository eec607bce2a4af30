/*
 * Runs the program from start to exit. It refuses to start when another copy holds the lock. It
 * then resolves the data folder from the program folder and the XDG_DATA_HOME and HOME variables,
 * prepares it, registers it and clears stray temporary files. Finally it builds the main window
 * with an Escape filter and runs the Qt event loop until the loop ends.
 */
#include "app/SorvendiApp.h"

#include <QApplication>
#include <QMessageBox>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/EscapeFilter.h"
#include "app/SingleInstance.h"
#include "app/SorvendiDlg.h"
#include "store/DataFolder.h"
#include "store/MediaPaths.h"

int CSorvendiApp::Run(QApplication& app) {
    SingleInstance instance;
    // The lock lives in `instance` for the whole of Run, so it is held until the event loop
    // returns.
    if (!instance.TryAcquire()) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("ORVEX"),
                        QStringLiteral("The AP are running. Please check it!"), QMessageBox::Ok);
        box.exec();
        return 0;
    }

    // Where the data lives: the portable program folder, or the user's data
    // folder, made on the first start. Leftovers of a killed writer go
    // while no other copy can be writing.
    const std::string data =
        ChooseDataFolder(GetAppFolder(), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!PrepareDataFolder(data)) {
        // errno is saved at once, before printf or the message box can overwrite it.
        const int error = errno;
        std::printf("%s:%d data folder %s: %s\n", "CSorvendiApp::Run", __LINE__, data.c_str(),
                    std::strerror(error));
        QMessageBox box(QMessageBox::Critical, QStringLiteral("ORVEX"),
                        QStringLiteral("ORVEX cannot keep its pictures and settings in %1: %2.")
                            .arg(QString::fromStdString(data.empty() ? "the data folder" : data),
                                 QString::fromLocal8Bit(std::strerror(error))),
                        QMessageBox::Ok);
        box.exec();
        return 1;
    }
    // The folder is registered only after it is prepared, so later paths resolve inside a folder
    // that exists.
    SetDataFolder(data);
    std::printf("data folder: %s\n", data.c_str());
    if (const int removed = RemoveStrayTemporaries(data); removed > 0) {
        std::printf("%s:%d %d unfinished temporary files removed\n", "CSorvendiApp::Run", __LINE__,
                    removed);
    }

    CSorvendiDlg dialog;
    EscapeFilter escapeFilter(&dialog);
    app.installEventFilter(&escapeFilter);
    dialog.Initialise();
    const int code = app.exec();
    // Removed before `escapeFilter`, declared after the dialog, is destroyed at the end of Run.
    app.removeEventFilter(&escapeFilter);
    return code;
}

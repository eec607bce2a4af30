#include <QApplication>
#include <csignal>
#include <cstdio>

#include "app/SorvendiApp.h"
#include "store/MediaPaths.h"

int main(int argc, char* argv[]) {
    // A write past the user's file size limit fails with EFBIG and is reported
    // like a full disk, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Diagnostic lines reach a log file as they happen, not when the buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVEX"));
    SetAppFolder(QCoreApplication::applicationDirPath().toStdString());
    CSorvendiApp orvex;
    return orvex.Run(app);
}

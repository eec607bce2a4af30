#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/CommandLine.h"
#include "app/SorvendiApp.h"
#include "store/DataFolder.h"
#include "store/MediaPaths.h"

int main(int argc, char* argv[]) {
    // Answered before QApplication exists, which needs a display.
    const CommandLine line = ParseCommandLine(argc, argv);
    if (line.action != CommandLine::Action::Run) {
        if (line.action == CommandLine::Action::Version) {
            std::fputs(VersionText().c_str(), stdout);
            return 0;
        }
        const std::string usage = UsageText(
            ChooseDataFolder(GetAppFolder(), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
        if (line.action == CommandLine::Action::Help) {
            std::fputs(usage.c_str(), stdout);
            return 0;
        }
        std::fprintf(stderr, "ORVEX: unknown option '%s'\n\n%s", line.unknown.c_str(),
                     usage.c_str());
        return 2;
    }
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

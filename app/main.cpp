#include <QApplication>

#include "app/SorvendiApp.h"
#include "store/MediaPaths.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVEX"));
    SetAppFolder(QCoreApplication::applicationDirPath().toStdString());
    CSorvendiApp orvex;
    return orvex.Run(app);
}

/*
 * Splits the comma-separated names, trims each, skips empty pieces quietly and keeps, in order,
 * only those that Qt parses as exactly one known key; each rejected name is printed once.
 */
#include "camera/KeyNameList.h"

#include <QString>
#include <QStringList>
#include <cstdio>

std::vector<QKeySequence> ParseKeyNames(const std::string& names) {
    std::vector<QKeySequence> keys;
    const QStringList parts = QString::fromStdString(names).split(QLatin1Char(','));
    for (const QString& part : parts) {
        const QString name = part.trimmed();
        if (name.isEmpty()) {
            continue;
        }
        const QKeySequence key = QKeySequence::fromString(name, QKeySequence::PortableText);
        // A count other than 1, or a first key Qt could not name, means the name is not one single
        // key. It is reported and skipped rather than bound.
        if (key.count() != 1 || key[0].key() == Qt::Key_unknown) {
            std::printf("%s:%d unknown key name ignored: %s\n", "ParseKeyNames", __LINE__,
                        name.toUtf8().constData());
            continue;
        }
        keys.push_back(key);
    }
    return keys;
}

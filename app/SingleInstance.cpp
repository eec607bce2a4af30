#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace {
// The name the program has always used for its one-copy guard.
constexpr char kMutexName[] =
    "0xbe8e2ce1, 0xdab6, 0x11d6, 0xad, 0xd0, 0x0, 0xe0, 0x4c, 0x53, 0xf6, 0xe6";
}  // namespace

QString SingleInstance::LockFileName() {
    QString name = QString::fromLatin1(kMutexName);
    name.replace(QLatin1String(", "), QLatin1String("-"));
    return QStringLiteral("orvex-%1.lock").arg(name);
}

SingleInstance::SingleInstance(const QString& folder) {
    QString dir = folder;
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    lock_ = std::make_unique<QLockFile>(QDir(dir).filePath(LockFileName()));
    // Never stale by age: only a lock whose process is gone is taken over.
    lock_->setStaleLockTime(0);
}

bool SingleInstance::TryAcquire() {
    return lock_->tryLock(0);
}

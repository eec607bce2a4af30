#pragma once
// One running copy per user: a lock file in the user's runtime folder. The
// operating system drops the lock with the process, and a lock left by a
// crashed copy is taken over.

#include <QLockFile>
#include <QString>
#include <memory>

class SingleInstance {
  public:
    // The lock file inside `folder`; empty means the user's runtime folder.
    explicit SingleInstance(const QString& folder = {});

    // True when this process is now the only running copy.
    bool TryAcquire();

    static QString LockFileName();

  private:
    std::unique_ptr<QLockFile> lock_;
};

#include "StoreLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString privateStorePath(const QString &sharedPath) {
    const QFileInfo shared(sharedPath);
    const QString name = shared.completeBaseName() + u'-' +
                         QString::number(QCoreApplication::applicationPid()) + u'.' + shared.suffix();
    return shared.dir().filePath(name);
}

} // namespace

StoreLock::StoreLock(const QString &sharedPath)
    : m_lock(std::make_unique<QLockFile>(sharedPath + QStringLiteral(".lock"))), m_storePath(sharedPath) {
    // Never stale by age: a copy of the program may run for days. A dead owner is still detected.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    // Another running copy holds the store, or the folder cannot take a lock file at all; in the
    // latter case the shared store is used as before.
    if (m_lock->error() != QLockFile::LockFailedError)
        return;
    m_private = true;
    m_storePath = privateStorePath(sharedPath);
}

StoreLock::~StoreLock() {
    if (m_private)
        RemoveStoreFile(m_storePath);
}

bool StoreLock::RemoveStoreFile(const QString &path) {
    for (const char *extra : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1StringView(extra));
    return !QFileInfo::exists(path) || QFile::remove(path);
}

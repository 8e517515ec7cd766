#include "KeptDataFile.h"

#include "SignedLines.h"
#include "util/Cp1251Codec.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");
const QString LockSuffix = QStringLiteral(".lock");

} // namespace

bool KeptDataFile::begin(const QString &finalName, const DataFileIdentity &identity,
                         const QDateTime &savedAt) {
    finish();
    m_finalName = finalName;
    m_signature.clear();
    m_unit.clear();
    m_records = 0;
    m_error.clear();
    QDir().mkpath(QFileInfo(finalName).absolutePath());
    m_lock = std::make_unique<QLockFile>(partName() + LockSuffix);
    m_lock->setStaleLockTime(0); // only a dead process's lock is stale, however long it wrote
    m_lock->tryLock(0);          // without it the file is still kept; recovery may then offer it
    m_file.setFileName(partName());
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail();
    const QByteArray header = signedBytes(DataFileFormat::HeaderLines(identity, savedAt));
    m_endOfRecords = 0;
    if (!writeAtEnd(header))
        return false;
    syncToDisk();
    return true;
}

bool KeptDataFile::append(const TOrvex2DataRec &record) {
    if (!m_file.isOpen())
        return false;
    if (!writeAtEnd(signedBytes(DataFileFormat::RecordLines(record, m_unit, m_fs))))
        return false;
    ++m_records;
    if (m_sinceSync.elapsed() >= SyncIntervalMs)
        syncToDisk();
    return true;
}

bool KeptDataFile::finish() {
    if (!m_file.isOpen())
        return false;
    syncToDisk();
    m_file.close();
    QFile::remove(m_finalName);
    const bool renamed = QFile::rename(partName(), m_finalName);
    if (!renamed)
        m_error = QStringLiteral("Не удалось переименовать %1 в %2").arg(partName(), m_finalName);
    m_lock.reset(); // unlocks and removes the lock file
    return renamed;
}

QStringList KeptDataFile::unfinishedIn(const QString &folder) {
    QStringList found;
    const QFileInfoList parts =
        QDir(folder).entryInfoList({QStringLiteral("*.ox2") + PartSuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo &part : parts) {
        QLockFile lock(part.filePath() + LockSuffix);
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) // nobody holds it: the writer is gone
            found.append(part.filePath());
    }
    return found;
}

QString KeptDataFile::markFinished(const QString &partName) {
    const QString name = partName.chopped(PartSuffix.size());
    QString target = name;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = name.chopped(4) + QStringLiteral("_%1.ox2").arg(n);
    return QFile::rename(partName, target) ? target : QString();
}

QByteArray KeptDataFile::signedBytes(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines) {
        const QByteArray encoded = Cp1251::encode(line);
        m_signature = NextSignature(encoded, m_signature);
        bytes += encoded + LineEnd;
    }
    return bytes;
}

bool KeptDataFile::writeAtEnd(const QByteArray &body) {
    // The ending is signed like any other line but does not move the running signature: the next
    // record replaces it.
    const QByteArray blank = Cp1251::encode(DataFileFormat::Blank);
    const QString signature = NextSignature(blank, m_signature);
    const QByteArray bytes = body + blank + LineEnd + signature.toLatin1() + LineEnd;
    // The file only grows: a record is longer than nothing, so no old bytes stay behind the ending.
    if (!m_file.seek(m_endOfRecords) || m_file.write(bytes) != bytes.size())
        return fail();
    m_endOfRecords += body.size();
    return true;
}

void KeptDataFile::syncToDisk() {
    m_file.flush();
#ifdef Q_OS_UNIX
    ::fsync(m_file.handle());
#endif
    m_sinceSync.start();
}

bool KeptDataFile::fail() {
    m_error = m_file.errorString();
    if (m_file.isOpen())
        m_file.close(); // what is on disk stays: the records up to the last complete write
    m_lock.reset();     // and a later start offers it as unfinished
    return false;
}

#pragma once

#include "DataFileFormat.h"
#include "Orvex2DataRec.h"
#include "util/FormatSettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

// A signed data file written in place while its records arrive. The file is written under
// NAME.part; after every record it ends in the blank line and the signature of everything before
// them, so at any moment the bytes on disk are a complete signed data file of the records so far.
// The next record overwrites those two lines, the running signature is kept here. A record and the
// new ending go out in one write; the file is handed to the disk at least every few seconds and at
// the end. finish() renames NAME.part to NAME: a file still called *.part was never finished.
// While the file is written, NAME.part.lock names the process writing it.
class KeptDataFile {
public:
    static inline const QString PartSuffix = QStringLiteral(".part");
    // How long written records may stay in the system's cache before they are synced to the disk.
    static constexpr int SyncIntervalMs = 2000;

    // The *.part files of the folder that no running process is writing (left by a crash), newest
    // first.
    static QStringList unfinishedIn(const QString &folder);
    // Gives an unfinished file its final name (a free one beside it when that name is taken);
    // answers the new name, or an empty text when the rename failed.
    static QString markFinished(const QString &partName);

    explicit KeptDataFile(const FormatSettings &fs) : m_fs(fs) {}
    ~KeptDataFile() { finish(); }
    KeptDataFile(const KeptDataFile &) = delete;
    KeptDataFile &operator=(const KeptDataFile &) = delete;

    // Creates the folder when missing and NAME.part (replacing one left over), writes the header,
    // the blank line and the signature. False, with errorString(), when the file cannot be written.
    bool begin(const QString &finalName, const DataFileIdentity &identity, const QDateTime &savedAt);
    // Appends the record and rewrites the ending. False when the bytes could not be written.
    bool append(const TOrvex2DataRec &record);
    // Syncs and closes the file and gives it its final name (replacing a file of that name).
    // Answers whether the file now has its final name; does nothing when no file is open.
    bool finish();

    bool isOpen() const { return m_file.isOpen(); }
    const QString &finalName() const { return m_finalName; }
    QString partName() const { return m_finalName + PartSuffix; }
    int recordCount() const { return m_records; }
    const QString &errorString() const { return m_error; }

private:
    // The lines' bytes with their line ends; the running signature advances over each line.
    QByteArray signedBytes(const QStringList &lines);
    // Writes body at the end of the records, followed by the blank line and the signature.
    bool writeAtEnd(const QByteArray &body);
    void syncToDisk();
    bool fail();

    FormatSettings m_fs;
    QFile m_file;
    std::unique_ptr<QLockFile> m_lock;
    QString m_finalName;
    QString m_signature;
    QString m_unit;
    qint64 m_endOfRecords = 0;
    int m_records = 0;
    QElapsedTimer m_sinceSync;
    QString m_error;
};

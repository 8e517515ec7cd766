#pragma once

#include "app/UnsavedRecords.h"
#include "data/KeptDataFile.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class Session;
class MemoryDownload;
class ChainPolling;
class IniFile;

// Keeps every download (and every chain polling) on disk as it arrives: from the first record a
// signed data file is written in the downloads folder, named by the controller's serial number and
// the time the operation started, ORVEX2_00042_2026-12-12_14-03-07.ox2. However the operation
// ends, the file is signed, closed and given its final name; a crash leaves it as *.ox2.part.
class DownloadKeeper : public QObject {
    Q_OBJECT
public:
    // The settings key that puts the downloads folder elsewhere ("PrgSettings", "DownloadsDir").
    static inline const QString FolderSection = QStringLiteral("PrgSettings");
    static inline const QString FolderKey = QStringLiteral("DownloadsDir");

    DownloadKeeper(Session &session, MemoryDownload &download, ChainPolling &polling, QString folder,
                   QObject *parent = nullptr);

    // The "downloads" subfolder of the data-files folder unless the settings name another one.
    static QString folderFrom(const IniFile &ini, const QString &dataFilesDir);
    // ORVEX2_<serial, 5 digits>_<yyyy-MM-dd_HH-mm-ss>.ox2
    static QString fileNameFor(quint16 serialNumber, const QDateTime &startedAt);

    // Keeps the next downloads in this file instead of a named one in the folder (the command line's
    // output); an empty name goes back to the folder.
    void setFixedFileName(const QString &name) { m_fixedName = name; }
    // The clock that dates the files; the system clock unless a test sets another.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // At start-up: the newest file of the folder left unfinished by a crash (and no longer written
    // by a running copy) is named once ("Найдена незавершённая загрузка … Открыть?") and given its
    // finished name either way. Answers that name when the operator chose to open it, else empty.
    QString offerUnfinished();

    const QString &folder() const { return m_folder; }
    // The file that holds the controller's whole memory as downloaded in this connection, or empty
    // (no download ran to its end since the controller was attached).
    const QString &lastDownloadFile() const { return m_lastDownloadFile; }

signals:
    // The operation ended and its records are in fileName (with its final name when finished).
    void kept(const QString &fileName, int records, bool finished);
    // The file could not be written; the operation goes on without it.
    void failed(const QString &fileName, const QString &reason);

private:
    void operationStarted(int state);
    void keep(const TOrvex2DataRec &record, bool memory);
    void operationEnded(bool completeMemory);
    void reportFailure();
    void showStatus(const QString &text);
    void tell(const QString &text);
    QString uniqueName(quint16 serialNumber) const;

    Session &m_session;
    QString m_folder;
    QString m_fixedName;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    KeptDataFile m_file;
    QDateTime m_startedAt;
    bool m_failed = false;
    UnsavedRecords::Panel m_panel = UnsavedRecords::MemoryPanel; // the panel the operation fills
    QString m_failure;
    QString m_lastDownloadFile;
};

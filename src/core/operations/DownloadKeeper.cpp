#include "DownloadKeeper.h"

#include "ChainPolling.h"
#include "MemoryDownload.h"
#include "app/Session.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFileInfo>

DownloadKeeper::DownloadKeeper(Session &session, MemoryDownload &download, ChainPolling &polling,
                               QString folder, QObject *parent)
    : QObject(parent), m_session(session), m_folder(std::move(folder)), m_file(session.formatSettings()) {
    connect(&session, &Session::prgStateChanged, this, [this](PrgState state) { operationStarted(state); });
    connect(&download, &MemoryDownload::recordReceived, this,
            [this](const TOrvex2DataRec &r) { keep(r, true); });
    connect(&download, &MemoryDownload::finished, this, [this](MemoryDownload::Outcome outcome) {
        operationEnded(outcome == MemoryDownload::Outcome::Completed);
    });
    connect(&polling, &ChainPolling::recordReceived, this,
            [this](const TOrvex2DataRec &r) { keep(r, false); });
    connect(&polling, &ChainPolling::stopped, this, [this] { operationEnded(false); });
}

QString DownloadKeeper::folderFrom(const IniFile &ini, const QString &dataFilesDir) {
    const QString chosen = ini.ReadString(FolderSection, FolderKey, QString()).trimmed();
    return chosen.isEmpty() ? QDir(dataFilesDir).filePath(QStringLiteral("downloads")) : chosen;
}

QString DownloadKeeper::fileNameFor(quint16 serialNumber, const QDateTime &startedAt) {
    return QStringLiteral("ORVEX2_%1_%2.ox2")
        .arg(serialNumber, 5, 10, QLatin1Char('0'))
        .arg(startedAt.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
}

void DownloadKeeper::operationStarted(int state) {
    if (state == PSNotConnected || state == PSInit)
        m_lastDownloadFile.clear(); // a new connection: its controller's records are not downloaded yet
    if (state == PSLoadData || state == PSPollChain) {
        m_file.finish(); // an operation that ended without saying so
        m_panel = state == PSLoadData ? UnsavedRecords::MemoryPanel : UnsavedRecords::CurrentPanel;
        m_startedAt = m_clock();
        m_failed = false;
    }
}

void DownloadKeeper::keep(const TOrvex2DataRec &record, bool memory) {
    if (m_failed)
        return;
    if (!m_file.isOpen()) {
        const DataFileIdentity identity =
            memory ? m_session.data().memoryOrigin().identity : m_session.queries().deviceIdentity();
        const QString name = m_fixedName.isEmpty() ? uniqueName(identity.DevSerialNum) : m_fixedName;
        if (!m_file.begin(name, identity, m_startedAt.isValid() ? m_startedAt : m_clock())) {
            reportFailure();
            return;
        }
    }
    if (!m_file.append(record))
        reportFailure();
}

void DownloadKeeper::operationEnded(bool completeMemory) {
    m_startedAt = QDateTime();
    if (m_failed)
        showStatus(m_failure); // the failure stays in view after the operation's end
    if (!m_file.isOpen())
        return; // no record came, or the file failed
    const bool finished = m_file.finish();
    const QString name = finished ? m_file.finalName() : m_file.partName();
    if (completeMemory && finished)
        m_lastDownloadFile = name;
    // Every record of the operation is in a finished signed file: the panel may be cleared unasked.
    if (finished && !m_failed)
        m_session.unsavedRecords().saved(m_panel);
    tell(QStringLiteral("Принятые записи сохранены в файле %1 (записей: %2)")
             .arg(name)
             .arg(m_file.recordCount()));
    emit kept(name, m_file.recordCount(), finished);
}

void DownloadKeeper::reportFailure() {
    m_failed = true;
    m_failure =
        QStringLiteral("Не удалось записать файл %1: %2").arg(m_file.partName(), m_file.errorString());
    m_session.LogEvent(m_failure);
    emit failed(m_file.partName(), m_file.errorString());
}

QString DownloadKeeper::offerUnfinished() {
    const QStringList unfinished = KeptDataFile::unfinishedIn(m_folder);
    if (unfinished.isEmpty())
        return QString();
    const QString part = unfinished.front();
    const bool open =
        m_session.prompter().confirm(QStringLiteral("Найдена незавершённая загрузка ") +
                                     QDir::toNativeSeparators(part) + QStringLiteral("\r\nОткрыть?"));
    const QString finished = KeptDataFile::markFinished(part);
    if (finished.isEmpty()) {
        m_session.prompter().showError(QStringLiteral("Не удалось переименовать файл ") + part);
        return QString();
    }
    m_session.LogEvent(QStringLiteral("Незавершённая загрузка сохранена как ") + finished);
    return open ? finished : QString();
}

// The status bar and the event log name the file.
// The status text is set once the operation's own end (a state change that empties the panel, an
// unplugged controller) has been dealt with.
void DownloadKeeper::showStatus(const QString &text) {
    QMetaObject::invokeMethod(
        this, [this, text] { m_session.setStatusText(1, text); }, Qt::QueuedConnection);
}

void DownloadKeeper::tell(const QString &text) {
    m_session.LogEvent(text);
    showStatus(text);
}

// Two downloads started in the same second (or a file left by another copy) do not share a file.
QString DownloadKeeper::uniqueName(quint16 serialNumber) const {
    const QDir dir(m_folder);
    const QString name = fileNameFor(serialNumber, m_startedAt.isValid() ? m_startedAt : m_clock());
    QString candidate = dir.filePath(name);
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo::exists(candidate + KeptDataFile::PartSuffix);
         ++n)
        candidate = dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral("_%1.ox2").arg(n));
    return candidate;
}

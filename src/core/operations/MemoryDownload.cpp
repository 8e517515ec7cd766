#include "MemoryDownload.h"

#include "DeviceLink.h"
#include "OperationProgress.h"
#include "app/Session.h"
#include "device/Registers.h"

#include <limits>

namespace {

const RecordFetcher::Registers MemoryRegisters{M95KOS_SYS_REG_ADR, M95KOS_DAT_REG_ADR, "M95KOS_SYS_REG_ADR",
                                               "M95KOS_DAT_REG_ADR", QString()};

QString receivingText(int position) {
    return QStringLiteral("Приём записи № %1").arg(position + 1);
}

} // namespace

MemoryDownload::MemoryDownload(Session &session, DeviceLink &link, OperationProgress &progress,
                               QObject *parent)
    : QObject(parent), m_session(session), m_link(link), m_progress(progress),
      m_fetcher(session, link.module(), m_cursor, MemoryRegisters) {
    link.intake().setStateHandler(PSLoadData, [this](const DeviceReply &r) { HandleReply(r); });
    link.intake().setSilentCancelHandler(PSLoadData, [this] {
        if (m_running)
            finish(Outcome::Cancelled);
    });
    connect(&link.connection(), &DeviceConnection::operationAborted, this, [this](PrgState state) {
        if (state == PSLoadData && m_running)
            finish(Outcome::Interrupted);
    });
    connect(&session, &Session::prgStateChanged, this, &MemoryDownload::abandon);
}

void MemoryDownload::ActionDownloadDataExecute() {
    if (!m_session.DeviceCommandGuard())
        return;
    const TOrvex2HidDevice &device = m_link.module().Orvex2HidDevice();
    if (!device.DevMeasCountKnown) {
        m_session.prompter().showError(UnknownRecordCountText);
        return;
    }
    const quint32 count = device.DevMeasCount;
    if (count == 0) {
        m_session.prompter().showError(QStringLiteral("Нет данных в памяти прибора!"));
        return;
    }
    // Every download starts from an empty memory panel and store, so records read twice are never
    // held twice; records that exist only in the panel are not dropped unasked.
    if (!m_session.MayClearDataPanels(UnsavedRecords::MemoryPanel))
        return;
    m_session.ClearRecords(UnsavedRecords::MemoryPanel);
    m_cursor.firstRecord = 1;
    m_cursor.lastRecord = qint32(std::min<quint32>(count, std::numeric_limits<qint32>::max()));
    m_cursor.currentRecord = 1;
    m_received = 0;
    m_session.SetPrgState(PSLoadData);
    try {
        if (MeasurementStore *store = m_session.store())
            store->openConnection();
    } catch (const SqliteError &error) {
        m_session.prompter().showError(error.text());
        m_session.SetPrgState(PSConnected);
        return;
    }
    if (!m_fetcher.requestMetadata()) {
        // Nothing is in flight and nothing would ever come: back to idle, so the operator can retry.
        m_fetcher.reportMetadataFailure();
        closeStore();
        m_session.SetPrgState(PSConnected);
        return;
    }
    m_running = true;
    // The records that come are this controller's: a file saved from them carries its identity.
    m_session.data().setMemoryOrigin(RecordsOrigin{m_session.queries().deviceIdentity(), true});
    m_session.data().resetMemoryGrid();
    m_session.data().memoryGrid().holdAppends(); // records reach the grid in batches
    m_session.setActionEnabled(ActionId::ActionDownloadData, false);
    m_progress.showBar(m_cursor.lastRecord - m_cursor.firstRecord);
    m_session.setActionEnabled(ActionId::ActionCancelDataLoading, true);
    m_session.CancelRequested = false;
    m_progress.setExecution(receivingText(m_progress.bar().position));
    m_progress.setStatus(QStringLiteral("Идёт приём данных..."));
    m_progress.showPage(Session::DataPage::RawData);
}

void MemoryDownload::ActionCancelDataLoadingExecute() {
    m_session.CancelRequested = true;
}

void MemoryDownload::HandleReply(const DeviceReply &reply) {
    if (!m_running)
        return;
    if (m_session.CancelRequested) {
        finish(Outcome::Cancelled);
        return;
    }
    switch (reply.ReplyRegAddr) {
    case M95KOS_SYS_REG_ADR:
        afterStep(m_fetcher.onMetadata(reply));
        break;
    case M95KOS_DAT_REG_ADR:
        afterStep(m_fetcher.onData(reply));
        break;
    default:
        break;
    }
}

void MemoryDownload::afterStep(RecordFetcher::Step step) {
    switch (step) {
    case RecordFetcher::Step::Waiting:
        return;
    case RecordFetcher::Step::Stalled:
        finish(Outcome::Interrupted);
        return;
    case RecordFetcher::Step::RecordDone:
        try {
            m_fetcher.deliver(QString(), [this](const TOrvex2DataRec &r) {
                ++m_received; // in the list and the grid even when storing it fails
                emit recordReceived(r);
                m_session.data().AddMemoryRecord(r);
            });
        } catch (const SqliteError &error) {
            // A store that cannot take records would fail for every one that follows.
            m_session.prompter().showError(error.text());
            finish(Outcome::Interrupted);
            return;
        }
        nextRecord();
        return;
    case RecordFetcher::Step::NextRecord:
        nextRecord();
        return;
    }
}

void MemoryDownload::nextRecord() {
    if (m_cursor.currentRecord >= m_cursor.lastRecord) {
        finish(Outcome::Completed);
        return;
    }
    ++m_cursor.currentRecord;
    if (!m_fetcher.requestMetadata()) {
        m_fetcher.reportMetadataFailure();
        finish(Outcome::Interrupted);
        return;
    }
    m_progress.stepIt();
    m_progress.setExecution(receivingText(m_progress.bar().position));
    m_progress.repaintNow();
}

// Every way out of the download: the store connection closed, the commands back, the texts
// saying how it ended and the chains grid rebuilt from what the store now holds.
void MemoryDownload::finish(Outcome outcome) {
    m_running = false;
    m_session.data().memoryGrid().releaseAppends();
    m_session.setActionEnabled(ActionId::ActionDownloadData, true);
    m_progress.hideBar();
    m_session.setActionEnabled(ActionId::ActionCancelDataLoading, false);
    m_session.CancelRequested = false;
    switch (outcome) {
    case Outcome::Completed:
        m_progress.setExecution(QStringLiteral("Принято записей %1").arg(m_cursor.currentRecord));
        m_progress.setStatus(QStringLiteral("Приём данных завершён"));
        break;
    case Outcome::Cancelled:
        m_progress.setExecution(QStringLiteral("Принято записей %1").arg(m_cursor.currentRecord));
        m_progress.setStatus(QStringLiteral("Приём данных отменён"));
        break;
    case Outcome::Interrupted:
        m_progress.setExecution(QStringLiteral("Принято записей %1").arg(m_received));
        m_progress.setStatus(QStringLiteral("Приём данных прерван"));
        break;
    }
    fillChainsGrid();
    closeStore(); // after the rebuild, which reads the store on the open connection
    if (m_session.prgState() == PSLoadData)
        m_session.SetPrgState(PSConnected);
    emit finished(outcome);
}

void MemoryDownload::closeStore() {
    if (MeasurementStore *store = m_session.store())
        store->closeConnection();
}

void MemoryDownload::fillChainsGrid() {
    try {
        m_session.chains().FillChainsGrid();
    } catch (const SqliteError &error) {
        m_session.prompter().showError(error.text());
    }
}

// Something else took the program out of PSLoadData (a chain selected meanwhile rebuilds its
// table and returns to PSConnected): the replies that follow reach no branch, so the download
// ends here with what it has.
void MemoryDownload::abandon(PrgState newState) {
    if (!m_running || newState == PSLoadData)
        return;
    m_running = false;
    m_session.data().memoryGrid().releaseAppends();
    closeStore();
    m_progress.hideBar();
    m_progress.setExecution(QStringLiteral("Принято записей %1").arg(m_received));
    m_progress.setStatus(QStringLiteral("Приём данных прерван"));
    m_session.CancelRequested = false;
    emit finished(Outcome::Interrupted);
}

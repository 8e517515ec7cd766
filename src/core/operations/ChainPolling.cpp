/*
 * Runs repeated chain polling. The start action checks the controller's mode, clears the current
 * panel and asks for the first cycle's metadata. Each PSPollChain reply then goes through
 * HandleReply to the RecordFetcher, and the step it returns decides the next move: wait, ask
 * again, deliver the reading and start the next cycle, or stop. m_running guards every handler,
 * and the CancelRequested flag raised by the stop action is checked before each reply and each new
 * cycle is used. Every end passes through stop(), except a state change made elsewhere, which
 * abandon() handles without touching the state.
 */
#include "ChainPolling.h"

#include "DeviceLink.h"
#include "OperationProgress.h"
#include "app/Session.h"
#include "device/Registers.h"

namespace {

const QString PollingPrefix = QStringLiteral("Опрос косы - ");
const RecordFetcher::Registers CurrentDataRegisters{CURRDATA_SYS_REG_ADR, CURRDATA_DAT_REG_ADR,
                                                    "CURRDATA_SYS_REG_ADR", "CURRDATA_DAT_REG_ADR",
                                                    PollingPrefix};

} // namespace

ChainPolling::ChainPolling(Session &session, DeviceLink &link, OperationProgress &progress, QObject *parent)
    : QObject(parent), m_session(session), m_link(link), m_progress(progress),
      m_fetcher(session, link.module(), m_cursor, CurrentDataRegisters) {
    // Replies that arrive in PSPollChain come here, and a silent cancel ends a running poll just
    // as the operator's stop would.
    link.intake().setStateHandler(PSPollChain, [this](const DeviceReply &r) { HandleReply(r); });
    link.intake().setSilentCancelHandler(PSPollChain, [this] {
        if (m_running)
            stopRequested();
    });
    // Every state change reaches abandon, which ignores all of them except leaving PSPollChain
    // during a run.
    connect(&session, &Session::prgStateChanged, this, &ChainPolling::abandon);
}

void ChainPolling::ActionStartChainPollingExecute() {
    if (!m_session.DeviceCommandGuard())
        return;
    // Polling needs the controller in chain mode (3); in any other mode only an error box is
    // shown.
    if (m_link.module().Orvex2HidDevice().DevMode != ChainMode) {
        m_session.prompter().showError(RadioLoggerModeText);
        return;
    }
    // A polling run starts from an empty current-data panel.
    if (!m_session.MayClearDataPanels(UnsavedRecords::CurrentPanel))
        return;
    m_session.ClearRecords(UnsavedRecords::CurrentPanel);
    // Each run restarts the cursor at cycle 1.
    m_cursor.firstRecord = m_cursor.lastRecord = 1;
    m_cursor.currentRecord = 1;
    m_session.SetPrgState(PSPollChain);
    // If the first request cannot be sent, m_running stays false and the actions are left as they
    // were.
    if (!m_fetcher.requestMetadata()) {
        m_fetcher.reportMetadataFailure();
        // Nothing is in flight, so no reply could ever end polling: back to idle.
        m_session.SetPrgState(PSConnected);
        return;
    }
    m_running = true;
    m_session.data().resetCurrentGrid();
    m_session.setActionEnabled(ActionId::ActionStartChainPolling, false);
    m_session.setActionEnabled(ActionId::ActionStopChainPolling, true);
    // A stop raised before this run must not end it at its first reply.
    m_session.CancelRequested = false;
    m_progress.setExecution(QStringLiteral("Идёт опрос косы..."));
    m_progress.setStatus(QString());
    m_progress.showPage(Session::DataPage::CurrentData);
}

void ChainPolling::ActionStopChainPollingExecute() {
    m_session.CancelRequested = true;
}

void ChainPolling::HandleReply(const DeviceReply &reply) {
    if (!m_running)
        return;
    // The cancel is checked before the reply is used, so a stop discards the reply in hand.
    if (m_session.CancelRequested) {
        stopRequested();
        return;
    }
    switch (reply.ReplyRegAddr) {
    case CURRDATA_SYS_REG_ADR:
        // A not-ready metadata reply repeats the same cycle without advancing the cursor; any
        // other metadata reply goes to the fetcher.
        if (reply.ReplyNotReady)
            resendNotReady();
        else
            afterStep(m_fetcher.onMetadata(reply));
        break;
    case CURRDATA_DAT_REG_ADR:
        afterStep(m_fetcher.onData(reply));
        break;
    default:
        break;
    }
}

// The operator's "stop": the reply in hand, if any, is dropped.
void ChainPolling::stopRequested() {
    stop(QStringLiteral("Принято записей %1").arg(m_cursor.currentRecord));
}

// The chain reading is not finished yet: ask for the same cycle again.
void ChainPolling::resendNotReady() {
    if (m_fetcher.requestMetadata()) {
        m_progress.repaintNow();
        return;
    }
    m_fetcher.reportMetadataFailure();
    // The cycle asked for again was never received, so one less is reported.
    stop(QStringLiteral("Принято записей %1").arg(m_cursor.currentRecord - 1));
}

void ChainPolling::afterStep(RecordFetcher::Step step) {
    switch (step) {
    case RecordFetcher::Step::Waiting:
        return;
    case RecordFetcher::Step::Stalled:
        // A stalled fetch ends the run, and the cycle in flight is not counted.
        stop(QStringLiteral("Принято записей %1").arg(m_cursor.currentRecord - 1));
        return;
    case RecordFetcher::Step::RecordDone:
        // A complete reading is emitted and added to the current grid before the next cycle
        // starts.
        m_fetcher.deliver(PollingPrefix, [this](const TOrvex2DataRec &r) {
            emit recordReceived(r);
            m_session.data().AddCurrentRecord(r);
        });
        nextCycle();
        return;
    case RecordFetcher::Step::NextRecord:
        nextCycle();
        return;
    }
}

void ChainPolling::nextCycle() {
    if (m_session.CancelRequested) {
        stop(QStringLiteral("Принято записей %1").arg(m_cursor.currentRecord));
        return;
    }
    // The cursor advances before the request. After cycle 3, for example, the request is for cycle
    // 4, and if it cannot be sent, 3 readings are reported.
    ++m_cursor.currentRecord;
    if (m_fetcher.requestMetadata()) {
        m_progress.repaintNow();
        return;
    }
    m_fetcher.reportMetadataFailure();
    stop(QStringLiteral("Принято записей %1").arg(m_cursor.currentRecord - 1));
}

// Every way out of polling: the commands back, the flag cleared, idle again.
void ChainPolling::stop(const QString &execution) {
    m_running = false;
    m_session.setActionEnabled(ActionId::ActionStartChainPolling, true);
    m_session.setActionEnabled(ActionId::ActionStopChainPolling, false);
    m_session.CancelRequested = false;
    m_progress.setExecution(execution);
    m_progress.setStatus(QString());
    // Only a state that is still PSPollChain goes back to PSConnected, so a state changed
    // elsewhere is kept.
    if (m_session.prgState() == PSPollChain)
        m_session.SetPrgState(PSConnected);
    emit stopped();
}

// Something else took the program out of PSPollChain (an unplugged controller, a chain selected
// meanwhile): no reply reaches polling any more, so it ends with the readings shown.
void ChainPolling::abandon(PrgState newState) {
    // stop() clears m_running before it changes the state, so its own change returns here at once.
    if (!m_running || newState == PSPollChain)
        return;
    m_running = false;
    m_session.CancelRequested = false;
    m_progress.setExecution(QString());
    emit stopped();
}

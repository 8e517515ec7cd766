#pragma once

#include "DownloadCursor.h"
#include "RecordFetcher.h"
#include "app/PrgState.h"

#include <QObject>

class Session;
class DeviceLink;
class OperationProgress;
struct DeviceReply;

// Reads the chain on the controller again and again and shows each reading in the current-data
// grid as it comes; nothing is stored. The pace is the controller's: while a reading is not
// finished it answers "not ready" and the same cycle is asked for again. The stop takes effect at
// the next reply.
class ChainPolling : public QObject {
    Q_OBJECT
public:
    ChainPolling(Session &session, DeviceLink &link, OperationProgress &progress, QObject *parent = nullptr);

    void ActionStartChainPollingExecute();
    // Only raises the flag: polling stops when the next reply arrives.
    void ActionStopChainPollingExecute();
    // The PSPollChain branch of the reply handler.
    void HandleReply(const DeviceReply &reply);

    bool running() const { return m_running; }
    // The cycle in flight (1 for the first reading of a run).
    int cycle() const { return m_cursor.currentRecord; }

signals:
    void recordReceived(const TOrvex2DataRec &record);
    void stopped();

private:
    void afterStep(RecordFetcher::Step step);
    void nextCycle();
    void resendNotReady();
    void stopRequested();
    void stop(const QString &execution);
    void abandon(PrgState newState);

    Session &m_session;
    DeviceLink &m_link;
    OperationProgress &m_progress;
    DownloadCursor m_cursor;
    RecordFetcher m_fetcher;
    bool m_running = false;
};

// The box of a measurement or a polling start while the controller works with radio loggers.
inline const QString RadioLoggerModeText =
    QStringLiteral("ОРВЕКС2 находится в режиме работы с радиологгерами, переключите в режим работы с "
                   "термокосой, отключив от ПК!");
// The controller's mode of work with a chain.
inline constexpr quint8 ChainMode = 3;

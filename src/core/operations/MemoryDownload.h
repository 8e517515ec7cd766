#pragma once

#include "DownloadCursor.h"
#include "RecordFetcher.h"
#include "app/PrgState.h"

#include <QObject>

class Session;
class DeviceLink;
class OperationProgress;
struct DeviceReply;

// The download's box while the record count is not known (its reading after a measurement or an
// erase failed).
inline const QString UnknownRecordCountText = QStringLiteral(
    "Количество записей в памяти прибора не прочитано. Отключите прибор и подключите его снова.");

// Reads every record of the controller's memory, one after another: the metadata of a record,
// then its readings group by group. Each complete record goes to the memory grid, the record list
// and the store; at the end the chains grid is rebuilt. A cancel takes effect at the next reply.
// Whatever ends the download early (cancel, a request that cannot be sent, a store failure, an
// unplugged controller) keeps the records received so far.
class MemoryDownload : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Completed, Cancelled, Interrupted };

    MemoryDownload(Session &session, DeviceLink &link, OperationProgress &progress,
                   QObject *parent = nullptr);

    void ActionDownloadDataExecute();
    // Only raises the flag: the download stops when the next reply arrives.
    void ActionCancelDataLoadingExecute();
    // The PSLoadData branch of the reply handler.
    void HandleReply(const DeviceReply &reply);

    bool running() const { return m_running; }
    const DownloadCursor &cursor() const { return m_cursor; }
    // Records handed over by the download running or last run.
    int receivedRecords() const { return m_received; }

signals:
    // A complete record, before it goes to the list, the grid and the store.
    void recordReceived(const TOrvex2DataRec &record);
    void finished(MemoryDownload::Outcome outcome);

private:
    void afterStep(RecordFetcher::Step step);
    void nextRecord();
    void finish(Outcome outcome);
    void closeStore();
    void fillChainsGrid();
    void abandon(PrgState newState);

    Session &m_session;
    DeviceLink &m_link;
    OperationProgress &m_progress;
    DownloadCursor m_cursor;
    RecordFetcher m_fetcher;
    bool m_running = false;
    int m_received = 0;
};

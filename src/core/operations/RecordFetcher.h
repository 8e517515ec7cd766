#pragma once

#include "DownloadCursor.h"
#include "data/RecordLog.h"
#include "device/CommandFrame.h"

#include <QString>
#include <functional>

class Session;
class THidDataModule1;
struct DeviceReply;

// Fetches one record after the other through a pair of registers: the metadata register, then the
// data register group by group. The memory download uses the memory registers, chain polling the
// current-data registers; the two differ only in the registers and the
// prefix of some lines, so the request and reply steps they share live here.
class RecordFetcher {
public:
    struct Registers {
        quint16 metadata;
        quint16 data;
        const char *metadataName; // register names in the diagnostic lines
        const char *dataName;
        QString prefix; // in front of the decoder lines ("Опрос косы - ")
    };

    // What the operation does next after a reply step.
    enum class Step {
        Waiting,    // a request is in flight
        Stalled,    // a request could not be sent and the operator has been told; nothing is in flight
        NextRecord, // the record was rejected or empty: go on with the next one
        RecordDone, // the record buffer holds a complete record
    };

    RecordFetcher(Session &session, THidDataModule1 &module, DownloadCursor &cursor, Registers registers);

    // Metadata request of the current record; true when it went out.
    bool requestMetadata();
    // The line, diagnostic line and box of a metadata request that could not be sent.
    void reportMetadataFailure();

    // The reply to the metadata request in flight.
    Step onMetadata(const DeviceReply &reply);
    // The reply to the data group in flight.
    Step onData(const DeviceReply &reply);

    // Hands the complete record on: its dump while logging is on, add (which may throw a store
    // error), then the counter of records taken in and its line.
    void deliver(const QString &dumpPrefix, const std::function<void(const TOrvex2DataRec &)> &add);

private:
    bool requestGroup();
    Step requestGroupOrStall();
    void reportGroupFailure();
    void noteBoth(const QString &text);
    QString groupText(const char *head) const;

    Session &m_session;
    THidDataModule1 &m_module;
    DownloadCursor &m_cursor;
    Registers m_regs;
    RecordLog m_log;
    CommandData m_noData{};
};

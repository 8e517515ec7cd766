/*
 * Sends the read requests for one record and turns each reply into the Step the driving operation
 * takes next. onMetadata decodes the header into the cursor's record, sets the group count and
 * asks for group 1. onData decodes each group and asks for the next one until the last group
 * completes the record. The cursor is shared with the owner, which sets currentRecord before
 * requestMetadata and takes the record after RecordDone. A request that cannot be sent is logged,
 * added to Memo2 and shown in an error box.
 */
#include "RecordFetcher.h"

#include "app/Session.h"
#include "device/DeviceReply.h"
#include "device/HidDataModule.h"
#include "device/Registers.h"

#include <algorithm>

namespace {

// The data area of a reply: the N bytes it counts, as far as the receive buffer holds them.
QByteArrayView dataArea(const DeviceReply &reply) {
    // Caps the count at the bytes left after dataOffset: with 64 bytes, offset 8 and dataCount 100
    // the view holds 56 bytes.
    const int size = std::clamp(reply.dataCount, 0, int(reply.bytes.size()) - reply.dataOffset);
    return QByteArrayView(reinterpret_cast<const char *>(reply.data()), size);
}

} // namespace

RecordFetcher::RecordFetcher(Session &session, THidDataModule1 &module, DownloadCursor &cursor,
                             Registers registers)
    : m_session(session), m_module(module), m_cursor(cursor),
      m_regs(std::move(registers)), m_log{session.log(), session.Memo2(), session.formatSettings()} {}

bool RecordFetcher::requestMetadata() {
    // The record number goes as the last argument, and 0 stands where a data request passes its
    // group.
    return m_module.RunCommand(CMD_READ, m_regs.metadata, 0, m_noData, quint32(m_cursor.currentRecord));
}

bool RecordFetcher::requestGroup() {
    // The current group number takes the place of the 0 that the metadata request passes.
    return m_module.RunCommand(CMD_READ, m_regs.data, quint8(m_cursor.currentGroup), m_noData,
                               quint32(m_cursor.currentRecord));
}

void RecordFetcher::noteBoth(const QString &text) {
    m_session.LogEvent(text);
    m_session.Memo2().append(text);
}

void RecordFetcher::reportMetadataFailure() {
    const QString text = QStringLiteral("Ошибка при посылке команды чтения метаданных записи № %1")
                             .arg(m_cursor.currentRecord);
    m_session.LogEvent(text);
    m_session.Memo2().append(QStringLiteral("RunCommand(%1) - ").arg(QLatin1StringView(m_regs.metadataName)) +
                             text);
    m_session.prompter().showError(text);
}

QString RecordFetcher::groupText(const char *head) const {
    return QString::fromUtf8(head) + QString::number(m_cursor.currentRecord) + QStringLiteral(" группа № ") +
           QString::number(m_cursor.currentGroup);
}

// A data group that cannot be asked for ends the operation: going on with the next record would
// leave this one out without a word.
void RecordFetcher::reportGroupFailure() {
    const QString text = groupText("Ошибка при посылке команды чтения данных записи № ");
    m_session.LogEvent(text);
    m_session.Memo2().append(QStringLiteral("RunCommand(%1) - ").arg(QLatin1StringView(m_regs.dataName)) +
                             text);
    m_session.prompter().showError(text);
}

// The intake has checked that the reply answers the request in flight: its register, offset and
// record number are the ones asked for.
RecordFetcher::Step RecordFetcher::onMetadata(const DeviceReply &reply) {
    TOrvex2DataRec &record = m_cursor.record;
    // Readings are cleared first, so a record that is rejected here carries none of the previous
    // record's readings.
    record.SensorData.clear();
    if (!DecodeRecordMetadata(dataArea(reply), quint8(reply.dataCount), reply.recordNumber, record, m_log,
                              m_regs.prefix))
        return Step::NextRecord;
    const GroupPlan plan = GroupPlan::forDataSize(record.DataSize);
    if (plan.readings < 1)
        return Step::NextRecord;
    m_cursor.currentGroup = 1;
    m_cursor.groupCount = plan.groups;
    // With 20 readings, 20 % 8 = 4, so the last group is marked partial.
    m_cursor.partialLastGroup = plan.readings % 8 != 0;
    return requestGroupOrStall();
}

RecordFetcher::Step RecordFetcher::onData(const DeviceReply &reply) {
    // The cursor gives the entry count for this group, so a partial last group decodes fewer
    // entries.
    DecodeSensorGroup(dataArea(reply), m_cursor.record, m_cursor.entriesInCurrentGroup(),
                      m_cursor.currentGroup, m_log);
    // The last group completes the record, and no request is sent after it.
    if (m_cursor.currentGroup >= m_cursor.groupCount)
        return Step::RecordDone;
    ++m_cursor.currentGroup;
    return requestGroupOrStall();
}

RecordFetcher::Step RecordFetcher::requestGroupOrStall() {
    if (requestGroup())
        return Step::Waiting;
    // Stalled means nothing is in flight, so the operation does not wait for a reply that will
    // never come.
    reportGroupFailure();
    return Step::Stalled;
}

void RecordFetcher::deliver(const QString &dumpPrefix,
                            const std::function<void(const TOrvex2DataRec &)> &add) {
    // The dump is written before add; when add throws, the counter and its line are skipped, so
    // only stored records are counted.
    WriteRecordDump(m_cursor.record, m_log, dumpPrefix);
    add(m_cursor.record);
    ++m_session.countAddDataRecord;
    noteBoth(QStringLiteral("countAddDataRecord = %1").arg(m_session.countAddDataRecord));
}

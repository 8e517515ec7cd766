#include "RecordFetcher.h"

#include "app/Session.h"
#include "device/DeviceReply.h"
#include "device/HidDataModule.h"
#include "device/Registers.h"

#include <algorithm>

namespace {

// The data area of a reply: the N bytes it counts, as far as the receive buffer holds them.
QByteArrayView dataArea(const DeviceReply &reply) {
    const int size = std::clamp(reply.dataCount, 0, int(reply.bytes.size()) - reply.dataOffset);
    return QByteArrayView(reinterpret_cast<const char *>(reply.data()), size);
}

} // namespace

RecordFetcher::RecordFetcher(Session &session, THidDataModule1 &module, DownloadCursor &cursor,
                             Registers registers)
    : m_session(session), m_module(module), m_cursor(cursor),
      m_regs(std::move(registers)), m_log{session.log(), session.Memo2(), session.formatSettings()} {}

bool RecordFetcher::requestMetadata() {
    m_awaitingMetadata = true;
    return m_module.RunCommand(CMD_READ, m_regs.metadata, 0, m_noData, quint32(m_cursor.currentRecord));
}

bool RecordFetcher::requestGroup() {
    m_awaitingMetadata = false;
    return m_module.RunCommand(CMD_READ, m_regs.data, quint8(m_cursor.currentGroup), m_noData,
                               quint32(m_cursor.currentRecord));
}

void RecordFetcher::noteBoth(const QString &text) {
    m_session.LogEvent(text);
    m_session.Memo2().append(text);
}

void RecordFetcher::reportMetadataFailure() {
    reportFailure(QString(), QStringLiteral("Ошибка при посылке команды чтения метаданных записи № "));
}

// The box never carries the prefix; the log line and the diagnostic line do.
void RecordFetcher::reportFailure(const QString &prefix, const QString &what) {
    const QString text = what + QString::number(m_cursor.currentRecord);
    m_session.LogEvent(prefix + text);
    m_session.Memo2().append(
        prefix + QStringLiteral("RunCommand(%1) - ").arg(QLatin1StringView(m_regs.metadataName)) + text);
    m_session.prompter().showError(text);
}

QString RecordFetcher::groupText(const char *head) const {
    return QString::fromUtf8(head) + QString::number(m_cursor.currentRecord) + QStringLiteral(" группа № ") +
           QString::number(m_cursor.currentGroup);
}

void RecordFetcher::passOverStaleReply() {
    m_session.LogEvent(QStringLiteral("Ответ на предыдущую команду пропущен"));
    m_module.TimerResendIfNoAnswer().start();
}

RecordFetcher::Step RecordFetcher::onMetadata(const DeviceReply &reply, quint32 expectedRecord) {
    if (!m_awaitingMetadata) {
        passOverStaleReply();
        return Step::Waiting;
    }
    if (reply.ReplyOffset != 0 || reply.recordNumber != expectedRecord) {
        noteBoth(m_regs.prefix + QStringLiteral("Ошибка в ответе на команду чтения метаданных записи № ") +
                 QString::number(m_cursor.currentRecord) +
                 QStringLiteral("(не шапка или неверный номер записи)"));
        if (requestMetadata())
            return Step::Waiting;
        reportFailure(m_regs.prefix,
                      QStringLiteral("Ошибка при повторной посылке команды чтения метаданных записи № "));
        return Step::Stalled;
    }

    TOrvex2DataRec &record = m_cursor.record;
    record.SensorData.clear();
    if (!DecodeRecordMetadata(dataArea(reply), quint8(reply.dataCount), reply.recordNumber, record, m_log,
                              m_regs.prefix))
        return Step::NextRecord;
    const GroupPlan plan = GroupPlan::forDataSize(record.DataSize);
    if (plan.readings < 1)
        return Step::NextRecord;
    m_cursor.currentGroup = 1;
    m_cursor.groupCount = plan.groups;
    m_cursor.partialLastGroup = plan.readings % 8 != 0;
    if (requestGroup())
        return Step::Waiting;
    noteBoth(groupText("Ошибка при посылке команды чтения данных записи № "));
    return Step::NextRecord;
}

RecordFetcher::Step RecordFetcher::onData(const DeviceReply &reply) {
    if (m_awaitingMetadata) {
        // Without this, a late second copy of a record's last group would complete that record
        // once more and make the download skip the next one.
        passOverStaleReply();
        return Step::Waiting;
    }
    TOrvex2DataRec &record = m_cursor.record;
    if (reply.ReplyOffset != m_cursor.currentGroup || reply.recordNumber != record.MeasNum) {
        noteBoth(groupText("Ошибка в ответе на команду чтения данных записи № "));
        if (requestGroup())
            return Step::Waiting;
        const QString text = groupText("Ошибка при посылке команды чтения данных записи № ");
        m_session.LogEvent(text);
        m_session.Memo2().append(
            QStringLiteral("RunCommand(%1) - Ошибка при посылке команды чтения метаданных записи № ")
                .arg(QLatin1StringView(m_regs.dataName)) +
            QString::number(m_cursor.currentRecord));
        m_session.prompter().showError(text);
        return Step::Stalled;
    }

    DecodeSensorGroup(dataArea(reply), record, m_cursor.entriesInCurrentGroup(), m_cursor.currentGroup,
                      m_log);
    if (m_cursor.currentGroup >= m_cursor.groupCount)
        return Step::RecordDone;
    ++m_cursor.currentGroup;
    if (requestGroup())
        return Step::Waiting;
    noteBoth(groupText("Ошибка при посылке команды чтения данных записи № "));
    return Step::NextRecord;
}

void RecordFetcher::deliver(const QString &dumpPrefix,
                            const std::function<void(const TOrvex2DataRec &)> &add) {
    WriteRecordDump(m_cursor.record, m_log, dumpPrefix);
    add(m_cursor.record);
    ++m_session.countAddDataRecord;
    noteBoth(QStringLiteral("countAddDataRecord = %1").arg(m_session.countAddDataRecord));
}

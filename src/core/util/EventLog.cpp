/*
 * Writes time-stamped lines to a file, opening and closing it for each line; LogEvent writes only
 * while logging is enabled.
 */
#include "EventLog.h"

#include "DateTimeText.h"

#include <QFile>

EventLog::EventLog(QString logFilePath, bool enabled, FormatSettings fs)
    : m_path(std::move(logFilePath)), m_enabled(enabled), m_fs(std::move(fs)) {}

QString EventLog::FormatLine(const QDateTime &when, const QString &message, const FormatSettings &fs) {
    return FormatDateTimePattern(QStringLiteral("dd/mm/yyyy hh:nn:ss.zzz"), when, fs) + QStringLiteral(": ") +
           message;
}

bool EventLog::WriteLogLine(const QString &message, const QString &fileName) const {
    QFile file(fileName.isEmpty() ? m_path : fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The time stamp comes from m_clock at the moment of writing; the line ends in CRLF and is
    // encoded as UTF-8.
    const QByteArray line = (FormatLine(m_clock(), message, m_fs) + QStringLiteral("\r\n")).toUtf8();
    // The line counts as written only when every byte went out and the flush succeeded.
    const bool written = file.write(line) == line.size() && file.flush();
    file.close();
    return written;
}

void EventLog::LogEvent(const QString &message) const {
    // LogEvent drops the result of the write.
    if (m_enabled)
        WriteLogLine(message);
}

#pragma once

#include "FormatSettings.h"

#include <QDateTime>
#include <QString>
#include <functional>

// The optional event log: time-stamped lines appended to a text file beside the executable.
// Each line opens, appends, flushes and closes the file, so another program may read the log
// while this one runs and nothing is lost when the program stops.
class EventLog {
public:
    EventLog() = default;
    EventLog(QString logFilePath, bool enabled, FormatSettings fs);

    bool LoggingEnabled() const { return m_enabled; }
    const QString &logFilePath() const { return m_path; }

    // Appends "timestamp: message" to the named file, or to the log file when the name is empty.
    // A name without a folder is relative to the current directory. Answers false when the file
    // could not be written; the caller goes on, a diagnostic log must never stop the work.
    bool WriteLogLine(const QString &message, const QString &fileName = QString()) const;

    // WriteLogLine to the log file, only while logging is enabled.
    void LogEvent(const QString &message) const;

    // The "dd/mm/yyyy hh:nn:ss.zzz: message" line, without its line end.
    static QString FormatLine(const QDateTime &when, const QString &message, const FormatSettings &fs);

    // Tests replace the clock.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    QString m_path;
    bool m_enabled = false;
    FormatSettings m_fs;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

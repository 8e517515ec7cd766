#pragma once

#include "util/DiagnosticList.h"
#include "util/EventLog.h"
#include "util/FormatSettings.h"

#include <QString>

// Where the data routines report what they find: the event log (written only while logging is
// on), the diagnostic list Memo2 (always), and the dump files beside the working folder (only
// while logging is on). The separators are those of the system, for dates and numbers in lines.
struct RecordLog {
    const EventLog &log;
    DiagnosticList &memo2;
    FormatSettings fs;

    // One line to the event log and to Memo2.
    void line(const QString &message) const {
        log.LogEvent(message);
        memo2.append(message);
    }
    // One line to a dump file such as "xData.txt", only while logging is on.
    void dump(const QString &message, const QString &fileName) const {
        if (log.LoggingEnabled())
            log.WriteLogLine(message, fileName);
    }
    bool loggingEnabled() const { return log.LoggingEnabled(); }
};

#pragma once

#include "app/ScriptedPrompter.h"
#include "data/DataFileReader.h"
#include "data/MeasurementData.h"
#include "util/DiagnosticList.h"
#include "util/EventLog.h"
#include "util/FormatSettings.h"

#include <QString>

// A data file read as the window reads it, with no store and no controller: the records go into
// a MeasurementData whose memory grid then shows what the window's would. The missing-signature
// question is answered Yes, so an unsigned file still reads; its state is in the result.
class OpenedDataFile {
public:
    explicit OpenedDataFile(const QString &fileName, FormatSettings fs = FormatSettings::fromSystem());

    const DataFileReadResult &result() const { return m_result; }
    int droppedBlocks() const { return m_result.droppedBlocks; }
    // The file was read to its end (with or without records).
    bool readable() const;
    // The reader's message with plain line ends, for stderr.
    QString message() const;

    const MeasurementData &data() const { return m_data; }
    const FormatSettings &formatSettings() const { return m_fs; }
    // The identity panel's four texts, as the window shows them after opening the file.
    QStringList identityTexts() const;

private:
    FormatSettings m_fs;
    EventLog m_log;
    DiagnosticList m_memo;
    ScriptedPrompter m_prompter;
    DataFileState m_state;
    bool m_cancel = false;
    quint64 m_count = 0;
    MeasurementData m_data;
    DataFileReadResult m_result;
};

// "valid", "invalid" or "missing".
QString SignatureStateText(SignatureState state);

/*
 * Reads one data file in the constructor, through the same reader the window uses, and keeps the
 * result. The records and the panel resets from the reader go into the member data object. The
 * other methods only interpret the stored result: whether it was read, its message with plain line
 * ends, and the identity texts.
 */
#include "OpenedDataFile.h"

// The log, memo and format settings are declared before the data object, so they are already built
// when it takes them.
OpenedDataFile::OpenedDataFile(const QString &fileName, FormatSettings fs)
    : m_fs(std::move(fs)), m_data(RecordLog{m_log, m_memo, m_fs}, nullptr) {
    DataFileReadContext context{m_prompter, RecordLog{m_log, m_memo, m_fs},
                                m_state,    m_cancel,
                                m_count,    [this](const TOrvex2DataRec &r) { m_data.AddMemoryRecord(r); }};
    context.resetDataPanels = [this] { m_data.ResetDataPanels(); };
    context.recordsOrigin = [this](const RecordsOrigin &origin) { m_data.setMemoryOrigin(origin); };
    m_result = ReadDataFile(fileName, context);
}

bool OpenedDataFile::readable() const {
    using Outcome = DataFileReadResult::Outcome;
    // A file with no records still counts as readable.
    return m_result.outcome == Outcome::Opened || m_result.outcome == Outcome::NoData;
}

QString OpenedDataFile::message() const {
    QString text = m_result.message;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QStringList OpenedDataFile::identityTexts() const {
    const IdentityLabels labels = IdentityLabels::fromFile(m_result.identity);
    return {labels.LabelDevType, labels.LabelDevSerialNum, labels.LabelDevHwVersion,
            labels.LabelDevSwVersion};
}

// Missing, and any value outside the three cases, give "missing".
QString SignatureStateText(SignatureState state) {
    switch (state) {
    case SignatureState::Valid:
        return QStringLiteral("valid");
    case SignatureState::Invalid:
        return QStringLiteral("invalid");
    case SignatureState::Missing:
        break;
    }
    return QStringLiteral("missing");
}

#include "FuzzSupport.h"
#include "app/ScriptedPrompter.h"
#include "data/DataFileFormat.h"
#include "data/DataFileReader.h"
#include "data/DataFileWriter.h"
#include "data/MeasurementData.h"
#include "data/SignedLines.h"
#include "util/DiagnosticList.h"
#include "util/EventLog.h"

// The data-file reader on arbitrary bytes. The first byte picks the form: the bytes as they are,
// or their lines followed by the blank line and a signature that matches them. Every record taken
// in goes to the memory grid as in the program. The signature state agrees with the flags, the
// counts agree with the records, and a signed file read completely, with a record in it, saves and
// reads back signed.
namespace {

const FormatSettings Fs = FormatSettings::with(u',', u'.');

void writeSigned(const QString &path, const QByteArray &body) {
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly));
    SignedLineWriter out(f);
    for (QByteArray line : body.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromUtf8(line);
        if (text != DataFileFormat::Blank)
            FUZZ_CHECK(out.WriteSignedLine(text));
    }
    FUZZ_CHECK(out.WriteSignedLine(DataFileFormat::Blank));
    FUZZ_CHECK(f.write(out.RunningSignature().toLatin1() + "\r\n") > 0);
}

struct Reading {
    EventLog log; // off: nothing written
    DiagnosticList memo;
    ScriptedPrompter prompter;
    DataFileState state;
    bool cancel = false;
    quint64 count = 0;
    MeasurementData data{RecordLog{log, memo, Fs}, nullptr};
    int added = 0;
    DataFileReadContext context{prompter, RecordLog{log, memo, Fs}, state, cancel, count,
                                [this](const TOrvex2DataRec &r) {
                                    data.AddMemoryRecord(r);
                                    ++added;
                                }};
    Reading() { context.resetDataPanels = [this] { data.ResetDataPanels(); }; }

    DataFileReadResult read(const QString &path) {
        const DataFileReadResult result = ReadDataFile(path, context);
        using O = DataFileReadResult::Outcome;
        FUZZ_CHECK(!state.FileReadInProgress);
        FUZZ_CHECK(result.recordsAdded == added);
        FUZZ_CHECK(count == quint64(added));
        FUZZ_CHECK(result.processedBlocks >= result.recordsAdded);
        FUZZ_CHECK((result.signature == SignatureState::Valid) == state.SignatureValid ||
                   result.outcome == O::NotDataFile || result.outcome == O::NoAccess);
        FUZZ_CHECK(state.FileOpened || result.outcome != O::Opened);
        if (result.outcome == O::Opened)
            FUZZ_CHECK(data.MemoryRecords().size() == added);
        for (const TOrvex2DataRec &r : data.MemoryRecords()) {
            FUZZ_CHECK(r.shownReadings() <= r.SensorData.size());
            FUZZ_CHECK(r.LTkLabel.size() <= 1000);
        }
        return result;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Fuzz::app();
    if (size == 0)
        return 0;
    const bool signedForm = data[0] & 1;
    const QByteArray body = Fuzz::input(data + 1, size - 1);
    const QString path = Fuzz::scratchFile(QStringLiteral("fuzz.ox2"));
    if (signedForm)
        writeSigned(path, body);
    else
        Fuzz::writeFile(path, body);

    Reading first;
    const DataFileReadResult result = first.read(path);
    if (result.outcome != DataFileReadResult::Outcome::Opened || result.signature != SignatureState::Valid)
        return 0;
    // A file whose every block was dropped opens with no record; the program offers no saving then.
    if (first.added == 0)
        return 0;

    // What was taken in from a signed file is saved signed and reads back as many records.
    const QString saved = Fuzz::scratchFile(QStringLiteral("fuzz-saved.ox2"));
    ScriptedPrompter prompter;
    FUZZ_CHECK(SaveDataFile(saved, first.data.MemoryRecords(), result.identity, Fs, prompter));
    Reading second;
    const DataFileReadResult back = second.read(saved);
    FUZZ_CHECK(back.outcome == DataFileReadResult::Outcome::Opened);
    FUZZ_CHECK(back.signature == SignatureState::Valid);
    FUZZ_CHECK(second.added == first.added);
    return 0;
}

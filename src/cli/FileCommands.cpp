#include "CliCommand.h"
#include "OpenedDataFile.h"
#include "PlotCommand.h"
#include "data/MemoryGridWorkbook.h"
#include "data/RecordGridModel.h"
#include "util/StringFunc.h"

#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace {

// Exit codes of the file commands.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;   // an invalid or missing signature, no data, a file not written
constexpr int ExitUnusable = 2; // wrong arguments, or a file that is no data file or cannot be read

struct FileArgs {
    QString input;
    QString output;
};

// "FILE [-o OUT]"; the output is required when asked for.
std::optional<FileArgs> parseArgs(const QStringList &args, bool outputRequired) {
    FileArgs parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1StringView("-o") && i + 1 < args.size() && parsed.output.isEmpty())
            parsed.output = args[++i];
        else if (parsed.input.isEmpty() && !args[i].startsWith(u'-'))
            parsed.input = args[i];
        else
            return std::nullopt;
    }
    if (parsed.input.isEmpty() || (outputRequired && parsed.output.isEmpty()))
        return std::nullopt;
    return parsed;
}

int usageError(QTextStream &err, const QString &synopsis) {
    err << QStringLiteral("Использование: orvex2-cli ") << synopsis << '\n';
    return ExitUnusable;
}

// Reads the file; answers false after telling why on stderr.
bool readOrComplain(const OpenedDataFile &file, QTextStream &err) {
    if (file.readable())
        return true;
    err << file.message() << '\n';
    return false;
}

const QString VerifySynopsis = QStringLiteral("verify ФАЙЛ.ox2");
const QString InfoSynopsis = QStringLiteral("info ФАЙЛ.ox2");
const QString ExportSynopsis = QStringLiteral("export ФАЙЛ.ox2 -o ФАЙЛ.xls");
const QString CsvSynopsis = QStringLiteral("csv ФАЙЛ.ox2 [-o ФАЙЛ.csv]");

// The reader's message with plain line ends, for stderr.
QString plainMessage(QString message) {
    return message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

bool readable(const DataFileReadResult &result) {
    using Outcome = DataFileReadResult::Outcome;
    return result.outcome == Outcome::Opened || result.outcome == Outcome::NoData;
}

// Reads the file as the window does, handing each record to `each` and keeping none, so the
// memory used does not grow with the file. The missing-signature question is answered Yes.
DataFileReadResult readEachRecord(const QString &name,
                                  const std::function<void(const TOrvex2DataRec &)> &each) {
    const FormatSettings fs = FormatSettings::fromSystem();
    EventLog log;
    DiagnosticList memo;
    ScriptedPrompter prompter;
    DataFileState state;
    bool cancel = false;
    quint64 count = 0;
    DataFileReadContext context{prompter, RecordLog{log, memo, fs}, state, cancel, count, each};
    return ReadDataFile(name, context);
}

// A pass over the lines checks the chained signature; no record is rebuilt.
int verify(const QStringList &args, QTextStream &out, QTextStream &err) {
    const auto parsed = parseArgs(args, false);
    if (!parsed || !parsed->output.isEmpty())
        return usageError(err, VerifySynopsis);
    const DataFileReadResult result = VerifyDataFileSignature(parsed->input);
    if (result.outcome != DataFileReadResult::Outcome::Opened) {
        err << plainMessage(result.message) << '\n';
        return ExitUnusable;
    }
    const SignatureState state = result.signature;
    out << QStringLiteral("signature: ") << SignatureStateText(state) << '\n';
    return state == SignatureState::Valid ? ExitOk : ExitFailed;
}

int info(const QStringList &args, QTextStream &out, QTextStream &err) {
    const auto parsed = parseArgs(args, false);
    if (!parsed || !parsed->output.isEmpty())
        return usageError(err, InfoSynopsis);
    const DataFileReadResult result = readEachRecord(parsed->input, [](const TOrvex2DataRec &) {});
    if (!readable(result)) {
        err << plainMessage(result.message) << '\n';
        return ExitUnusable;
    }
    const DataFileIdentity &id = result.identity;
    out << QStringLiteral("hardware_version: ") << id.DevHwVersion << '\n'
        << QStringLiteral("software_version: ") << id.major() << '.'
        << PadStr(QString::number(id.minor()), u'0', 2, true) << '\n'
        << QStringLiteral("serial_number: ") << PadStr(QString::number(id.DevSerialNum), u'0', 5, true)
        << '\n'
        << QStringLiteral("records: ") << result.recordsAdded << '\n'
        << QStringLiteral("signature: ") << SignatureStateText(result.signature) << '\n';
    return ExitOk;
}

// The name with its extension replaced by ".xls", as the export dialog gives it.
QString workbookName(const QString &name) {
    const QString suffix = QFileInfo(name).suffix();
    return (suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1)) + QStringLiteral(".xls");
}

int exportWorkbook(const QStringList &args, QTextStream &, QTextStream &err) {
    const auto parsed = parseArgs(args, true);
    if (!parsed)
        return usageError(err, ExportSynopsis);
    const OpenedDataFile file(parsed->input);
    if (!readOrComplain(file, err))
        return ExitUnusable;
    if (file.data().memoryRecordsEmpty()) {
        err << QStringLiteral("Нет данных для сохранения!") << '\n';
        return ExitFailed;
    }
    ScriptedPrompter prompter;
    DiagnosticList memo;
    const bool saved =
        ExportMemoryGridToExcel(workbookName(parsed->output), file.identityTexts(), file.data().memoryGrid(),
                                prompter, memo, file.formatSettings());
    for (const ScriptedPrompter::Shown &box : prompter.shown())
        err << box.text << '\n';
    return saved ? ExitOk : ExitFailed;
}

QString csvField(const QString &text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString positionKind(quint8 tkType) {
    if (RecordText::IsSensorNumberType(tkType))
        return QStringLiteral("sensor");
    return RecordText::IsDistanceType(tkType) ? QStringLiteral("distance_m") : QStringLiteral("none");
}

const QString CsvHeader = QStringLiteral("record,time,type,label,chain,position_kind,position,temperature\n");

// The rows of one record, one per reading shown, numbers with a point.
void writeCsvRows(QTextStream &out, const TOrvex2DataRec &r) {
    static const FormatSettings point = FormatSettings::with(u'.', u'.');
    const QString common =
        QString::number(r.MeasNum) + u',' + r.MeasTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
        u',' + (r.isLogger() ? QStringLiteral("logger") : QStringLiteral("chain")) + u',' +
        csvField(r.LTkLabel) + u',' + QString::number(r.TkNum) + u',' + positionKind(r.TkType) + u',';
    for (int i = 0; i < r.shownReadings(); ++i) {
        const TSensorReading &s = r.SensorData[i];
        out << common << RecordText::Position(s.SensorDistance, r.TkType, point) << u','
            << FormatFixed(s.SensorVal, 2, point) << u'\n';
    }
}

// Streams the rows as the records are read: to standard output, or to the file, which replaces
// the one there only once the whole data file was read.
int csv(const QStringList &args, QTextStream &out, QTextStream &err) {
    const auto parsed = parseArgs(args, false);
    if (!parsed)
        return usageError(err, CsvSynopsis);
    QSaveFile target(parsed->output);
    QTextStream toFile(&target);
    QTextStream &rows = parsed->output.isEmpty() ? out : toFile;
    if (!parsed->output.isEmpty() && !target.open(QIODevice::WriteOnly)) {
        err << QStringLiteral("Не удалось создать файл ") << parsed->output << '\n';
        return ExitFailed;
    }
    bool headerWritten = false;
    const DataFileReadResult result = readEachRecord(parsed->input, [&](const TOrvex2DataRec &r) {
        if (!headerWritten)
            rows << CsvHeader;
        headerWritten = true;
        writeCsvRows(rows, r);
    });
    if (!readable(result)) {
        err << plainMessage(result.message) << '\n';
        return ExitUnusable;
    }
    if (!headerWritten)
        rows << CsvHeader;
    rows.flush();
    if (!parsed->output.isEmpty() && (toFile.status() != QTextStream::Ok || !target.commit())) {
        err << QStringLiteral("Не удалось создать файл ") << parsed->output << '\n';
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace

QList<CliCommand> FileCommands() {
    return {
        {QStringLiteral("verify"),
         VerifySynopsis + QStringLiteral("  проверить электронную подпись файла данных"), verify},
        {QStringLiteral("info"),
         InfoSynopsis + QStringLiteral("  сведения о приборе, число записей и подпись"), info},
        {QStringLiteral("export"), ExportSynopsis + QStringLiteral("  записи памяти в книгу Excel"),
         exportWorkbook},
        {QStringLiteral("csv"), CsvSynopsis + QStringLiteral("  показания в CSV (UTF-8)"), csv},
        {QStringLiteral("plot"), QString::fromUtf16(PlotSynopsis) + QStringLiteral("  график косы в PNG или PDF"), RunPlotCommand},
    };
}

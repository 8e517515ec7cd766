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

int verify(const QStringList &args, QTextStream &out, QTextStream &err) {
    const auto parsed = parseArgs(args, false);
    if (!parsed || !parsed->output.isEmpty())
        return usageError(err, VerifySynopsis);
    const OpenedDataFile file(parsed->input);
    if (!readOrComplain(file, err))
        return ExitUnusable;
    const SignatureState state = file.result().signature;
    out << QStringLiteral("signature: ") << SignatureStateText(state) << '\n';
    return state == SignatureState::Valid ? ExitOk : ExitFailed;
}

int info(const QStringList &args, QTextStream &out, QTextStream &err) {
    const auto parsed = parseArgs(args, false);
    if (!parsed || !parsed->output.isEmpty())
        return usageError(err, InfoSynopsis);
    const OpenedDataFile file(parsed->input);
    if (!readOrComplain(file, err))
        return ExitUnusable;
    const DataFileIdentity &id = file.result().identity;
    out << QStringLiteral("hardware_version: ") << id.DevHwVersion << '\n'
        << QStringLiteral("software_version: ") << id.major() << '.'
        << PadStr(QString::number(id.minor()), u'0', 2, true) << '\n'
        << QStringLiteral("serial_number: ") << PadStr(QString::number(id.DevSerialNum), u'0', 5, true)
        << '\n'
        << QStringLiteral("records: ") << file.result().recordsAdded << '\n'
        << QStringLiteral("signature: ") << SignatureStateText(file.result().signature) << '\n';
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

// One row per reading shown, numbers with a point.
QString csvText(const QList<TOrvex2DataRec> &records) {
    const FormatSettings point = FormatSettings::with(u'.', u'.');
    QString text = QStringLiteral("record,time,type,label,chain,position_kind,position,temperature\n");
    for (const TOrvex2DataRec &r : records) {
        const QStringList common{QString::number(r.MeasNum),
                                 r.MeasTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
                                 r.isLogger() ? QStringLiteral("logger") : QStringLiteral("chain"),
                                 csvField(r.LTkLabel),
                                 QString::number(r.TkNum),
                                 positionKind(r.TkType)};
        for (int i = 0; i < r.shownReadings(); ++i) {
            const TSensorReading &s = r.SensorData[i];
            text += common.join(u',') + u',' + RecordText::Position(s.SensorDistance, r.TkType, point) +
                    u',' + FormatFixed(s.SensorVal, 2, point) + u'\n';
        }
    }
    return text;
}

int csv(const QStringList &args, QTextStream &out, QTextStream &err) {
    const auto parsed = parseArgs(args, false);
    if (!parsed)
        return usageError(err, CsvSynopsis);
    const OpenedDataFile file(parsed->input);
    if (!readOrComplain(file, err))
        return ExitUnusable;
    const QString text = csvText(file.data().MemoryRecords());
    if (parsed->output.isEmpty()) {
        out << text;
        return ExitOk;
    }
    QSaveFile target(parsed->output);
    const QByteArray bytes = text.toUtf8();
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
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

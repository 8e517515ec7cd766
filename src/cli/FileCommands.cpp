#include "CliCommand.h"
#include "CommandLine.h"
#include "OpenedDataFile.h"
#include "PlotCommand.h"
#include "data/BiffWriter.h"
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

// Reads the file; answers false after telling why on stderr.
bool readOrComplain(const OpenedDataFile &file, QTextStream &err) {
    if (file.readable())
        return true;
    err << file.message() << '\n';
    return false;
}

const QString VerifySynopsis = QStringLiteral("verify ФАЙЛ.ox2");
const QString InfoSynopsis = QStringLiteral("info ФАЙЛ.ox2");
const QString ExportSynopsis = QStringLiteral("export ФАЙЛ.ox2 -o ФАЙЛ.xls [--force]");
const QString CsvSynopsis = QStringLiteral("csv ФАЙЛ.ox2 [-o ФАЙЛ.csv [--force]]");
const QString VerifySummary = QStringLiteral("проверить электронную подпись файла данных");
const QString InfoSummary = QStringLiteral("сведения о приборе, число записей и подпись");
const QString ExportSummary = QStringLiteral("записи памяти в книгу Excel");
const QString CsvSummary = QStringLiteral("показания в CSV (UTF-8)");

// Tells why the output must not be written; false then.
bool outputAllowed(const QString &fileName, const CommandLine &line, QTextStream &err) {
    const QString refusal = OutputRefusal(fileName, line.force());
    if (refusal.isEmpty())
        return true;
    err << refusal << '\n';
    return false;
}

int verify(const QStringList &args, QTextStream &out, QTextStream &err) {
    CommandLine line(VerifySynopsis, VerifySummary);
    if (const auto exit = line.parse(args, 1, out, err))
        return *exit;
    const OpenedDataFile file(line.input());
    if (!readOrComplain(file, err))
        return ExitUnusable;
    const SignatureState state = file.result().signature;
    out << QStringLiteral("signature: ") << SignatureStateText(state) << '\n';
    return state == SignatureState::Valid ? ExitOk : ExitFailed;
}

int info(const QStringList &args, QTextStream &out, QTextStream &err) {
    CommandLine line(InfoSynopsis, InfoSummary);
    if (const auto exit = line.parse(args, 1, out, err))
        return *exit;
    const OpenedDataFile file(line.input());
    if (!readOrComplain(file, err))
        return ExitUnusable;
    const DataFileIdentity &id = file.result().identity;
    out << QStringLiteral("hardware_version: ") << id.DevHwVersion << '\n'
        << QStringLiteral("software_version: ") << id.major() << '.'
        << PadStr(QString::number(id.minor()), u'0', 2, true) << '\n'
        << QStringLiteral("serial_number: ") << PadStr(QString::number(id.DevSerialNum), u'0', 5, true)
        << '\n'
        << QStringLiteral("records: ") << file.result().recordsAdded << '\n'
        << QStringLiteral("dropped_blocks: ") << file.droppedBlocks() << '\n'
        << QStringLiteral("signature: ") << SignatureStateText(file.result().signature) << '\n';
    // Blocks the reader had to leave out mean the records listed are not all the file holds.
    if (file.droppedBlocks() > 0) {
        err << QStringLiteral("Блоков пропущено как нечитаемые: %1.").arg(file.droppedBlocks()) << '\n';
        return ExitFailed;
    }
    return ExitOk;
}

// The workbook is written under the name -o gives, its extension made .XLS as the window's export
// does, and the command says which file it wrote; a file that is there is replaced only with --force.
// A sheet cut at the workbook's row or column limit is written, said, and ends with exit code 1.
int exportWorkbook(const QStringList &args, QTextStream &out, QTextStream &err) {
    CommandLine line(ExportSynopsis, ExportSummary);
    line.addOutputOption();
    line.addForceOption();
    if (const auto exit = line.parse(args, 1, out, err))
        return *exit;
    if (line.output().isEmpty()) {
        err << line.usage() << '\n';
        return ExitUnusable;
    }
    const QString target = TBiffWriter::WorkbookFileName(line.output());
    if (!outputAllowed(target, line, err))
        return ExitFailed;
    const OpenedDataFile file(line.input());
    if (!readOrComplain(file, err))
        return ExitUnusable;
    if (file.data().memoryRecordsEmpty()) {
        err << QStringLiteral("Нет данных для сохранения!") << '\n';
        return ExitFailed;
    }
    ScriptedPrompter prompter;
    DiagnosticList memo;
    const bool saved = ExportMemoryGridToExcel(target, file.identityTexts(), file.data().memoryGrid(),
                                               prompter, memo, file.formatSettings());
    bool complete = true;
    for (const ScriptedPrompter::Shown &box : prompter.shown()) {
        if (box.icon == Prompter::Icon::Question)
            continue;
        err << box.text << '\n';
        complete = complete && box.icon != Prompter::Icon::Warning;
    }
    if (!saved)
        return ExitFailed;
    out << QStringLiteral("Записан файл %1").arg(target) << '\n';
    return complete ? ExitOk : ExitFailed;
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
    CommandLine line(CsvSynopsis, CsvSummary);
    line.addOutputOption();
    line.addForceOption();
    if (const auto exit = line.parse(args, 1, out, err))
        return *exit;
    if (!line.output().isEmpty() && !outputAllowed(line.output(), line, err))
        return ExitFailed;
    const OpenedDataFile file(line.input());
    if (!readOrComplain(file, err))
        return ExitUnusable;
    const QString text = csvText(file.data().MemoryRecords());
    if (line.output().isEmpty()) {
        out << text;
        return ExitOk;
    }
    QSaveFile target(line.output());
    const QByteArray bytes = text.toUtf8();
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
        err << QStringLiteral("Не удалось создать файл ") << line.output() << ": " << target.errorString() << '\n';
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace

QList<CliCommand> FileCommands() {
    return {
        {QStringLiteral("verify"), VerifySynopsis + QStringLiteral("  ") + VerifySummary, verify},
        {QStringLiteral("info"), InfoSynopsis + QStringLiteral("  ") + InfoSummary, info},
        {QStringLiteral("export"), ExportSynopsis + QStringLiteral("  ") + ExportSummary, exportWorkbook},
        {QStringLiteral("csv"), CsvSynopsis + QStringLiteral("  ") + CsvSummary, csv},
        {QStringLiteral("plot"), QString::fromUtf16(PlotSynopsis) + QStringLiteral("  график косы в PNG или PDF"), RunPlotCommand},
    };
}

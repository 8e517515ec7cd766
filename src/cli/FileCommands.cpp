#include "CliCommand.h"
#include "CommandLine.h"
#include "CsvWriter.h"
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
    CommandLine line(VerifySynopsis, VerifySummary);
    if (const auto exit = line.parse(args, 1, out, err))
        return *exit;
    const DataFileReadResult result = VerifyDataFileSignature(line.input());
    if (result.outcome != DataFileReadResult::Outcome::Opened) {
        err << plainMessage(result.message) << '\n';
        return ExitUnusable;
    }
    const SignatureState state = result.signature;
    out << QStringLiteral("signature: ") << SignatureStateText(state) << '\n';
    return state == SignatureState::Valid ? ExitOk : ExitFailed;
}

int info(const QStringList &args, QTextStream &out, QTextStream &err) {
    CommandLine line(InfoSynopsis, InfoSummary);
    if (const auto exit = line.parse(args, 1, out, err))
        return *exit;
    const DataFileReadResult result = readEachRecord(line.input(), [](const TOrvex2DataRec &) {});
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
        << QStringLiteral("dropped_blocks: ") << result.droppedBlocks << '\n'
        << QStringLiteral("signature: ") << SignatureStateText(result.signature) << '\n';
    // Blocks the reader had to leave out mean the records listed are not all the file holds.
    if (result.droppedBlocks > 0) {
        err << QStringLiteral("Блоков пропущено как нечитаемые: %1.").arg(result.droppedBlocks) << '\n';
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

// A block of csv rows to the stream's device, or into the text it writes to.
bool writeBlock(QTextStream &stream, QByteArrayView block) {
    if (QIODevice *device = stream.device()) {
        stream.flush();
        return device->write(block.data(), block.size()) == block.size();
    }
    stream << QString::fromUtf8(block);
    return stream.status() == QTextStream::Ok;
}

// Streams the rows as the records are read: to standard output, or to the file, which replaces
// the one there only once the whole data file was read.
int csv(const QStringList &args, QTextStream &out, QTextStream &err) {
    CommandLine line(CsvSynopsis, CsvSummary);
    line.addOutputOption();
    line.addForceOption();
    if (const auto exit = line.parse(args, 1, out, err))
        return *exit;
    const QString output = line.output();
    if (!output.isEmpty() && !outputAllowed(output, line, err))
        return ExitFailed;
    QSaveFile target(output);
    if (!output.isEmpty() && !target.open(QIODevice::WriteOnly)) {
        err << QStringLiteral("Не удалось создать файл ") << output << ": " << target.errorString() << '\n';
        return ExitFailed;
    }
    CsvWriter rows([&](QByteArrayView block) {
        return output.isEmpty() ? writeBlock(out, block)
                                : target.write(block.data(), block.size()) == block.size();
    });
    bool headerWritten = false;
    const DataFileReadResult result = readEachRecord(line.input(), [&](const TOrvex2DataRec &r) {
        if (!headerWritten)
            rows.writeHeader();
        headerWritten = true;
        rows.writeRecord(r);
    });
    if (readable(result) && !headerWritten)
        rows.writeHeader();
    const bool written = rows.finish();
    if (!readable(result)) {
        err << plainMessage(result.message) << '\n';
        return ExitUnusable;
    }
    if (!output.isEmpty() && (!written || !target.commit())) {
        err << QStringLiteral("Не удалось создать файл ") << output << ": " << target.errorString() << '\n';
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace

CliCommand PlotCliCommand(CliCommand::Runner run) {
    return {QStringLiteral("plot"), QString::fromUtf16(PlotSynopsis) + QStringLiteral("  ") + PlotSummary,
            std::move(run)};
}

QList<CliCommand> FileCommands() {
    return {
        {QStringLiteral("verify"), VerifySynopsis + QStringLiteral("  ") + VerifySummary, verify},
        {QStringLiteral("info"), InfoSynopsis + QStringLiteral("  ") + InfoSummary, info},
        {QStringLiteral("export"), ExportSynopsis + QStringLiteral("  ") + ExportSummary, exportWorkbook},
        {QStringLiteral("csv"), CsvSynopsis + QStringLiteral("  ") + CsvSummary, csv},
    };
}

/*
 * Runs the plot command in-process. It parses and checks the arguments, requires a widget
 * application, and builds a throwaway session whose paths and store sit in a temporary folder. It
 * then reads the file into that session as the window's open command does, fills the chain table,
 * and selects the requested row. The graph form shows the chosen chain, is zoomed to everything
 * and saved as PNG or PDF. Exit codes: 0 on success, 1 for a refused output, missing chain, empty
 * graph or failed save, 2 for bad arguments, no widget application or an unreadable file.
 */
#include "PlotCommand.h"

#include "CommandLine.h"

#include "ChartPicture.h"
#include "FormGraphic.h"
#include "GraphChart.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "data/DataFileReader.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUnusable = 2;

// Parsed options, holding the same defaults the option definitions declare.
struct PlotArgs {
    QString input;
    QString output;
    int chain = 0;
    ChainTables::View view = ChainTables::ByTime;
    bool groupByLabel = true;
};

// Parses the plot command's arguments; answers an exit code when the command must end at once.
std::optional<int> parsePlotArgs(const QStringList &args, PlotArgs *parsed, QTextStream &out, QTextStream &err) {
    CommandLine line(QString::fromUtf16(PlotSynopsis), PlotSummary);
    line.addOutputOption();
    line.addForceOption();
    line.addOption(QCommandLineOption(QStringLiteral("chain"), QStringLiteral("Строка косы в таблице кос, с 0."),
                                      QStringLiteral("N"), QStringLiteral("0")));
    line.addOption(QCommandLineOption(QStringLiteral("view"), QStringLiteral("time — по времени, sensor — по № датчика."),
                                      QStringLiteral("time|sensor"), QStringLiteral("time")));
    line.addOption(QCommandLineOption(QStringLiteral("group"),
                                      QStringLiteral("label — по метке косы, number — по номеру косы."),
                                      QStringLiteral("label|number"), QStringLiteral("label")));
    if (const auto exit = line.parse(args, 1, out, err))
        return exit;
    // The chain must parse as an integer and not be negative. View, group and output suffix must
    // each be one of the listed words. The suffix is lower-cased first, so "OUT.PDF" is accepted.
    bool chainOk = false;
    parsed->input = line.input();
    parsed->output = line.output();
    parsed->chain = line.parser().value(QStringLiteral("chain")).toInt(&chainOk);
    const QString view = line.parser().value(QStringLiteral("view"));
    const QString group = line.parser().value(QStringLiteral("group"));
    const QString suffix = QFileInfo(parsed->output).suffix().toLower();
    if (!chainOk || parsed->chain < 0 || (view != QLatin1String("time") && view != QLatin1String("sensor")) ||
        (group != QLatin1String("label") && group != QLatin1String("number")) ||
        (suffix != QLatin1String("png") && suffix != QLatin1String("pdf"))) {
        err << line.usage() << '\n';
        return ExitUnusable;
    }
    parsed->view = view == QLatin1String("time") ? ChainTables::ByTime : ChainTables::BySensor;
    parsed->groupByLabel = group == QLatin1String("label");
    // A non-empty refusal, which depends on the force option, stops the command with 1 before
    // anything is read.
    const QString refusal = OutputRefusal(parsed->output, line.force());
    if (!refusal.isEmpty()) {
        err << refusal << '\n';
        return ExitFailed;
    }
    return std::nullopt;
}

// Reads the file into the session's store as the window's "Открыть" does.
DataFileReadResult readIntoSession(Session &session, const QString &fileName) {
    // Records go straight into the session's data, and the reader's cancel flag and record counter
    // are the session's own.
    DataFileReadContext context{session.prompter(),
                                RecordLog{session.log(), session.Memo2(), session.formatSettings()},
                                session.fileState(),
                                session.CancelRequested,
                                session.countAddDataRecord,
                                [&session](const TOrvex2DataRec &r) { session.data().AddMemoryRecord(r); }};
    context.resetDataPanels = [&session] { session.ResetDataPanels(); };
    context.recordsOrigin = [&session](const RecordsOrigin &origin) {
        session.data().setMemoryOrigin(origin);
    };
    return ReadDataFile(fileName, context);
}

} // namespace

int RunPlotCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    PlotArgs arguments;
    if (const auto exit = parsePlotArgs(args, &arguments, out, err))
        return *exit;
    const PlotArgs *parsed = &arguments;
    // A plain core application is not enough, since the form and chart are widgets.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        err << QStringLiteral("Команде plot нужно графическое приложение.\n");
        return ExitUnusable;
    }
    // The temporary folder and everything the session writes there are removed when the command
    // returns.
    QTemporaryDir work;
    ScriptedPrompter prompter; // an unsigned file is read, as the other file commands do
    // Empty special folders mean no user or system program folder is looked up, so the paths
    // resolve around the temporary path.
    Session session(AppPaths::resolve(work.filePath(QStringLiteral("orvex2-cli")), SpecialFolders{}),
                    FormatSettings::fromSystem(), prompter);
    session.OpenStore(work.filePath(QStringLiteral("ORVEX2.dat")));
    // Grouping and view are set before the file is read, so the first table filling already uses
    // them.
    session.chains().setGroupByLabel(parsed->groupByLabel);
    session.chains().setView(parsed->view);
    // The window takes the lines as the table filling hands them over.
    TFormGraphic form(session);

    const DataFileReadResult read = readIntoSession(session, parsed->input);
    // Only Opened is accepted. A file without records also ends here with 2.
    if (read.outcome != DataFileReadResult::Outcome::Opened) {
        const QString message =
            read.message.isEmpty()
                ? QStringLiteral("Файл не прочитан: ") + parsed->input
                : QString(read.message).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        err << message << '\n';
        return ExitUnusable;
    }
    session.chains().FillChainsGrid();
    // One grid row is not a chain, so 3 rows give 2 chains with indices 0 and 1, and --chain 2 is
    // refused.
    const int chains = session.chains().chainsGrid().rowCount() - 1;
    if (parsed->chain >= chains) {
        err << QStringLiteral("В файле нет косы с номером строки %1 (кос: %2).\n")
                   .arg(parsed->chain)
                   .arg(chains);
        return ExitFailed;
    }
    // Row 0 keeps the measurement table as the grid filling left it, and any other row is filled
    // explicitly.
    if (parsed->chain != 0)
        session.chains().FillMeasTable(parsed->chain);
    if (!session.graphLines().hasSeries()) {
        err << QStringLiteral("У косы нет показаний для графика.\n");
        return ExitFailed;
    }
    // Auto-zoom and auto-drag are turned off before ViewAll, so the saved picture shows the whole
    // range as set.
    form.show();
    form.CBAutoZoom->setChecked(false);
    form.cbAutoDrag->setChecked(false);
    form.ViewAll();
    const QString error = SaveChartPicture(*form.Chart1, parsed->output);
    form.hide();
    if (!error.isEmpty()) {
        err << error << '\n';
        return ExitFailed;
    }
    // On success, the output path is the command's only stdout line.
    out << parsed->output << '\n';
    return ExitOk;
}

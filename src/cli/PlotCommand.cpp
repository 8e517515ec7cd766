#include "PlotCommand.h"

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

struct PlotArgs {
    QString input;
    QString output;
    int chain = 0;
    ChainTables::View view = ChainTables::ByTime;
    bool groupByLabel = true;
};

std::optional<PlotArgs> parsePlotArgs(const QStringList &args) {
    PlotArgs parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("-o") && hasValue)
            parsed.output = args[++i];
        else if (a == QLatin1String("--chain") && hasValue) {
            bool ok = false;
            parsed.chain = args[++i].toInt(&ok);
            if (!ok || parsed.chain < 0)
                return std::nullopt;
        } else if (a == QLatin1String("--view") && hasValue) {
            const QString v = args[++i];
            if (v != QLatin1String("time") && v != QLatin1String("sensor"))
                return std::nullopt;
            parsed.view = v == QLatin1String("time") ? ChainTables::ByTime : ChainTables::BySensor;
        } else if (a == QLatin1String("--group") && hasValue) {
            const QString g = args[++i];
            if (g != QLatin1String("label") && g != QLatin1String("number"))
                return std::nullopt;
            parsed.groupByLabel = g == QLatin1String("label");
        } else if (parsed.input.isEmpty() && !a.startsWith(u'-'))
            parsed.input = a;
        else
            return std::nullopt;
    }
    const QString suffix = QFileInfo(parsed.output).suffix().toLower();
    if (parsed.input.isEmpty() || (suffix != QLatin1String("png") && suffix != QLatin1String("pdf")))
        return std::nullopt;
    return parsed;
}

// Reads the file into the session's store as the window's "Открыть" does.
DataFileReadResult readIntoSession(Session &session, const QString &fileName) {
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
    const std::optional<PlotArgs> parsed = parsePlotArgs(args);
    if (!parsed) {
        err << QStringLiteral("Использование: orvex2-cli ") << QString::fromUtf16(PlotSynopsis) << '\n';
        return ExitUnusable;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        err << QStringLiteral("Команде plot нужно графическое приложение.\n");
        return ExitUnusable;
    }
    QTemporaryDir work;
    ScriptedPrompter prompter; // an unsigned file is read, as the other file commands do
    Session session(AppPaths::resolve(work.filePath(QStringLiteral("orvex2-cli")), SpecialFolders{}),
                    FormatSettings::fromSystem(), prompter);
    session.OpenStore(work.filePath(QStringLiteral("ORVEX2.dat")));
    session.chains().setGroupByLabel(parsed->groupByLabel);
    session.chains().setView(parsed->view);
    // The window takes the lines as the table filling hands them over.
    TFormGraphic form(session);

    const DataFileReadResult read = readIntoSession(session, parsed->input);
    if (read.outcome != DataFileReadResult::Outcome::Opened) {
        const QString message =
            read.message.isEmpty()
                ? QStringLiteral("Файл не прочитан: ") + parsed->input
                : QString(read.message).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        err << message << '\n';
        return ExitUnusable;
    }
    session.chains().FillChainsGrid();
    const int chains = session.chains().chainsGrid().rowCount() - 1;
    if (parsed->chain >= chains) {
        err << QStringLiteral("В файле нет косы с номером строки %1 (кос: %2).\n")
                   .arg(parsed->chain)
                   .arg(chains);
        return ExitFailed;
    }
    if (parsed->chain != 0)
        session.chains().FillMeasTable(parsed->chain);
    if (!session.graphLines().hasSeries()) {
        err << QStringLiteral("У косы нет показаний для графика.\n");
        return ExitFailed;
    }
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
    out << parsed->output << '\n';
    return ExitOk;
}

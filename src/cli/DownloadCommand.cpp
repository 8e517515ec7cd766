#include "DownloadCommand.h"

#include "CliPrompter.h"
#include "CommandLine.h"

#include "app/AppPaths.h"
#include "app/Session.h"
#include "data/DataFileWriter.h"
#include "operations/DeviceLink.h"
#include "operations/DeviceOperations.h"
#include "operations/DownloadKeeper.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// Gives up when the controller has not moved on for this long (it keeps being asked meanwhile).
constexpr int SilenceTimeoutMs = 15000;

// Runs the event loop until done() is called or the controller stays silent too long; answers the
// text of the first message shown meanwhile, or why it gave up (empty when all went well).
class Wait {
public:
    explicit Wait(CliPrompter &prompter) {
        prompter.onMessage = [this](const QString &text) { fail(text); };
        m_silence.setSingleShot(true);
        m_silence.setInterval(SilenceTimeoutMs);
        QObject::connect(&m_silence, &QTimer::timeout, [this] { fail(QStringLiteral("Ответ не получен.")); });
    }
    void alive() { m_silence.start(); }
    void done() { m_loop.exit(0); }
    void fail(const QString &text) {
        if (m_failure.isEmpty())
            m_failure = text;
        m_loop.exit(1);
    }
    const QString &failure() const { return m_failure; }
    QString run() {
        alive();
        m_loop.exec();
        m_silence.stop();
        return m_failure;
    }

private:
    QEventLoop m_loop;
    QTimer m_silence;
    QString m_failure;
};

} // namespace

int RunDownloadCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    CommandLine line(DownloadSynopsis, DownloadSummary);
    line.addSimulateOption();
    line.addOutputOption();
    line.addForceOption();
    if (const auto exit = line.parse(args, 0, out, err))
        return *exit;
    if (line.output().isEmpty()) {
        err << line.usage() << '\n';
        return ExitUsage;
    }
    const QString refusal = OutputRefusal(line.output(), line.force());
    if (!refusal.isEmpty()) {
        err << refusal << '\n';
        return ExitFailed;
    }
    QString error;
    const std::unique_ptr<HidBackend> backend = CreateHidBackend(line.simulate(), line.scenario(), &error);
    if (!backend) {
        err << QStringLiteral("Сценарий виртуального контроллера не принят: ") << error << '\n';
        return ExitUsage;
    }
    CliPrompter prompter;
    const AppPaths paths =
        AppPaths::resolve(QCoreApplication::applicationFilePath(), SpecialFolders::fromStandardPaths());
    Session session(paths, FormatSettings::fromSystem(), prompter);
    DeviceLink link(session, *backend);
    DeviceOperations ops(session, link);
    Wait wait(prompter);

    // The identity readout.
    QObject::connect(&session, &Session::prgStateChanged, [&](PrgState state) {
        if (state == PSConnected)
            wait.done();
    });
    link.start();
    if (!link.module().Orvex2HidDevice().attached()) {
        // A controller that is there but cannot be opened is named, with what gives access to it.
        const QString &unopened = link.connection().unopenedControllerText();
        err << (unopened.isEmpty() ? QStringLiteral("Прибор не найден.") : unopened) << '\n';
        return ExitFailed;
    }
    QString failure = wait.run();
    QObject::disconnect(&session, &Session::prgStateChanged, nullptr, nullptr);
    if (!failure.isEmpty()) {
        err << failure << '\n';
        return ExitFailed;
    }
    const quint32 count = link.module().Orvex2HidDevice().DevMeasCount;
    err << link.identity().texts().LabelDevSerialNum << ", " << link.identity().texts().LabelDevMeasCount
        << '\n';

    // The download, one progress line per record asked for.
    QString shown;
    QObject::connect(&ops.progress(), &OperationProgress::changed, [&] {
        if (ops.progress().LabelExecution() != shown) {
            shown = ops.progress().LabelExecution();
            err << shown << (ops.download().running() ? QStringLiteral(" из %1").arg(count) : QString())
                << '\n';
            err.flush();
        }
        wait.alive();
    });
    // Every record goes into OUT.ox2.part as it arrives; the file becomes OUT.ox2 once signed and
    // closed, however the download ends.
    DownloadKeeper keeper(session, ops.download(), ops.polling(), QString());
    keeper.setFixedFileName(line.output());
    QString kept;
    QObject::connect(&keeper, &DownloadKeeper::kept, [&](const QString &name, int records, bool) {
        kept = name;
        err << QStringLiteral("Записей в файле %1: %2").arg(name).arg(records) << '\n';
    });
    QObject::connect(&keeper, &DownloadKeeper::failed, [&](const QString &name, const QString &reason) {
        err << QStringLiteral("Не удалось записать файл %1: %2").arg(name, reason) << '\n';
    });
    MemoryDownload::Outcome outcome = MemoryDownload::Outcome::Interrupted;
    QObject::connect(&ops.download(), &MemoryDownload::finished, [&](MemoryDownload::Outcome o) {
        outcome = o;
        wait.done();
    });
    ops.download().ActionDownloadDataExecute();
    if (!ops.download().running()) {
        err << wait.failure() << '\n';
        return ExitFailed;
    }
    failure = wait.run();
    if (!failure.isEmpty() || outcome != MemoryDownload::Outcome::Completed) {
        err << (failure.isEmpty() ? ops.progress().JvLabelProgressStatus() : failure) << '\n';
        return ExitFailed;
    }

    const QList<TOrvex2DataRec> &records = session.data().MemoryRecords();
    const qsizetype rejected = qsizetype(count) - records.size();
    if (rejected > 0)
        err << QStringLiteral("Записей отвергнуто как нечитаемые: %1 (подробности в журнале событий).").arg(rejected)
            << '\n';
    // No record kept (every one rejected): the file of no records is written as before.
    if (kept != line.output() && !SaveDataFile(line.output(), records, session.data().memoryOrigin().identity,
                                               session.formatSettings(), prompter)) {
        err << wait.failure() << '\n';
        return ExitFailed;
    }
    out << QStringLiteral("Записей сохранено: %1, файл %2").arg(records.size()).arg(line.output()) << '\n';
    return ExitOk;
}

/*
 * Runs the identity command: it parses the options, builds the HID backend (real, or simulated
 * from a scenario), a session and a device link on it, then starts the link. It waits in a local
 * event loop until one of three things happens: the session reports the connected state, the
 * prompter receives a message, or the timeout fires. On success it prints the identity panel's
 * labels and a clock verdict. It returns the parser's own exit code, 2 for a rejected scenario, 1
 * when no device is found or the readout fails, and 0 otherwise.
 */
#include "IdentityCommand.h"

#include "CliPrompter.h"
#include "CommandLine.h"

#include "app/AppPaths.h"
#include "app/Session.h"
#include "operations/DeviceLink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// Gives up when the readout has not ended by then (the controller keeps being asked meanwhile).
constexpr int ReadoutTimeoutMs = 15000;



// Turns the controller's clock difference into a verdict. No difference gives "invalid", one
// within the tolerance (inclusive) gives "ok". Otherwise the milliseconds are divided by 1000 as
// integers, truncating, so -2500 ms beyond the tolerance prints "off by -2 s".
QString clockLine(const ConnectionReadout &readout) {
    const auto diff = readout.clockDifferenceMs();
    if (!diff)
        return QStringLiteral("clock: invalid");
    if (qAbs(*diff) <= ConnectionReadout::ClockToleranceMs)
        return QStringLiteral("clock: ok");
    return QStringLiteral("clock: off by %1 s").arg(*diff / 1000);
}

} // namespace

int RunIdentityCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    CommandLine line(IdentitySynopsis, IdentitySummary);
    line.addSimulateOption();
    // The parser's exit code, such as after help or a usage error, ends the command before any
    // device is touched.
    if (const auto exit = line.parse(args, 0, out, err))
        return *exit;
    QString error;
    std::unique_ptr<HidBackend> backend = CreateHidBackend(line.simulate(), line.scenario(), &error);
    if (!backend) {
        err << QStringLiteral("Сценарий виртуального контроллера не принят: ") << error << '\n';
        return 2;
    }
    CliPrompter prompter;
    AppPaths paths =
        AppPaths::resolve(QCoreApplication::applicationFilePath(), SpecialFolders::fromStandardPaths());
    Session session(paths, FormatSettings::fromSystem(), prompter);
    DeviceLink link(session, *backend);

    QEventLoop loop;
    QString failure;
    // Only the first message becomes the failure text, but every message ends the loop with 1.
    prompter.onMessage = [&](const QString &text) {
        if (failure.isEmpty())
            failure = text;
        loop.exit(1);
    };
    // Reaching the connected state is the only way the loop ends with 0.
    QObject::connect(&session, &Session::prgStateChanged, &loop, [&](PrgState state) {
        if (state == PSConnected)
            loop.exit(0);
    });
    // The timer runs in the loop's context and overwrites any earlier failure text.
    QTimer::singleShot(ReadoutTimeoutMs, &loop, [&] {
        failure = QStringLiteral("Ответ не получен.");
        loop.exit(1);
    });

    link.start();
    // A controller that is not attached right after start ends the command here, without entering
    // the loop.
    if (!link.module().Orvex2HidDevice().attached()) {
        // A controller that is there but cannot be opened is named, with what gives access to it.
        const QString &unopened = link.connection().unopenedControllerText();
        err << (unopened.isEmpty() ? QStringLiteral("Прибор не найден.") : unopened) << '\n';
        return 1;
    }
    // A non-zero exit came from either a prompter message or the timeout, and failure holds its
    // text.
    if (loop.exec() != 0) {
        err << failure << '\n';
        return 1;
    }
    const IdentityPanel::Texts &t = link.identity().texts();
    // The six labels are printed in this fixed order, each on its own line.
    for (const QString &line : {t.LabelDevType, t.LabelDevSerialNum, t.LabelDevHwVersion, t.LabelDevSwVersion,
                                t.LabelDevMeasCount, t.LabelDevDateTime})
        out << line << '\n';
    out << clockLine(link.readout()) << '\n';
    return 0;
}

#include "IdentityCommand.h"

#include "CliPrompter.h"

#include "app/AppPaths.h"
#include "app/Session.h"
#include "operations/DeviceLink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// Gives up when the readout has not ended by then (the controller keeps being asked meanwhile).
constexpr int ReadoutTimeoutMs = 15000;

struct Options {
    bool simulate = false;
    QString scenario;
};

bool parseOptions(const QStringList &args, Options *options, QTextStream &err) {
    for (const QString &arg : args) {
        if (!TakeSimulateOption(arg, &options->simulate, &options->scenario)) {
            err << "identity: unknown option " << arg << '\n';
            return false;
        }
    }
    return true;
}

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
    Options options;
    if (!parseOptions(args, &options, err))
        return 2;
    QString error;
    std::unique_ptr<HidBackend> backend = CreateHidBackend(options.simulate, options.scenario, &error);
    if (!backend) {
        err << error << '\n';
        return 2;
    }
    CliPrompter prompter;
    AppPaths paths =
        AppPaths::resolve(QCoreApplication::applicationFilePath(), SpecialFolders::fromStandardPaths());
    Session session(paths, FormatSettings::fromSystem(), prompter);
    DeviceLink link(session, *backend);

    QEventLoop loop;
    QString failure;
    prompter.onMessage = [&](const QString &text) {
        if (failure.isEmpty())
            failure = text;
        loop.exit(1);
    };
    QObject::connect(&session, &Session::prgStateChanged, &loop, [&](PrgState state) {
        if (state == PSConnected)
            loop.exit(0);
    });
    QTimer::singleShot(ReadoutTimeoutMs, &loop, [&] {
        failure = QStringLiteral("Ответ не получен.");
        loop.exit(1);
    });

    link.start();
    if (!link.module().Orvex2HidDevice().attached()) {
        // A controller that is there but cannot be opened is named, with what gives access to it.
        const QString &unopened = link.connection().unopenedControllerText();
        err << (unopened.isEmpty() ? QStringLiteral("no controller found") : unopened) << '\n';
        return 1;
    }
    if (loop.exec() != 0) {
        err << failure << '\n';
        return 1;
    }
    const IdentityPanel::Texts &t = link.identity().texts();
    for (const QString &line : {t.LabelDevType, t.LabelDevSerialNum, t.LabelDevHwVersion, t.LabelDevSwVersion,
                                t.LabelDevMeasCount, t.LabelDevDateTime})
        out << line << '\n';
    out << clockLine(link.readout()) << '\n';
    return 0;
}

/*
 * Picks one orvex2-cli command by the first argument and runs it with the rest, or answers help,
 * version or a usage error itself. The command list is rebuilt on each call from the file, plot
 * and device commands, with plot bound to the runner this CliApp holds; usage() binds
 * RunPlotProgram since it reads only the synopses. Exit code 2 marks wrong arguments.
 */
#include "CliApp.h"

#include "CliCommand.h"
#include "Version.h"

namespace {

QList<CliCommand> allCommands(const CliCommand::Runner &plot) {
    // This order is the order of the help listing, and on a repeated name the earlier command wins
    // in run().
    return FileCommands() + QList<CliCommand>{PlotCliCommand(plot)} + DeviceCommands();
}

} // namespace

QString CliApp::usage() {
    QString text = QStringLiteral("Использование: orvex2-cli КОМАНДА [ПАРАМЕТРЫ]\n"
                                  "Сервисная программа контроллера ОРВЕКС2 для командной строки.\n\n");
    const QList<CliCommand> commands = allCommands(RunPlotProgram);
    if (!commands.isEmpty()) {
        text += QStringLiteral("Команды:\n");
        for (const CliCommand &c : commands)
            text += QStringLiteral("  ") + c.synopsis + u'\n';
        text += u'\n';
    }
    text += QStringLiteral("Параметры:\n"
                           "  -h, --help       показать эту справку\n"
                           "  -v, --version    показать версию программы\n\n"
                           "orvex2-cli КОМАНДА --help показывает параметры команды.\n");
    return text;
}

int CliApp::run(const QStringList &args) {
    if (args.isEmpty()) {
        m_err << usage();
        return 2;
    }
    const QString &command = args.front();
    if (command == QLatin1StringView("--help") || command == QLatin1StringView("-h")) {
        m_out << usage();
        return 0;
    }
    if (command == QLatin1StringView("--version") || command == QLatin1StringView("-v")) {
        m_out << "orvex2-cli " << Version::Text << '\n';
        return 0;
    }
    // Only an exact, case-sensitive name match runs; the command gets the arguments after its
    // name.
    for (const CliCommand &c : allCommands(m_plot))
        if (c.name == command)
            return c.run(args.mid(1), m_out, m_err);
    m_err << QStringLiteral("Неизвестная команда: ") << command << '\n' << usage();
    return 2;
}

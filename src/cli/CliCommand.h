#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

// One command of orvex2-cli: its name, a usage line, and the routine that runs it with the
// arguments after the name. The routine answers the process exit code.
struct CliCommand {
    using Runner = std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)>;
    QString name;
    QString synopsis;
    Runner run;
};

// Commands on data files (verify, info, export, csv).
QList<CliCommand> FileCommands();
// The plot command, run by the given routine.
CliCommand PlotCliCommand(CliCommand::Runner run);
// Commands that talk to a controller or the virtual one (identity, download).
QList<CliCommand> DeviceCommands();

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

// One command of orvex2-cli: its name, a usage line, and the routine that runs it with the
// arguments after the name. The routine answers the process exit code.
struct CliCommand {
    QString name;
    QString synopsis;
    std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)> run;
};

// Commands on data files (verify, info, export, csv).
QList<CliCommand> FileCommands();
// Commands that talk to a controller or the virtual one (identity, download).
QList<CliCommand> DeviceCommands();

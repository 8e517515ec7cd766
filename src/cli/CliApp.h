#pragma once

#include "CliCommand.h"
#include "PlotProgram.h"

#include <QStringList>
#include <QTextStream>

// The command-line companion: parses the arguments and runs one command on the core. "plot" runs
// orvex2-cli-plot unless given its routine (RunPlotCommand, for a program that links it).
class CliApp {
public:
    CliApp(QTextStream &out, QTextStream &err, CliCommand::Runner plot = RunPlotProgram)
        : m_out(out), m_err(err), m_plot(std::move(plot)) {}

    // Runs the command given by the arguments (without the program name); answers the exit code.
    int run(const QStringList &args);

    static QString usage();

private:
    QTextStream &m_out;
    QTextStream &m_err;
    CliCommand::Runner m_plot;
};

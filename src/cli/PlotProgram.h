#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// orvex2-cli runs "plot" in orvex2-cli-plot, a program of its own and the only one that loads the
// GUI libraries, so the other commands start without them. The program is looked for where the
// package installs it (libexec/orvex2 beside orvex2-cli's bin folder), then beside orvex2-cli
// (the build tree). Empty when it is in neither place.
QString PlotProgramPath();

// Runs orvex2-cli-plot with the arguments after "plot": its output, its messages and its exit code
// are the command's. Exit code 1 with a message when the program is missing or does not end normally.
int RunPlotProgram(const QStringList &args, QTextStream &out, QTextStream &err);

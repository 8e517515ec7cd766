/*
 * Locates the separate plot program and runs it as a child process with the given arguments. Its
 * stdin is forwarded, and its stdout and stderr are copied to the command's streams after it ends.
 * A missing program or an abnormal end gives 1; otherwise the child's exit code is returned.
 */
#include "PlotProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

constexpr int ExitFailed = 1;
const QString ProgramName = QStringLiteral("orvex2-cli-plot");

} // namespace

QString PlotProgramPath() {
    const QDir here(QCoreApplication::applicationDirPath());
    // The configured folder is tried before the executable's own folder, and the first regular,
    // executable file wins.
    for (const QString &folder : {QStringLiteral(ORVEX2_PLOT_PROGRAM_DIR), QStringLiteral(".")}) {
        const QFileInfo program(here.filePath(folder + u'/' + ProgramName));
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    return QString();
}

int RunPlotProgram(const QStringList &args, QTextStream &out, QTextStream &err) {
    const QString program = PlotProgramPath();
    if (program.isEmpty()) {
        err << QStringLiteral("Команда plot недоступна: не найдена программа %1.").arg(ProgramName) << '\n';
        return ExitFailed;
    }
    QProcess plot;
    plot.setInputChannelMode(QProcess::ForwardedInputChannel);
    plot.start(program, args);
    // The wait has no timeout, and the output is read only after the child has ended.
    plot.waitForFinished(-1);
    out << QString::fromUtf8(plot.readAllStandardOutput());
    err << QString::fromUtf8(plot.readAllStandardError());
    // A child that could not start or that crashed gives 1. Otherwise its own exit code, even a
    // non-zero one, passes through.
    if (plot.error() == QProcess::FailedToStart || plot.exitStatus() != QProcess::NormalExit) {
        err << QStringLiteral("Программа %1 не завершила работу: %2").arg(program, plot.errorString())
            << '\n';
        return ExitFailed;
    }
    return plot.exitCode();
}

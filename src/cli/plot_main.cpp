#include "PlotCommand.h"

#include <QApplication>
#include <QTextStream>

// orvex2-cli-plot: the plot command of orvex2-cli, run by it with the arguments after "plot".
// Without a display it draws on the offscreen platform.
int main(int argc, char *argv[]) {
    const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!display && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments();
    args.removeFirst();
    return RunPlotCommand(args, out, err);
}

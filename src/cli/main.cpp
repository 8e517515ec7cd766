#include "CliApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

// Only "plot" draws; every other command runs without a display.
bool needsGui(int argc, char *argv[]) { return argc > 1 && qstrcmp(argv[1], "plot") == 0; }

std::unique_ptr<QCoreApplication> makeApplication(int &argc, char *argv[]) {
    if (!needsGui(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!display && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char *argv[]) {
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    QCoreApplication &app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    CliApp cli(out, err);
    QStringList args = app.arguments();
    args.removeFirst();
    return cli.run(args);
}

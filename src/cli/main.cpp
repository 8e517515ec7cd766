/*
 * Drops the program name from the arguments and returns CliApp's result as the exit code.
 */
#include "CliApp.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    CliApp cli(out, err);
    QStringList args = app.arguments();
    args.removeFirst();
    return cli.run(args);
}

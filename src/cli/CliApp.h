#pragma once

#include <QStringList>
#include <QTextStream>

// The command-line companion: parses the arguments and runs one command on the core.
class CliApp {
public:
    CliApp(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}

    // Runs the command given by the arguments (without the program name); answers the exit code.
    int run(const QStringList &args);

    static QString usage();

private:
    QTextStream &m_out;
    QTextStream &m_err;
};

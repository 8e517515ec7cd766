#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>
#include <optional>

// The arguments of one orvex2-cli command, parsed by QCommandLineParser: its options, its
// positional arguments and its own --help ("orvex2-cli csv --help").
class CommandLine {
public:
    // synopsis: the command's usage line without the program name, e.g. "csv ФАЙЛ.ox2 [-o ФАЙЛ.csv]".
    CommandLine(QString synopsis, const QString &description);

    void addOption(const QCommandLineOption &option);
    // "-o ФАЙЛ": the output file.
    void addOutputOption();
    // "--force": replace an existing output file.
    void addForceOption();
    // "--simulate[=ФАЙЛ]": the virtual controller, with a scenario file when given.
    void addSimulateOption();

    // Parses the arguments after the command's name. Answers an exit code when the command must
    // end at once: 0 after printing its help, 2 after telling what is wrong with the arguments.
    // expectedInputs: the number of positional arguments the command takes.
    std::optional<int> parse(const QStringList &args, int expectedInputs, QTextStream &out, QTextStream &err);

    const QCommandLineParser &parser() const { return m_parser; }
    QString input(int index = 0) const { return m_parser.positionalArguments().value(index); }
    QString output() const { return m_parser.value(QStringLiteral("o")); }
    bool force() const { return m_parser.isSet(QStringLiteral("force")); }
    bool simulate() const { return m_simulate; }
    QString scenario() const { return m_parser.value(QStringLiteral("simulate")); }

    // "Использование: orvex2-cli <synopsis>".
    QString usage() const;
    // The usage line, the description and every option with its description.
    QString helpText() const;

private:
    QString m_synopsis;
    QString m_description;
    QCommandLineParser m_parser;
    QList<QCommandLineOption> m_options;
    bool m_simulate = false;
};

// The checks before a command writes its output file: the name is no folder, its folder exists,
// and an existing file is replaced only with --force. Answers the message when the file must not
// be written (empty when it may).
QString OutputRefusal(const QString &fileName, bool force);

/*
 * Wraps QCommandLineParser for one command and keeps its own list of the options, so helpText()
 * can print them in the order added with their Russian descriptions. Options are to be added
 * before parse(). parse() puts a program name in front, because the parser skips the first
 * element, and turns a bare --simulate into one with an empty value. It answers an exit code, or
 * nullopt when the command should go on. OutputRefusal checks an output name before anything is
 * written.
 */
#include "CommandLine.h"

#include <QDir>
#include <QFileInfo>

CommandLine::CommandLine(QString synopsis, const QString &description)
    : m_synopsis(std::move(synopsis)), m_description(description) {
    // A single dash before a word is read as that whole name, so "-force" means "--force" and not
    // a bundle of one-letter options.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                 QStringLiteral("Показать эту справку.")));
}

void CommandLine::addOption(const QCommandLineOption &option) {
    m_parser.addOption(option);
    // m_options keeps the adding order and the descriptions for helpText(); options added to the
    // parser by any other path would be missing from the help.
    m_options << option;
}

void CommandLine::addOutputOption() {
    addOption(QCommandLineOption(QStringLiteral("o"), QStringLiteral("Записать результат в ФАЙЛ."),
                                 QStringLiteral("ФАЙЛ")));
}

void CommandLine::addForceOption() {
    addOption(QCommandLineOption(QStringLiteral("force"), QStringLiteral("Заменить существующий файл.")));
}

void CommandLine::addSimulateOption() {
    addOption(QCommandLineOption(QStringLiteral("simulate"),
                                 QStringLiteral("Работать с виртуальным контроллером (сценарий из ФАЙЛА)."),
                                 QStringLiteral("ФАЙЛ")));
}

QString CommandLine::usage() const {
    return QStringLiteral("Использование: orvex2-cli ") + m_synopsis;
}

QString CommandLine::helpText() const {
    QStringList names;
    for (const QCommandLineOption &option : m_options) {
        QStringList spelled;
        for (const QString &name : option.names())
            spelled << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString text = spelled.join(QStringLiteral(", "));
        // A one-letter last name takes its value after a space and a long one after '=': "-o
        // ФАЙЛ", "--simulate=ФАЙЛ".
        if (!option.valueName().isEmpty())
            text += (option.names().constLast().size() == 1 ? u' ' : u'=') + option.valueName();
        names << text;
    }
    // Every name is padded to the widest plus two so the descriptions line up; for download the
    // widest is "--simulate=ФАЙЛ" (15), so each is padded to 17.
    qsizetype width = 0;
    for (const QString &name : names)
        width = std::max(width, name.size());
    QString help = usage() + QStringLiteral("\n") + m_description + QStringLiteral("\n\nПараметры:\n");
    // names was built from m_options in the same order, so index i names option i.
    for (qsizetype i = 0; i < names.size(); ++i)
        help += QStringLiteral("  ") + names[i].leftJustified(width + 2) + m_options[i].description() + u'\n';
    return help;
}

std::optional<int> CommandLine::parse(const QStringList &args, int expectedInputs, QTextStream &out,
                                      QTextStream &err) {
    // "--simulate" may come without a scenario; the parser wants a value, so give it an empty one.
    QStringList line{QStringLiteral("orvex2-cli")};
    for (const QString &arg : args) {
        const bool bareSimulate = arg == QLatin1StringView("--simulate");
        // m_simulate stays true once either form is seen, so simulate() holds even when the
        // scenario value is empty.
        m_simulate = m_simulate || bareSimulate || arg.startsWith(QLatin1StringView("--simulate="));
        line << (bareSimulate ? QStringLiteral("--simulate=") : arg);
    }
    // Parsing fails on an unknown option or an option lacking its value; only the first unknown
    // name is reported, its dashes chosen by its length.
    if (!m_parser.parse(line)) {
        // Qt's own error text is English; say it in the language of the other messages.
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            err << QStringLiteral("Неизвестный параметр: ") << (unknown.front().size() == 1 ? "-" : "--")
                << unknown.front() << '\n';
        else
            err << QStringLiteral("Параметру не указано значение.") << '\n';
        err << usage() << '\n';
        return 2;
    }
    // --help is checked before the count, so "csv --help" without a file still prints the help.
    if (m_parser.isSet(QStringLiteral("help"))) {
        out << helpText();
        return 0;
    }
    // Too few or too many positional arguments both give the usage line and exit code 2.
    if (m_parser.positionalArguments().size() != expectedInputs) {
        err << usage() << '\n';
        return 2;
    }
    return std::nullopt;
}

// The checks run in order, so a folder name is reported before anything else. A relative name is
// resolved against the current directory: for "out/x.csv" with no folder out, the message names
// the absolute path of out.
QString OutputRefusal(const QString &fileName, bool force) {
    const QFileInfo target(fileName);
    if (target.isDir())
        return QStringLiteral("%1 — папка; укажите имя файла.").arg(QDir::toNativeSeparators(fileName));
    if (!target.absoluteDir().exists())
        return QStringLiteral("Папка %1 не существует.").arg(QDir::toNativeSeparators(target.absolutePath()));
    if (target.exists() && !force)
        return QStringLiteral("Файл %1 уже существует; --force заменяет его.")
            .arg(QDir::toNativeSeparators(fileName));
    // An empty string means the file may be written.
    return QString();
}

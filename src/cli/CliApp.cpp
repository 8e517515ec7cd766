#include "CliApp.h"

#include "Version.h"

QString CliApp::usage() {
    return QStringLiteral("Использование: orvex2-cli КОМАНДА [ПАРАМЕТРЫ]\n"
                          "Сервисная программа контроллера ОРВЕКС2 для командной строки.\n"
                          "\n"
                          "Параметры:\n"
                          "  --help       показать эту справку\n"
                          "  --version    показать версию программы\n");
}

int CliApp::run(const QStringList &args) {
    if (args.isEmpty()) {
        m_err << usage();
        return 2;
    }
    const QString &command = args.front();
    if (command == QLatin1StringView("--help") || command == QLatin1StringView("-h")) {
        m_out << usage();
        return 0;
    }
    if (command == QLatin1StringView("--version")) {
        m_out << "orvex2-cli " << Version::Text << '\n';
        return 0;
    }
    m_err << QStringLiteral("Неизвестная команда: ") << command << '\n' << usage();
    return 2;
}

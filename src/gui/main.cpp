#include "FormMain.h"
#include "ProgramLogo.h"
#include "QtPrompter.h"
#include "QtTexts.h"
#include "RecentFilesMenu.h"
#include "Version.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "DataFileCommands.h"
#include "DeviceWiring.h"
#include "OperationsWiring.h"
#include "operations/DeviceLink.h"
#include "operations/DeviceOperations.h"
#include "operations/DownloadKeeper.h"
#include "WindowSnapshot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>
#include <QTextStream>
#include <cstdio>

namespace {

bool hasDisplay() {
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

// --help and --version only print; they need no display.
bool onlyPrints(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i)
        for (const char *option : {"-h", "--help", "--help-all", "-v", "--version"})
            if (qstrcmp(argv[i], option) == 0)
                return true;
    return false;
}

} // namespace

int main(int argc, char *argv[]) {
    if (!hasDisplay() && onlyPrints(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a display Qt aborts with a terse message; say what to do instead.
    if (!hasDisplay()) {
        QTextStream(stderr) << "orvex2: no display found. Run it in a desktop session, or headless with\n"
                               "  QT_QPA_PLATFORM=offscreen orvex2   or   xvfb-run orvex2\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvex2"));
    QApplication::setApplicationVersion(QString::fromLatin1(Version::Text));
    QApplication::setWindowIcon(ProgramLogo::icon());
    QGuiApplication::setDesktopFileName(QStringLiteral("orvex2"));
    InstallRussianQtTexts(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Сервисная программа контроллера ОРВЕКС2"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption simulate(QStringLiteral("simulate"),
                                QStringLiteral("Работать с виртуальным контроллером (сценарий из ФАЙЛА)."),
                                QStringLiteral("ФАЙЛ"));
    parser.addOption(simulate);
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Сохранить снимок окна в ФАЙЛ (PNG) и выйти."), QStringLiteral("ФАЙЛ"));
    parser.addOption(screenshot);
    QCommandLineOption page(QStringLiteral("page"), QStringLiteral("Показать страницу данных N (0, 1 или 2)."),
                            QStringLiteral("N"));
    parser.addOption(page);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Файл данных, открываемый при запуске."),
                                 QStringLiteral("[ФАЙЛ.ox2]"));
    // "--simulate" may come without a file; QCommandLineParser wants a value, so take it apart first.
    QStringList args = app.arguments();
    bool simulateRequested = false;
    for (QString &arg : args)
        if (arg == QLatin1StringView("--simulate")) {
            arg = QStringLiteral("--simulate=");
            simulateRequested = true;
        }
    parser.process(args);
    simulateRequested = simulateRequested || parser.isSet(simulate);

    const AppPaths paths = AppPaths::resolve(QApplication::applicationFilePath(), SpecialFolders::fromStandardPaths());
    QtPrompter prompter;
    Session session(paths, FormatSettings::fromSystem(), prompter);
    TFormMain window(session);
    prompter.setParent(&window);
    // The virtual controller when asked for, else the HID devices of this computer. Nothing about
    // the choice is stored, so the next start without --simulate looks for the real controller.
    QString scenarioError;
    const std::unique_ptr<HidBackend> backend = CreateHidBackend(simulateRequested, parser.value(simulate), &scenarioError);
    if (!backend) {
        QTextStream(stderr) << "orvex2: " << scenarioError << '\n';
        return 2;
    }
    DeviceLink deviceLink(session, *backend);
    DeviceWiring deviceWiring(window, deviceLink);
    DeviceOperations deviceOperations(session, deviceLink);
    OperationsWiring operationsWiring(window, deviceOperations);
    // Every download and chain polling goes into a signed file in the downloads folder as it arrives.
    DownloadKeeper downloadKeeper(session, deviceOperations.download(), deviceOperations.polling(),
                                  window.downloadsFolder());
    QObject::connect(&downloadKeeper, &DownloadKeeper::kept, window.RecentFiles, &RecentFilesMenu::add);
    deviceOperations.commands().setDownloadFile(
        [&downloadKeeper] { return QDir::toNativeSeparators(downloadKeeper.lastDownloadFile()); });
    deviceLink.start(); // a controller found now is connected once the event loop runs
    window.show();
    if (parser.isSet(page))
        window.PageControlData->setCurrentIndex(parser.value(page).toInt());
    // A data file named on the command line (a file manager's "open with") opens as with
    // "Открыть файл данных", once the window is up.
    // A picture asked for with a file is taken once the file is open and the window idle.
    const QString picture = parser.value(screenshot);
    if (!parser.positionalArguments().isEmpty()) {
        const QString file = QFileInfo(parser.positionalArguments().front()).absoluteFilePath();
        if (!picture.isEmpty())
            SnapshotModalWhenShown(&window, picture);
        QTimer::singleShot(0, &window, [&window, file, picture] {
            window.FileCommands->ActionDataFileOpenAccept(file);
            if (!picture.isEmpty())
                SnapshotWhenIdle(&window, picture);
        });
    } else if (!picture.isEmpty()) {
        SnapshotAndQuit(&window, picture, 1500);
    }
    // A download a crash left unfinished is offered once the window is up.
    if (parser.positionalArguments().isEmpty() && !parser.isSet(screenshot))
        QTimer::singleShot(0, &window, [&window, &downloadKeeper] {
            const QString file = downloadKeeper.offerUnfinished();
            if (!file.isEmpty())
                window.FileCommands->ActionDataFileOpenAccept(file);
        });
    return app.exec();
}

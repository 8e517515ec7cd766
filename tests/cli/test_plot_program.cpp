/*
 * Runs each plot case twice, once in this process through CliApp and once through the ORVEX2_CLI
 * program, and requires the same exit code, standard output and standard error. In this process a
 * message handler collects Qt's own messages and puts them before the command's error text,
 * matching the program's order. The drawn case writes two images whose sizes must agree. A second
 * test sets LD_DEBUG=files so the dynamic loader lists the libraries it opens, and requires verify
 * to open Qt Core but none of the GUI libraries.
 */
#include "CliApp.h"
#include "PlotCommand.h"

#include <QImage>
#include <QProcess>
#include <QtTest>

// orvex2-cli runs "plot" in orvex2-cli-plot: through the program, the command must answer exactly
// as when it runs in this process, and the other commands must not load the GUI libraries.
namespace {

struct Run {
    int code;
    QString out;
    QString err;
};

// Qt's own messages of a run in this process; a program writes them to its standard error first.
QString qtMessages;

Run inProcess(const QStringList &args) {
    QString out, err;
    QTextStream o(&out), e(&err);
    qtMessages.clear();
    // The lambda captures nothing, so it converts to the function pointer qInstallMessageHandler
    // takes; it can reach only the global text.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { qtMessages += message + u'\n'; });
    const int code = CliApp(o, e, RunPlotCommand).run(args);
    // The previous handler comes back before the next test writes messages.
    qInstallMessageHandler(previous);
    o.flush();
    e.flush();
    return {code, out, qtMessages + err};
}

Run throughProgram(const QStringList &args,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
    QProcess cli;
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(ORVEX2_CLI), args);
    // A run that takes over 60 seconds or does not exit normally gives code -1 with QProcess's
    // error text.
    if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit)
        return {-1, QString(), cli.errorString()};
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

const QString Fixture = QStringLiteral(ORVEX2_DATA_FIXTURES "/chain-logger-point.ox2");

} // namespace

class TestPlotProgram : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void sameAnswers_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("help") << QStringList{"plot", "--help"};
        QTest::newRow("no output") << QStringList{"plot", Fixture};
        QTest::newRow("unknown format") << QStringList{"plot", Fixture, "-o", "x.bmp"};
        QTest::newRow("missing file") << QStringList{"plot", "nothing-here.ox2", "-o", "x.png"};
        QTest::newRow("no such chain") << QStringList{"plot", Fixture, "--chain", "7", "-o", "x.png"};
        // OUT.png is a placeholder: each run gets its own file in m_dir, so the two images do not
        // overwrite each other.
        QTest::newRow("drawn") << QStringList{"plot", Fixture, "--view", "sensor", "-o", "OUT.png"};
    }
    void sameAnswers() {
        QFETCH(QStringList, args);
        const auto withOutput = [&](const QString &name) {
            QStringList a = args;
            a.replaceInStrings(QStringLiteral("OUT.png"), m_dir.filePath(name));
            return a;
        };
        Run here = inProcess(withOutput("here.png"));
        const Run there = throughProgram(withOutput("there.png"));
        // The in-process output names here.png; after the rename it can equal the program's
        // output, which names there.png.
        here.out.replace(m_dir.filePath("here.png"), m_dir.filePath("there.png"));
        QCOMPARE(there.code, here.code);
        QCOMPARE(there.out, here.out);
        QCOMPARE(there.err, here.err);
        // The original arguments still hold the placeholder, so only the drawn row checks images.
        if (args.contains("OUT.png")) {
            QCOMPARE(here.code, 0);
            const QImage a(m_dir.filePath("here.png")), b(m_dir.filePath("there.png"));
            QVERIFY(!a.isNull());
            QCOMPARE(b.size(), a.size());
        }
    }

    // The dynamic loader lists every library it opens; a file command opens no GUI library.
    void fileCommandsLoadNoGuiLibrary() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LD_DEBUG=files makes the dynamic loader write each library it opens to standard error.
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        const Run r = throughProgram({"verify", Fixture}, env);
        QCOMPARE(r.code, 0);
        // Without Qt Core in the list, the loader wrote nothing, and the absence checks below
        // would prove nothing.
        QVERIFY2(r.err.contains(QStringLiteral("libQt6Core")), "the loader's list is not there");
        for (const char *gui : {"libQt6Gui", "libQt6Widgets", "libQt6PrintSupport", "qcustomplot"})
            QVERIFY2(!r.err.contains(QLatin1String(gui), Qt::CaseInsensitive), gui);
    }
};

QTEST_MAIN(TestPlotProgram)
#include "test_plot_program.moc"

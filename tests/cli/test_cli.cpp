/*
 * Runs CliApp with its standard output and standard error captured in strings and checks the exit
 * code and how each stream begins. An empty expected start means that stream must stay empty.
 * Version and help exit with 0; no command or an unknown one exits with 2 and prints to standard
 * error.
 */
#include "CliApp.h"

#include <QtTest>

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void versionAndHelp_data();
    void versionAndHelp();
};

void TestCli::versionAndHelp_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("outStart");
    QTest::addColumn<QString>("errStart");
    QTest::newRow("version") << QStringList{"--version"} << 0 << "orvex2-cli " << "";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Использование: orvex2-cli" << "";
    QTest::newRow("nothing") << QStringList{} << 2 << "" << "Использование: orvex2-cli";
    QTest::newRow("unknown") << QStringList{"frobnicate"} << 2 << "" << "Неизвестная команда: frobnicate";
}

void TestCli::versionAndHelp() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, outStart);
    QFETCH(QString, errStart);
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(CliApp(o, e).run(args), code);
    // QTextStream buffers its text, so both streams are flushed before the strings are read.
    o.flush();
    e.flush();
    QVERIFY2(outStart.isEmpty() ? out.isEmpty() : out.startsWith(outStart), qPrintable(out));
    QVERIFY2(errStart.isEmpty() ? err.isEmpty() : err.startsWith(errStart), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"

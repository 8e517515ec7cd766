/*
 * Runs the orvex2-cli download and verify commands in-process. They are taken by name from the
 * DeviceCommands and FileCommands lists, and their output streams are captured into strings. One
 * test downloads the demo controller, then checks the saved file's signature and each record
 * against VirtualScenario::Demo. The other covers an unplug during the download, an empty memory
 * and a missing -o. For each it checks the exit code, the stderr text, that no .part file remains
 * and whether the output file is kept.
 */
#include "CliCommand.h"
#include "DownloadCommand.h"
#include "OpenedDataFile.h"
#include "OpsFixture.h"

// orvex2-cli download against the virtual controller, and the file it leaves.
class TestDownloadCommand : public QObject {
    Q_OBJECT

    struct Run {
        int code;
        QString out, err;
    };
    // Both streams are flushed before returning so that any buffered text reaches the strings.
    static Run run(const CliCommand &command, const QStringList &args) {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = command.run(args, o, e);
        o.flush();
        e.flush();
        return {code, out, err};
    }
    // Linear search by name. An unknown name returns a default-constructed CliCommand.
    static CliCommand command(const QString &name, const QList<CliCommand> &commands) {
        for (const CliCommand &c : commands)
            if (c.name == name)
                return c;
        return {};
    }

private slots:
    void demoDownloadIsSignedAndComplete();
    void failures_data();
    void failures();
};

void TestDownloadCommand::demoDownloadIsSignedAndComplete() {
    QTemporaryDir dir;
    // The current directory is moved into the temporary folder so that any file the command writes
    // by a relative name lands there.
    QDir::setCurrent(dir.path());
    const QString file = dir.filePath(QStringLiteral("demo.ox2"));
    const Run download = run(command(QStringLiteral("download"), DeviceCommands()),
                             {QStringLiteral("--simulate"), QStringLiteral("-o"), file});
    QCOMPARE(download.code, 0);
    // Progress and the count of rejected records go to stderr, not stdout.
    QVERIFY(download.err.contains(QStringLiteral("Приём записи № 12 из 12")));
    QVERIFY(download.err.contains(QStringLiteral("Записей отвергнуто как нечитаемые: 1")));

    const Run verify = run(command(QStringLiteral("verify"), FileCommands()), {file});
    // verify prints its result on stdout and exits with 0 for a valid signature.
    QCOMPARE(verify.out, QStringLiteral("signature: valid\n"));
    QCOMPARE(verify.code, 0);

    // The file holds what the controller holds, less record 11, which the program rejects.
    const OpenedDataFile opened(file);
    const QList<TOrvex2DataRec> &saved = opened.data().MemoryRecords();
    const QList<VirtualRecord> held = VirtualScenario::Demo().records;
    QCOMPARE(saved.size(), held.size() - 1);
    for (const TOrvex2DataRec &r : saved) {
        // Records are looked up by MeasNum − 1, so this relies on the demo being numbered from 1
        // in order; for example, record 5 is held[4].
        const VirtualRecord &v = held[int(r.MeasNum) - 1];
        QVERIFY(r.MeasNum != 11);
        QCOMPARE(r.LTkLabel.trimmed(), v.label);
        QCOMPARE(r.TkNum, v.tkType == 0 ? 0 : v.tkNum); // a file writes no number for kind 0
        QCOMPARE(r.isLogger(), v.logger);
        QCOMPARE(r.SensorData.size(), v.readings.size());
        for (int i = 0; i < v.readings.size(); ++i) {
            // A reading flagged noValue is saved as NoValueTemperature. Any other reading must
            // match within 0.01.
            const float expected =
                v.readings[i].noValue ? NoValueTemperature : float(v.readings[i].temperature);
            QVERIFY2(qAbs(r.SensorData[i].SensorVal - expected) < 0.01f,
                     qPrintable(QStringLiteral("record %1 reading %2").arg(r.MeasNum).arg(i)));
        }
    }
}

void TestDownloadCommand::failures_data() {
    QTest::addColumn<QString>("scenario"); // JSON; empty for no --simulate file
    QTest::addColumn<bool>("withOutput");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("kept"); // the records received are left in the output file

    // With zero latency, the unplug comes at request 12. The connect takes 7 requests, so this
    // falls inside the download, after some records have already been written.
    QTest::newRow("unplugged during the download")
        << QStringLiteral(R"({"timing":{"latencyMs":0},"faults":[{"type":"unplug","at":12}]})") << true << 1
        << QStringLiteral("Прибор отключен, выполнение команды прервано.") << true;
    QTest::newRow("empty memory") << QStringLiteral(R"({"records":[]})") << true << 1
                                  << QStringLiteral("Нет данных в памяти прибора!") << false;
    // An empty scenario keeps the plain --simulate argument. Leaving out -o gives the usage text
    // and exit code 2.
    QTest::newRow("no output file named") << QString() << false << 2 << QStringLiteral("Использование: orvex2-cli download") << false;
}

void TestDownloadCommand::failures() {
    QFETCH(QString, scenario);
    QFETCH(bool, withOutput);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QStringList args{QStringLiteral("--simulate")};
    if (!scenario.isEmpty()) {
        const QString name = dir.filePath(QStringLiteral("scenario.json"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(scenario.toUtf8());
        // With a scenario file, the argument list is replaced by the single --simulate=path form.
        args = QStringList{QStringLiteral("--simulate=") + name};
    }
    const QString file = dir.filePath(QStringLiteral("out.ox2"));
    if (withOutput)
        args << QStringLiteral("-o") << file;

    const Run r = run(command(QStringLiteral("download"), DeviceCommands()), args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // No .part file may be left, whatever the outcome. The final file exists only in the rows
    // marked kept.
    QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
    QCOMPARE(QFile::exists(file), kept);
    if (kept) {
        const Run verify = run(command(QStringLiteral("verify"), FileCommands()), {file});
        QCOMPARE(verify.out, QStringLiteral("signature: valid\n"));
        // A kept file must verify and hold at least one record.
        QVERIFY(!OpenedDataFile(file).data().MemoryRecords().isEmpty());
    }
}

QTEST_MAIN(TestDownloadCommand)
#include "test_download_command.moc"

/*
 * Runs the identity command in-process, with its output and error streams captured in strings. It
 * uses the demo controller, scenario files written to a temporary directory, and bad arguments. It
 * checks the printed panel lines, the closing clock line and the exit codes: zero on success, one
 * when no controller is found or it is lost, two for an unknown option or an unreadable scenario.
 */
#include "IdentityCommand.h"

#include <QTemporaryDir>
#include <QTest>

// orvex2-cli identity: the panel as text, the clock verdict and the exit codes.
class TestIdentityCommand : public QObject {
    Q_OBJECT

    struct Result {
        int code;
        QStringList out;
        QString err;
    };

    static Result run(const QStringList &args) {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = RunIdentityCommand(args, o, e);
        o.flush();
        e.flush();
        // The streams are flushed first so the strings hold everything. Output is split into
        // non-empty lines and the error is trimmed, so tests can index lines and compare messages
        // without trailing newlines.
        return {code, out.split(u'\n', Qt::SkipEmptyParts), err.trimmed()};
    }

    // Every call writes to the same file name in m_dir, so a later scenario replaces an earlier
    // one.
    QString scenarioFile(const QByteArray &json) {
        const QString path = m_dir.filePath(QStringLiteral("scenario.json"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(json);
        return path;
    }

    QTemporaryDir m_dir;

private slots:
    void demoController() {
        const Result r = run({QStringLiteral("--simulate")});
        QCOMPARE(r.code, 0);
        // Five panel lines, the date line and the clock verdict make seven.
        QCOMPARE(r.out.size(), 7);
        QCOMPARE(r.out.mid(0, 5),
                 (QStringList{"Устройство: ОРВЕКС2", "Серийный №: 00042", "Аппаратная версия: 2",
                              "Версия ПО: 1.10", "Записей в памяти: 12"}));
        QVERIFY(r.out[5].startsWith(QStringLiteral("Дата, время: ")));
        QCOMPARE(r.out[6], QStringLiteral("clock: ok"));
    }

    void scenarioWithClockOff() {
        const Result r = run(
            {QStringLiteral("--simulate=") +
             scenarioFile(
                 R"({"identity": {"clockOffsetSeconds": -3600}, "timing": {"latencyMs": 0}, "records": []})")});
        QCOMPARE(r.code, 0);
        // An empty records list gives a count of zero, and a negative offset is printed with its
        // sign.
        QCOMPARE(r.out[4], QStringLiteral("Записей в памяти: 0"));
        QCOMPARE(r.out[6], QStringLiteral("clock: off by -3600 s"));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no controller") << QStringList{} << 1 << QStringLiteral("Прибор не найден.");
        QTest::newRow("unreadable scenario") << QStringList{"--simulate=/nonexistent/x.json"} << 2
                                             << QStringLiteral("Сценарий виртуального контроллера не принят: cannot read /nonexistent/x.json");
        QTest::newRow("unknown option")
            << QStringList{"--fast"} << 2 << QStringLiteral("Неизвестный параметр: --fast");
    }

    void failures() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Result r = run(args);
        QCOMPARE(r.code, code);
        // startsWith lets the error carry more text after the expected message.
        QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // The controller goes away during the readout: the program's message, a failure exit.
    void controllerLostDuringReadout() {
        const Result r =
            run({QStringLiteral("--simulate=") +
                 scenarioFile(R"({"timing": {"latencyMs": 0}, "faults": [{"type": "unplug", "at": 4}]})")});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QStringLiteral("Прибор отключен, выполнение команды прервано."));
    }
};

QTEST_GUILESS_MAIN(TestIdentityCommand)
#include "test_identity_command.moc"

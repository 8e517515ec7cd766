#include "CliApp.h"
#include "app/ScriptedPrompter.h"
#include "data/DataFileWriter.h"
#include "data/RecordFixtures.h"
#include "util/Cp1251Codec.h"

#include <QtTest>

namespace {

const DataFileIdentity Identity{3, 0x0105, 42};

struct Run {
    int code;
    QString out;
    QString err;
};

Run run(const QStringList &args) {
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = CliApp(o, e).run(args);
    o.flush();
    e.flush();
    return {code, out, err};
}

// The first byte of a fixture's signature line.
QByteArray signatureOf(const QString &fixture) {
    QFile f(QStringLiteral(ORVEX2_DATA_FIXTURES "/") + fixture);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    return bytes.mid(bytes.lastIndexOf("\r\n \r\n") + 5, 4);
}

} // namespace

class TestFileCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_signed, m_unsigned, m_lowerCase, m_broken, m_empty;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    void writeFile(const QString &name, const QList<TOrvex2DataRec> &records) {
        ScriptedPrompter prompter;
        QVERIFY(SaveDataFile(path(name), records, Identity, FormatSettings::fromSystem(), prompter));
    }
    // The same file with its bytes changed.
    void alter(const QString &from, const QString &to, const std::function<QByteArray(QByteArray)> &change) {
        QFile in(path(from)), out(path(to));
        QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(change(in.readAll()));
    }

private slots:
    void initTestCase();
    void verify_data();
    void verify();
    void verifyIndependentFixtures_data();
    void verifyIndependentFixtures();
    void info();
    void exportWorkbook();
    void csv();
};

void TestFileCommands::initTestCase() {
    TOrvex2DataRec chain = Fixtures::record(1, 1, 2);
    chain.LTkLabel = QStringLiteral("КОСА, \"7\"");
    TOrvex2DataRec logger = Fixtures::record(2, 0, 1, true);
    writeFile("signed.ox2", {chain, logger});
    writeFile("empty.ox2", {});
    alter("signed.ox2", "changed.ox2", [](QByteArray b) { return b.replace("15.03.2024", "16.03.2024"); });
    alter("signed.ox2", "unsigned.ox2", [](QByteArray b) { return b.left(b.lastIndexOf("\r\n \r\n") + 2); });
    alter("signed.ox2", "broken.ox2", [](QByteArray b) { return b.mid(1); });
}

void TestFileCommands::verify_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errStart");
    QTest::newRow("valid") << QStringList{"verify", path("signed.ox2")} << 0 << "signature: valid\n"
                           << "";
    QTest::newRow("invalid") << QStringList{"verify", path("changed.ox2")} << 1 << "signature: invalid\n"
                             << "";
    QTest::newRow("missing") << QStringList{"verify", path("unsigned.ox2")} << 1 << "signature: missing\n"
                             << "";
    QTest::newRow("no data file") << QStringList{"verify", path("broken.ox2")} << 2 << ""
                                  << "Файл " + path("broken.ox2") +
                                         "\nне является файлом данных или поврежден\n";
    QTest::newRow("no file") << QStringList{"verify", path("none.ox2")} << 2 << ""
                             << "Ошибка при доступе к файлу " + path("none.ox2") +
                                    "\nВозможно файл не существует\n";
    QTest::newRow("no argument") << QStringList{"verify"} << 2 << ""
                                 << "Использование: orvex2-cli verify ФАЙЛ.ox2\n";
}

void TestFileCommands::verify() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, errStart);
    const Run r = run(args);
    QCOMPARE(r.out, out);
    QCOMPARE(r.err, errStart);
    QCOMPARE(r.code, code);
}

// Files whose bytes and signatures were worked out apart from the program: valid as they are,
// invalid with any one byte changed, in the header, a record, a dropped block or the signature.
void TestFileCommands::verifyIndependentFixtures_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QByteArray>("from"); // the first occurrence is changed; empty: the file as it is
    QTest::addColumn<QByteArray>("to");
    for (const QString fixture : {"chain-logger-comma.ox2", "chain-logger-point.ox2", "time-limits.ox2"}) {
        const auto row = [&fixture](const char *what) {
            return &(QTest::newRow(qPrintable(fixture + ", " + what)) << fixture);
        };
        *row("as made") << QByteArray() << QByteArray();
        *row("saving time") << QByteArray("14:03:07") << QByteArray("14:03:08");
        *row("line 4") << QByteArray("\r\n \r\n") << QByteArray("\r\n-\r\n");
        *row("a date") << QByteArray("\t31.") << QByteArray("\t30.");
        *row("a record number") << QByteArray("\r\nN1") << QByteArray("\r\nN2");
        *row("signature") << QByteArray("\r\n \r\n") + signatureOf(fixture).left(1)
                          << QByteArray("\r\n \r\n") + (signatureOf(fixture).startsWith('0') ? "1" : "0");
    }
    QTest::newRow("chain-logger-comma.ox2, a reading")
        << "chain-logger-comma.ox2" << QByteArray("0,50") << QByteArray("0,51");
    QTest::newRow("chain-logger-point.ox2, a reading")
        << "chain-logger-point.ox2" << QByteArray("0.50") << QByteArray("0.51");
    QTest::newRow("time-limits.ox2, a dropped block")
        << "time-limits.ox2" << QByteArray("24:00:00") << QByteArray("24:00:01");
}

void TestFileCommands::verifyIndependentFixtures() {
    QFETCH(QString, fixture);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFile original(QStringLiteral(ORVEX2_DATA_FIXTURES "/") + fixture);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QByteArray changed = bytes;
    if (!from.isEmpty()) {
        const qsizetype at = bytes.indexOf(from);
        QVERIFY(at >= 0);
        changed.replace(at, from.size(), to);
        int differing = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            differing += bytes[i] != changed[i] ? 1 : 0;
        QCOMPARE(differing, 1);
    }
    const QString name = path("fixture.ox2");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(changed);
    file.close();
    const Run r = run({"verify", name});
    QCOMPARE(r.out,
             from.isEmpty() ? QStringLiteral("signature: valid\n") : QStringLiteral("signature: invalid\n"));
    QCOMPARE(r.code, from.isEmpty() ? 0 : 1);
}

void TestFileCommands::info() {
    const Run r = run({"info", path("unsigned.ox2")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out,
             QStringLiteral("hardware_version: 3\nsoftware_version: 1.05\nserial_number: 00042\nrecords: 2\n"
                            "signature: missing\n"));
    QCOMPARE(run({"info", path("broken.ox2")}).code, 2);
}

void TestFileCommands::exportWorkbook() {
    const Run r = run({"export", path("signed.ox2"), "-o", path("book.txt")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QFile book(path("book.xls"));
    QVERIFY(book.open(QIODevice::ReadOnly));
    const QByteArray bytes = book.readAll();
    QVERIFY(bytes.startsWith(QByteArray::fromHex("09080600000210000000")));
    QVERIFY(bytes.endsWith(QByteArray::fromHex("0a000000")));
    QVERIFY(bytes.contains("Ustrojstvo: ORVEKS2"));
    QVERIFY(bytes.contains("Serijnyj #: 00042"));
    QVERIFY(bytes.contains("kosa:\"KOSA, \"7\"\"; #101"));
    int labels = 0;
    for (qsizetype i = 0; i + 4 <= bytes.size();
         i += 4 + (quint8(bytes[i + 2]) | (quint8(bytes[i + 3]) << 8)))
        labels += bytes[i] == 0x04 && bytes[i + 1] == 0x00;
    QCOMPARE(labels, 4 + 7 * 6); // the identity and every cell of 7 rows and 6 columns

    const Run none = run({"export", path("empty.ox2"), "-o", path("none.xls")});
    QCOMPARE(none.code, 1);
    QCOMPARE(none.err, QStringLiteral("Нет данных для сохранения!\n"));
    QVERIFY(!QFile::exists(path("none.xls")));
    QCOMPARE(run({"export", path("signed.ox2")}).code, 2);
}

void TestFileCommands::csv() {
    const QString expected =
        QStringLiteral("record,time,type,label,chain,position_kind,position,temperature\n"
                       "1,2024-03-15T10:05:01,chain,\"КОСА, \"\"7\"\"\",101,distance_m,0.10,-5.25\n"
                       "1,2024-03-15T10:05:01,chain,\"КОСА, \"\"7\"\"\",101,distance_m,0.20,-4.75\n"
                       "2,2024-03-15T10:05:02,logger,ЛОГГЕР 2  ,0,sensor,1,-5.25\n");
    const Run r = run({"csv", path("signed.ox2")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, expected);
    QCOMPARE(run({"csv", path("signed.ox2"), "-o", path("out.csv")}).code, 0);
    QFile f(path("out.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), expected);
}

QTEST_GUILESS_MAIN(TestFileCommands)
#include "test_filecommands.moc"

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
    alter("signed.ox2", "holed.ox2", [](QByteArray b) { return b.replace("\r\nN1", "\r\n\r\nN1"); });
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
    QTest::newRow("empty line where a block begins")
        << QStringList{"verify", path("holed.ox2")} << 2 << ""
        << "Файл " + path("holed.ox2") + "\nне является файлом данных или поврежден\n";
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
    f.close();

    // Rows are written as records are read; a file that turns out unreadable leaves the output
    // file as it was, and standard output without a row.
    const Run broken = run({"csv", path("broken.ox2"), "-o", path("out.csv")});
    QCOMPARE(broken.code, 2);
    QVERIFY(broken.err.contains("не является файлом данных или поврежден"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), expected);
    QCOMPARE(run({"csv", path("broken.ox2")}).out, QString());
    QCOMPARE(run({"csv", path("empty.ox2")}).out,
             QStringLiteral("record,time,type,label,chain,position_kind,position,temperature\n"));
}

QTEST_GUILESS_MAIN(TestFileCommands)
#include "test_filecommands.moc"

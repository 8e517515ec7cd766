/*
 * Tests the file commands of orvex2-cli (verify, info, export, csv and the help of every command)
 * by running CliApp in this process and comparing its exit code and both output streams.
 * initTestCase writes a signed two-record file and an empty file with the program's own writer,
 * then makes byte-edited copies: a changed date, a cut-off signature, a missing first byte and an
 * extra blank line. Other tests read files from ORVEX2_DATA_FIXTURES whose signatures were worked
 * out apart from the program. Exit code 0 means success, 1 a bad signature, a refused output or an
 * incomplete result, and 2 an unreadable file or a usage error.
 */
#include "CliApp.h"
#include "PlotCommand.h"
#include "app/ScriptedPrompter.h"
#include "data/DataFileWriter.h"
#include "data/RecordFixtures.h"
#include "util/Cp1251Codec.h"

#include <QtTest>

namespace {

// info shows these as "hardware_version: 3", "software_version: 1.05" (from 0x0105) and
// "serial_number: 00042".
const DataFileIdentity Identity{3, 0x0105, 42};

struct Run {
    int code;
    QString out;
    QString err;
};

Run run(const QStringList &args) {
    QString out, err;
    QTextStream o(&out), e(&err);
    // Passing RunPlotCommand lets "plot" run inside this process, the same way the program runs
    // it.
    const int code = CliApp(o, e, RunPlotCommand).run(args);
    o.flush();
    e.flush();
    return {code, out, err};
}

// The first byte of a fixture's signature line.
QByteArray signatureOf(const QString &fixture) {
    QFile f(QStringLiteral(ORVEX2_DATA_FIXTURES "/") + fixture);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    // The signature line starts right after the last line holding a single space (5 bytes: CR, LF,
    // space, CR, LF). Four bytes are taken, and callers use only the first.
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
    void outputRules_data();
    void outputRules();
    void cutWorkbookIsNotSuccess();
    void infoSaysDroppedBlocks();
    void everyCommandHasHelp_data();
    void everyCommandHasHelp();
    void csv();
    void csvRowsOfHandWorkedFixture();
};

void TestFileCommands::initTestCase() {
    TOrvex2DataRec chain = Fixtures::record(1, 1, 2);
    // The comma and the quotes in this label make the csv quoting and the workbook text testable.
    chain.LTkLabel = QStringLiteral("КОСА, \"7\"");
    TOrvex2DataRec logger = Fixtures::record(2, 0, 1, true);
    writeFile("signed.ox2", {chain, logger});
    writeFile("empty.ox2", {});
    // The edited date changes a signed line while the stored signature stays the same, so verify
    // must say invalid.
    alter("signed.ox2", "changed.ox2", [](QByteArray b) { return b.replace("15.03.2024", "16.03.2024"); });
    // The cut keeps the CR LF that ends the last block line and drops the separator line and the
    // signature, which verify reports as missing.
    alter("signed.ox2", "unsigned.ox2", [](QByteArray b) { return b.left(b.lastIndexOf("\r\n \r\n") + 2); });
    // Without its first byte the header no longer reads as a data file.
    alter("signed.ox2", "broken.ox2", [](QByteArray b) { return b.mid(1); });
    // An empty line is inserted before the line that begins a record block, which the reader
    // rejects as a damaged file.
    alter("signed.ox2", "holed.ox2", [](QByteArray b) { return b.replace("\r\nN1", "\r\n\r\nN1"); });
}

void TestFileCommands::verify_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errStart");
    // Rows compare standard output and standard error exactly: 0 for valid, 1 for invalid or
    // missing, and 2 for a file that cannot be read or opened and for a missing argument.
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

// Files whose bytes and signatures were worked out apart from the program: valid as they are,
// invalid with any one byte changed, in the header, a record, a dropped block or the signature.
void TestFileCommands::verifyIndependentFixtures_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QByteArray>("from"); // the first occurrence is changed; empty: the file as it is
    QTest::addColumn<QByteArray>("to");
    // Each fixture gets six rows. The "as made" row keeps the file unchanged and must verify as
    // valid; each other row changes one byte and must verify as invalid.
    for (const QString fixture : {"chain-logger-comma.ox2", "chain-logger-point.ox2", "time-limits.ox2"}) {
        // The lambda returns the address of the row so the caller can go on with *row(...) << from
        // << to.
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
        // Only the first occurrence is replaced. Because "from" and "to" have the same length, the
        // changed copy keeps the size of the original.
        const qsizetype at = bytes.indexOf(from);
        QVERIFY(at >= 0);
        changed.replace(at, from.size(), to);
        int differing = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            differing += bytes[i] != changed[i] ? 1 : 0;
        // Exactly one byte must differ; this guards each row against a pattern that edits more or
        // less than intended.
        QCOMPARE(differing, 1);
    }
    const QString name = path("fixture.ox2");
    QFile file(name);
    // Truncate keeps bytes from a longer earlier row out of the rewritten file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(changed);
    file.close();
    const Run r = run({"verify", name});
    QCOMPARE(r.out,
             from.isEmpty() ? QStringLiteral("signature: valid\n") : QStringLiteral("signature: invalid\n"));
    QCOMPARE(r.code, from.isEmpty() ? 0 : 1);
}

void TestFileCommands::info() {
    // A missing signature is reported, but info still exits with 0.
    const Run r = run({"info", path("unsigned.ox2")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out,
             QStringLiteral("hardware_version: 3\nsoftware_version: 1.05\nserial_number: 00042\nrecords: 2\n"
                            "dropped_blocks: 0\nsignature: missing\n"));
    // An unreadable file makes info exit with 2.
    QCOMPARE(run({"info", path("broken.ox2")}).code, 2);
}

void TestFileCommands::exportWorkbook() {
    // A workbook always has the extension .XLS; the command says which file it wrote.
    const Run r = run({"export", path("signed.ox2"), "-o", path("book.txt")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, "Записан файл " + path("book.XLS") + "\n");
    QVERIFY(!QFile::exists(path("book.txt")));
    QFile book(path("book.XLS"));
    QVERIFY(book.open(QIODevice::ReadOnly));
    const QByteArray bytes = book.readAll();
    // The workbook must start and end with these fixed byte runs.
    QVERIFY(bytes.startsWith(QByteArray::fromHex("09080600000210000000")));
    QVERIFY(bytes.endsWith(QByteArray::fromHex("0a000000")));
    QVERIFY(bytes.contains("Ustrojstvo: ORVEKS2"));
    QVERIFY(bytes.contains("Serijnyj #: 00042"));
    // The label is written in Latin letters with its quotes as they are, followed by the chain
    // number.
    QVERIFY(bytes.contains("kosa:\"KOSA, \"7\"\"; #101"));
    int labels = 0;
    // Each workbook record is a 2-byte type, a 2-byte little-endian length and then its body, so
    // the walk skips 4 + length bytes; for example, length bytes 0A 00 move on 14 bytes. Records
    // of type 04 00 are counted.
    for (qsizetype i = 0; i + 4 <= bytes.size();
         i += 4 + (quint8(bytes[i + 2]) | (quint8(bytes[i + 3]) << 8)))
        labels += bytes[i] == 0x04 && bytes[i + 1] == 0x00;
    QCOMPARE(labels, 4 + 7 * 6); // the identity and every cell of 7 rows and 6 columns

    // An empty data file makes export exit with 1 and write no file.
    const Run none = run({"export", path("empty.ox2"), "-o", path("none.xls")});
    QCOMPARE(none.code, 1);
    QCOMPARE(none.err, QStringLiteral("Нет данных для сохранения!\n"));
    QVERIFY(!QFile::exists(path("none.xls")));
    // Without -o the export command fails as a usage error (2).
    QCOMPARE(run({"export", path("signed.ox2")}).code, 2);
}

// Where the output goes: never into a folder's name, never over a file without --force, and a
// missing folder is called that.
void TestFileCommands::outputRules_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::addColumn<bool>("written");
    for (const QString command : {"export", "csv"}) {
        // The workbook's name always ends in .XLS, so "folder" is a folder only for csv.
        const QString existing = command == "export" ? "existing.XLS" : "existing";
        if (command == "csv")
            QTest::addRow("%s to a folder", qPrintable(command))
                << command << "folder" << false << 1 << path("folder") + " — папка; укажите имя файла.\n" << false;
        QTest::addRow("%s to a missing folder", qPrintable(command))
            << command << "missing/out" << false << 1 << "Папка " + path("missing") + " не существует.\n" << false;
        QTest::addRow("%s over a file", qPrintable(command))
            << command << existing << false << 1
            << "Файл " + path(existing) + " уже существует; --force заменяет его.\n" << false;
        QTest::addRow("%s over a file with --force", qPrintable(command))
            << command << existing << true << 0 << "" << true;
    }
    // The folder already has the .xls name, so export must refuse it and name it as given.
    QTest::newRow("export to a folder named .xls") << "export" << "folder.xls" << false << 1
                                                   << path("folder.xls") + " — папка; укажите имя файла.\n" << false;
}

void TestFileCommands::outputRules() {
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(bool, force);
    QFETCH(int, code);
    QFETCH(QString, err);
    QFETCH(bool, written);
    // Every row creates the folders again; mkpath also succeeds when they already exist.
    QVERIFY(QDir(m_dir.path()).mkpath("folder"));
    QVERIFY(QDir(m_dir.path()).mkpath("folder.xls"));
    const QString existingName = command == "export" ? "existing.XLS" : "existing";
    QFile existing(path(existingName));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // The "before" text shows afterwards whether the command overwrote the file.
    existing.write("before");
    existing.close();

    QStringList args{command, path("signed.ox2"), "-o", path(output)};
    if (force)
        args << "--force";
    const Run r = run(args);
    QCOMPARE(r.err, err);
    QCOMPARE(r.code, code);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    // The content may change only in the --force rows, where the output is the existing file.
    QCOMPARE(existing.readAll() != "before", written && output == existingName);
}

// A sheet cut at the workbook's 256 columns (or 65 535 rows) is written, but the command does not
// report success.
void TestFileCommands::cutWorkbookIsNotSuccess() {
    TOrvex2DataRec wide = Fixtures::record(1, 1, 2);
    // 255 readings in one record make the sheet pass the workbook's limits. The file is still
    // written, but the exit code is 1 and the message names 65535.
    wide.SensorCount = 255;
    wide.SensorData.resize(255);
    writeFile("big.ox2", {wide});
    const Run r = run({"export", path("big.ox2"), "-o", path("big.xls")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("65535"), qPrintable(r.err));
    QVERIFY(QFile::exists(path("big.xls")));
}

// Blocks the reader leaves out are counted, and the command says the records are not all.
void TestFileCommands::infoSaysDroppedBlocks() {
    // Both records' times begin with 10:05:0, so both blocks become unreadable: 0 records, 2
    // dropped blocks and exit 1.
    alter("signed.ox2", "dropped.ox2", [](QByteArray b) { return b.replace("\t10:05:0", "\t1x:05:0"); });
    const Run r = run({"info", path("dropped.ox2")});
    QVERIFY2(r.out.contains("records: 0\ndropped_blocks: 2\n"), qPrintable(r.out));
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("Блоков пропущено как нечитаемые: 2."));
}

void TestFileCommands::everyCommandHasHelp_data() {
    QTest::addColumn<QString>("command");
    // Each command, plot and download included, must print its own usage on standard output and
    // exit with 0.
    for (const char *command : {"verify", "info", "export", "csv", "plot", "identity", "download"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

void TestFileCommands::everyCommandHasHelp() {
    QFETCH(QString, command);
    const Run r = run({command, "--help"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith("Использование: orvex2-cli " + command), qPrintable(r.out));
    QVERIFY(r.out.contains("--help"));
    QVERIFY(r.err.isEmpty());
}

void TestFileCommands::csv() {
    // There is one row per reading. The label with a comma is quoted and its inner quotes are
    // doubled, and the logger row gives a sensor number instead of a distance.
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
    const Run broken = run({"csv", path("broken.ox2"), "-o", path("out.csv"), "--force"});
    QCOMPARE(broken.code, 2);
    QVERIFY(broken.err.contains("не является файлом данных или поврежден"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), expected);
    QCOMPARE(run({"csv", path("broken.ox2")}).out, QString());
    // An empty data file gives only the header line.
    QCOMPARE(run({"csv", path("empty.ox2")}).out,
             QStringLiteral("record,time,type,label,chain,position_kind,position,temperature\n"));
}

// Every field of a row against a file written by hand (make_fixtures.py): the year 1, negative
// metres, sensor numbers truncated toward zero, a chain type without positions, -273.00, a
// "-0,00" read as zero, four-digit temperatures and a label that needs quoting.
void TestFileCommands::csvRowsOfHandWorkedFixture() {
    const QString fixture = QStringLiteral(ORVEX2_DATA_FIXTURES "/csv-rows.ox2");
    const QString expected =
        QStringLiteral("record,time,type,label,chain,position_kind,position,temperature\n"
                       "1,0001-01-01T00:00:00,chain,\"КОСА,\"\"1\"\"  \",5,distance_m,-0.50,-273.00\n"
                       "1,0001-01-01T00:00:00,chain,\"КОСА,\"\"1\"\"  \",5,distance_m,-1.00,0.00\n"
                       "1,0001-01-01T00:00:00,chain,\"КОСА,\"\"1\"\"  \",5,distance_m,0.00,-0.01\n"
                       "1,0001-01-01T00:00:00,chain,\"КОСА,\"\"1\"\"  \",5,distance_m,327.67,85.00\n"
                       "2,2024-02-29T23:59:59,chain,ТЕСТ      ,7,sensor,-1,-5.25\n"
                       "2,2024-02-29T23:59:59,chain,ТЕСТ      ,7,sensor,0,0.50\n"
                       "2,2024-02-29T23:59:59,chain,ТЕСТ      ,7,sensor,0,1234.56\n"
                       "3,2024-12-31T12:00:00,chain,ТЕСТ      ,8,none,,20.00\n");
    const Run r = run({"csv", fixture});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, expected);
    QCOMPARE(run({"csv", fixture, "-o", path("rows.csv")}).code, 0);
    QFile f(path("rows.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is compared as bytes, so its text must be UTF-8 exactly like the expected text.
    QCOMPARE(f.readAll(), expected.toUtf8());
}

QTEST_GUILESS_MAIN(TestFileCommands)
#include "test_filecommands.moc"

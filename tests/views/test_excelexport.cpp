/*
 * Checks the workbook that BuildWorkbook writes from an ExportSource by reading the written bytes
 * back into a list of text cells and column widths. The Fixture fills one memory record, a chains
 * grid and a measurement grid, then builds one page at a time. The tests compare cell counts,
 * positions, texts and widths for each page. They also check the CheckExport verdicts, the .xls
 * naming of both name helpers, and that ExportToExcel keeps an existing file when replacing it is
 * refused.
 */
#include "app/ScriptedPrompter.h"
#include "data/ExcelExport.h"
#include "data/TextGridModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One text cell read back from the workbook, with 1-based row and column and its text as raw
// bytes.
struct Label {
    int row, col;
    QByteArray text;
};
// Cells and widths are kept in the order their records appear in the buffer.
struct Sheet {
    QList<Label> labels;
    QList<QList<int>> widths; // first, last, width
};

// Walks the BIFF records of a workbook.
Sheet parse(const QByteArray &b) {
    Sheet s;
    int i = 0;
    // Reads two bytes little-endian, so bytes 0x34 0x12 give 0x1234.
    auto u16 = [&b](int at) { return int(quint8(b[at])) | int(quint8(b[at + 1])) << 8; };
    // Each record starts with a 2-byte number and a 2-byte length; the loop stops once fewer than
    // four header bytes remain.
    while (i + 4 <= b.size()) {
        const int number = u16(i), length = u16(i + 2);
        const int d = i + 4;
        // Row and column sit at data offsets 0 and 2 and are made 1-based; the text length is the
        // byte at offset 7 and the text starts at 8.
        if (number == 0x0004)
            s.labels.append({u16(d) + 1, u16(d + 2) + 1, b.mid(d + 8, quint8(b[d + 7]))});
        else if (number == 0x0024)
            s.widths.append({quint8(b[d]) + 1, quint8(b[d + 1]) + 1, u16(d + 2) / 256});
        // Skipping by the declared length passes over record types that are not parsed.
        i = d + length;
    }
    return s;
}

// One record with measure 1 on chain K1 and three readings with codes 100, 200 and 300, each at
// 20.0.
TOrvex2DataRec threeSensors() {
    TOrvex2DataRec r;
    r.MeasNum = 1;
    r.LTkLabel = "K1";
    r.MeasTime = QDateTime(QDate(2024, 3, 15), QTime(10, 5, 0));
    for (int i = 0; i < 3; ++i)
        r.SensorData.append(TSensorReading{qint16(100 * (i + 1)), 20.0f});
    // SensorCount is kept equal to the number of entries in SensorData.
    r.SensorCount = 3;
    return r;
}

struct Fixture {
    QList<TOrvex2DataRec> records;
    // This member is declared after records because it is built from them.
    RecordGridModel memory{records, RecordGridModel::Numbering::ByMeasNum, RecordGridModel::MemoryLayout,
                           FormatSettings::with(u',', u'.')};
    TextGridModel chains, meas;
    ExportSource source;

    Fixture() {
        // The append is bracketed by begin and end so the model takes in the new row.
        memory.beginAppendRecord();
        records.append(threeSensors());
        memory.endAppendRecord();
        // Only some cells are filled; the grid sizes still set how many cells the export writes.
        chains.setSize(2, 2);
        chains.setCell(0, 0, "Метка КРОНТ");
        chains.setCell(0, 1, "K1");
        meas.setSize(4, 2);
        meas.setCell(1, 0, "Дата, время");
        meas.setCell(1, 1, "15.03.2024 10:05:00");
        source.memoryRecordsEmpty = false;
        // The grids are members of the same Fixture, so these pointers stay valid as long as
        // source does.
        source.memoryGrid = &memory;
        source.chainsGrid = &chains;
        source.measGrid = &meas;
        source.selectedChain = 0;
        source.identity = {"Устройство: ОРВЕКС2", "Серийный №: 00042", "Аппаратная версия: 3",
                           "Версия ПО: 1.05"};
    }

    // Each build uses a fresh writer, so records from an earlier page never mix into the parse.
    Sheet build(ExportSource::Page page) {
        source.page = page;
        TBiffWriter writer;
        BuildWorkbook(writer, source);
        return parse(writer.buffer());
    }
};

} // namespace

class TestExcelExport : public QObject {
    Q_OBJECT
private slots:
    void memoryPageCells();
    void structuredPageCells();
    void currentPageIdentityOnly();
    void checks_data();
    void checks();
    void fileNameGetsXls_data();
    void fileNameGetsXls();
    void replaceRefusedKeepsFile();
};

void TestExcelExport::memoryPageCells() {
    Fixture f;
    const Sheet s = f.build(ExportSource::Page::RawData);
    // The four identity lines come first, followed by 28 cells of the memory grid that end at row
    // 9, column 7.
    QCOMPARE(s.labels.size(), 4 + 28);
    // The Cyrillic identity text is expected back in Latin letters.
    QCOMPARE(s.labels[0].text, QByteArray("Ustrojstvo: ORVEKS2"));
    QCOMPARE(s.labels[1].text, QByteArray("Serijnyj #: 00042"));
    QCOMPARE(s.labels[4].row, 6);
    QCOMPARE(s.labels.last().row, 9);
    QCOMPARE(s.labels.last().col, 7);
    QCOMPARE(s.labels[5].text, QByteArray("Data, vremja"));
    // Columns 3 to 7 get width 8 and column 2 gets width 20; the stored value is 256 times the
    // width.
    QCOMPARE(s.widths, (QList<QList<int>>{{3, 7, 8}, {2, 2, 20}}));
}

void TestExcelExport::structuredPageCells() {
    Fixture f;
    const Sheet s = f.build(ExportSource::Page::StructuredData);
    // Four identity lines, four cells of the 2x2 chains grid and eight of the 4x2 measurement
    // grid.
    QCOMPARE(s.labels.size(), 4 + 2 * 2 + 8);
    QCOMPARE(s.labels[4].row, 6);
    QCOMPARE(s.labels[4].text, QByteArray("Metka KRONT"));
    QCOMPARE(s.labels[5].row, 7);
    QCOMPARE(s.labels[5].text, QByteArray("K1"));
    // The measurement cells begin at row 9, after the chain cells on rows 6 and 7.
    QCOMPARE(s.labels[8].row, 9);
    QCOMPARE(s.labels.last().row, 10);
    QCOMPARE(s.widths, (QList<QList<int>>{{2, 2, 20}}));
}

void TestExcelExport::currentPageIdentityOnly() {
    Fixture f;
    // The current page writes only the identity lines and the width of column 2.
    const Sheet s = f.build(ExportSource::Page::CurrentData);
    QCOMPARE(s.labels.size(), 4);
    QCOMPARE(s.widths, (QList<QList<int>>{{2, 2, 20}}));
}

void TestExcelExport::checks_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("records");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("chain");
    QTest::addColumn<int>("result");
    // The columns are page index, whether memory holds records, the text for measurement cell
    // (1,1), the selected chain and the expected verdict; the memory page passes with no chain
    // selected.
    QTest::newRow("memory ok") << 0 << true << "x" << -1 << int(ExportCheck::Go);
    QTest::newRow("memory, no records") << 0 << false << "x" << 0 << int(ExportCheck::NoData);
    QTest::newRow("memory, blank cell") << 0 << true << "  " << 0 << int(ExportCheck::NoData);
    QTest::newRow("structured, no chain") << 1 << true << "x" << -1 << int(ExportCheck::Stop);
    QTest::newRow("structured, blank cell") << 1 << true << "" << 0 << int(ExportCheck::NoData);
    QTest::newRow("current, nothing") << 2 << false << "" << -1 << int(ExportCheck::Go);
}

void TestExcelExport::checks() {
    QFETCH(int, page);
    QFETCH(bool, records);
    QFETCH(QString, cell);
    QFETCH(int, chain);
    QFETCH(int, result);
    Fixture f;
    // Replaces the date cell that the Fixture filled in.
    f.meas.setCell(1, 1, cell);
    f.source.page = ExportSource::Page(page);
    f.source.memoryRecordsEmpty = !records;
    f.source.selectedChain = chain;
    QCOMPARE(int(CheckExport(f.source)), result);
}

// The window's export names the file ".xls" whatever was typed; the workbook writer (and with it
// the command line) keeps a name ending in .xls and gives any other ".XLS".
void TestExcelExport::fileNameGetsXls_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("exported");
    QTest::addColumn<QString>("written");
    QTest::newRow("other extension") << "/tmp/a/report.txt"
                                     << "/tmp/a/report.xls"
                                     << "/tmp/a/report.XLS";
    QTest::newRow("no extension") << "/tmp/a/report"
                                  << "/tmp/a/report.xls"
                                  << "/tmp/a/report.XLS";
    QTest::newRow("lone final dot") << "/tmp/a/report."
                                    << "/tmp/a/report.xls"
                                    << "/tmp/a/report.XLS";
    QTest::newRow("upper-case xls") << "/tmp/a/report.XLS"
                                    << "/tmp/a/report.xls"
                                    << "/tmp/a/report.XLS";
    QTest::newRow("lower-case xls") << "/tmp/a/report.xls"
                                    << "/tmp/a/report.xls"
                                    << "/tmp/a/report.xls";
    QTest::newRow("dot in a folder only") << "/tmp/a.b/report"
                                          << "/tmp/a.b/report.xls"
                                          << "/tmp/a.b/report.XLS";
    QTest::newRow("two extensions") << "/tmp/a/report.2024.txt"
                                    << "/tmp/a/report.2024.xls"
                                    << "/tmp/a/report.2024.XLS";
}

void TestExcelExport::fileNameGetsXls() {
    QFETCH(QString, chosen);
    QFETCH(QString, exported);
    QFETCH(QString, written);
    QCOMPARE(ExcelFileName(chosen), exported);
    QCOMPARE(TBiffWriter::WorkbookFileName(chosen), written);
}

void TestExcelExport::replaceRefusedKeepsFile() {
    Fixture f;
    QTemporaryDir dir;
    // A file that already holds "old" forces the replace prompt.
    const QString name = dir.filePath("out.xls");
    QFile existing(name);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    ScriptedPrompter prompter;
    DiagnosticList memo2;
    // The first prompt is answered No, so the export must fail and leave the file as it was.
    prompter.enqueue(Prompter::No);
    QVERIFY(!ExportToExcel(name, f.source, prompter, memo2, FormatSettings()));
    QCOMPARE(prompter.shown()[0].text, "Файл " + name + " уже существует.\r\nЗаменить?");
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("old"));
    existing.close();

    // Only one answer was queued; this second call succeeds and logs the saved file in memo2.
    QVERIFY(ExportToExcel(name, f.source, prompter, memo2, FormatSettings()));
    QVERIFY(memo2.last().endsWith(" > Файл " + name + " сохранен"));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    // The file now starts with the workbook's leading bytes, so it was overwritten.
    QVERIFY(existing.readAll().startsWith(QByteArray::fromHex("09080600000210000000")));
}

// Runs the tests without a GUI.
QTEST_GUILESS_MAIN(TestExcelExport)
#include "test_excelexport.moc"

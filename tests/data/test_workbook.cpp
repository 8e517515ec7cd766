/*
 * Checks TBiffWriter's BIFF output byte for byte, the Cyrillic-to-Latin Translit used for cell
 * text, and the export of a MeasurementData memory grid to an .xls file. recordsOf splits a buffer
 * into records, each a little-endian 16-bit number, a 16-bit length and that many data bytes, so
 * tests can look at record numbers and payloads instead of whole files. Label records, number
 * 0x0004, carry the row in data bytes 0–1, the column in 2–3, the text length in byte 7 and the
 * text from byte 8, which is how the export tests read cells back.
 */
#include "RecordFixtures.h"
#include "app/ScriptedPrompter.h"
#include "data/MeasurementData.h"
#include "data/MemoryGridWorkbook.h"
#include "data/Translit.h"

#include <QtTest>

namespace {

struct BiffRecord {
    int number;
    QByteArray data;
};

QList<BiffRecord> recordsOf(const QByteArray &bytes) {
    QList<BiffRecord> records;
    // Little-endian: low byte first.
    auto u16 = [&](qsizetype i) { return int(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8)); };
    // Stops when fewer than four header bytes remain; a length running past the end yields a short
    // payload from mid rather than an error.
    for (qsizetype i = 0; i + 4 <= bytes.size();) {
        const int length = u16(i + 2);
        records.append({u16(i), bytes.mid(i + 4, length)});
        // Example: 0a000000 is one record, number 0x000A with no data.
        i += 4 + length;
    }
    return records;
}

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT
private slots:
    void translit_data();
    void translit();
    void sheetFrame();
    void labelBytes_data();
    void labelBytes();
    void moveAfterEnter_data();
    void moveAfterEnter();
    void propertyRules();
    void memoryGridWorkbook();
    void sheetLimits();
};

// ё becomes e, ъ a backtick and № #; characters outside the table, such as ° and the Ukrainian
// letters, pass through unchanged.
void TestWorkbook::translit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("latin");
    QTest::newRow("date") << "Дата, время"
                          << "Data, vremja";
    QTest::newRow("number") << "№ дат."
                            << "# dat.";
    QTest::newRow("unit") << "Ед. изм."
                          << "Ed. izm.";
    QTest::newRow("degrees") << "T, °C"
                             << "T, °C";
    QTest::newRow("capitals") << "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                              << "ABVGDEEZHZIJKLMNOPRSTUFHCCHSHSH`YEJUJA";
    QTest::newRow("small") << "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
                           << "abvgdeezhzijklmnoprstufhcchshsh`yejuja";
    QTest::newRow("kept") << "Az09 ,.;'\"Ґє"
                          << "Az09 ,.;'\"Ґє";
}

void TestWorkbook::translit() {
    QFETCH(QString, text);
    QFETCH(QString, latin);
    QCOMPARE(Translit(text), latin);
}

// A new writer already holds the two records that open a sheet; EndSheet appends the 0x000A
// record.
void TestWorkbook::sheetFrame() {
    TBiffWriter w;
    QCOMPARE(w.buffer().toHex(), QByteArray("0908060000021000000000020a000000ffff000000010000"));
    w.EndSheet();
    QVERIFY(w.buffer().endsWith(QByteArray::fromHex("0a000000")));
    // Writing after the end starts a new sheet.
    w.WriteLabel(QStringLiteral("A"));
    // Three records, the two opening ones and the label, so the ended sheet was dropped and the
    // buffer started again.
    QCOMPARE(recordsOf(w.buffer()).size(), 3);
    // setBIFF restarts the buffer with that version's opening records; the first record number
    // changes with the version.
    w.setBIFF(bvBIFF2);
    QCOMPARE(w.buffer().toHex(), QByteArray("0900040000021000000008000000ffff00000001"));
    w.setBIFF(bvBIFF3);
    QCOMPARE(w.buffer().left(4).toHex(), QByteArray("09020600"));
    w.setBIFF(bvBIFF4);
    QCOMPARE(w.buffer().left(4).toHex(), QByteArray("09040600"));
}

void TestWorkbook::labelBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("attributes"); // 0 defaults, 1 hidden unlocked, 2 everything in byte 3
    QTest::addColumn<QByteArray>("expected");
    // Layout: record 0x0004, length, row and column as 16-bit zeros, three attribute bytes, a
    // one-byte text length, the text. Defaults give 00 40 00.
    QTest::newRow("defaults") << "AB" << 0 << QByteArray::fromHex("04000a0000000000400000024142");
    QTest::newRow("empty") << "" << 0 << QByteArray::fromHex("040008000000000040000000");
    QTest::newRow("hidden, unlocked") << "x" << 1 << QByteArray::fromHex("040009000000000080000001") + "x";
    QTest::newRow("byte 3") << "x" << 2 << QByteArray::fromHex("04000900000000004000fa01") + "x";
    // Я becomes one byte in Windows-1251.
    QTest::newRow("Windows-1251") << "Я" << 0 << QByteArray::fromHex("040009000000000040000001df");
    // 300 characters are cut to 255, so the record length is 8 + 255 = 263, 0x0107.
    QTest::newRow("cut to 255") << QString(300, u'a') << 0
                                << QByteArray::fromHex("0400070100000000400000ff") + QByteArray(255, 'a');
}

void TestWorkbook::labelBytes() {
    QFETCH(QString, text);
    QFETCH(int, attributes);
    QFETCH(QByteArray, expected);
    TBiffWriter w;
    if (attributes == 1) {
        w.Hidden = true;
        w.Locked = false;
    } else if (attributes == 2) {
        w.Alignment = eaCenter;
        w.Borders = TExcelBorderSet(ebTop) | ebBottom | ebLeft | ebRight;
        w.Shading = true;
    }
    // Only the bytes after the opening records are compared.
    const qsizetype start = w.buffer().size();
    w.WriteLabel(text);
    QCOMPARE(w.buffer().mid(start).toHex(), expected.toHex());
}

void TestWorkbook::moveAfterEnter_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("from"); // (column, row)
    QTest::addColumn<QPoint>("to");
    // Columns run 1 to 256 and rows 1 to 65535. Right and left wrap to the other end of the next
    // or previous row, up and down to the other end of the previous or next column; the first and
    // last cells stay put instead of wrapping.
    QTest::newRow("none") << int(maNone) << QPoint(3, 3) << QPoint(3, 3);
    QTest::newRow("right") << int(maRight) << QPoint(3, 3) << QPoint(4, 3);
    QTest::newRow("right, wrap") << int(maRight) << QPoint(256, 3) << QPoint(1, 4);
    QTest::newRow("right, last cell") << int(maRight) << QPoint(256, 65535) << QPoint(256, 65535);
    QTest::newRow("left, wrap") << int(maLeft) << QPoint(1, 3) << QPoint(256, 2);
    QTest::newRow("left, first cell") << int(maLeft) << QPoint(1, 1) << QPoint(1, 1);
    QTest::newRow("up, wrap") << int(maUp) << QPoint(3, 1) << QPoint(2, 65535);
    QTest::newRow("up") << int(maUp) << QPoint(3, 3) << QPoint(3, 2);
    QTest::newRow("down, wrap") << int(maDown) << QPoint(3, 65535) << QPoint(4, 1);
    QTest::newRow("down, last cell") << int(maDown) << QPoint(256, 65535) << QPoint(256, 65535);
}

void TestWorkbook::moveAfterEnter() {
    QFETCH(int, mode);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    TBiffWriter w;
    w.MoveAfterEnter = TMoveAfterEnter(mode);
    // The row comes first in WriteLabelAt; writing the cell is what triggers the move.
    w.WriteLabelAt(from.y(), from.x(), QString());
    QCOMPARE(QPoint(w.Column(), w.Row()), to);
}

void TestWorkbook::propertyRules() {
    TBiffWriter w;
    // The out-of-range rows 0 and 65536 and column 257 are ignored, leaving 7 and 9; a font index
    // of 1 is not taken either.
    w.setRow(7);
    w.setRow(0);
    w.setRow(65536);
    w.setColumn(9);
    w.setColumn(257);
    QCOMPARE(QPoint(w.Column(), w.Row()), QPoint(9, 7));
    w.setActiveFont(1);
    QCOMPARE(w.ActiveFont(), 0);
    // Any extension but .xls is replaced by .XLS, and a name without one gets .XLS.
    w.setFileName(QStringLiteral("/tmp/a.txt"));
    QCOMPARE(w.FileName(), QStringLiteral("/tmp/a.XLS"));
    w.setFileName(QStringLiteral("/tmp/b.xls"));
    QCOMPARE(w.FileName(), QStringLiteral("/tmp/b.xls"));
    w.setFileName(QStringLiteral("/tmp/c"));
    QCOMPARE(w.FileName(), QStringLiteral("/tmp/c.XLS"));
    w.SetColumnWidth(3, 7, 8);
    // Columns 3 and 7 appear zero-based as 02 and 06 in the width record's data.
    QCOMPARE(recordsOf(w.buffer()).last().data.toHex(), QByteArray("02060008"));
}

void TestWorkbook::memoryGridWorkbook() {
    EventLog log;
    DiagnosticList memo;
    MeasurementData data(RecordLog{log, memo, FormatSettings::with(u',', u'.')}, nullptr);
    // One record with three sensors becomes three grid rows under a header row of seven columns:
    // number, time, parameters, unit and one per sensor.
    data.AddMemoryRecord(Fixtures::record(5, 0, 3));
    const QStringList identity{"Устройство: ОРВЕКС2", "Серийный №: 00042", "Аппаратная версия: 3",
                               "Версия ПО: 1.05"};
    QTemporaryDir dir;
    const QString name = dir.filePath("export.xls");
    ScriptedPrompter prompter;
    QVERIFY(ExportMemoryGridToExcel(name, identity, data.memoryGrid(), prompter, memo,
                                    FormatSettings::with(u',', u'.')));
    QVERIFY(prompter.shown().isEmpty());
    QVERIFY(memo.last().endsWith(" > Файл " + name + " сохранен"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<BiffRecord> records = recordsOf(file.readAll());
    QStringList cells;
    QList<QByteArray> widths;
    for (const BiffRecord &r : records) {
        if (r.number == 0x0004) {
            // The low data byte is enough for row and column here, since the sheet stays below ten
            // rows.
            const int row = quint8(r.data[0]) + 1, column = quint8(r.data[2]) + 1;
            cells.append(QStringLiteral("%1%2=").arg(QChar(u'A' + column - 1)).arg(row) +
                         QString::fromLatin1(r.data.mid(8)));
        } else if (r.number == 0x0024) {
            widths.append(r.data.toHex());
        }
    }
    // 4 identity lines plus 4 rows of 7 cells: header row 6 and record rows 7 to 9.
    QCOMPARE(cells.size(), 4 + 4 * 7);
    QCOMPARE(cells.mid(0, 4), (QStringList{"A1=Ustrojstvo: ORVEKS2", "A2=Serijnyj #: 00042",
                                           "A3=Apparatnaja versija: 3", "A4=Versija PO: 1.05"}));
    QCOMPARE(cells.mid(4, 7),
             (QStringList{"A6=#", "B6=Data, vremja", "C6=Parametry", "D6=Ed. izm.", "E6=1", "F6=2", "G6=3"}));
    QCOMPARE(cells.mid(11, 4),
             (QStringList{"A7=5", "B7=15.03.2024", "C7=kosa:\"KOSA-5    \"; #---", "D7=# dat."}));
    // Numbers use the comma decimal separator of the settings passed in.
    QCOMPARE(cells.mid(18, 5), (QStringList{"A8=", "B8=10:05:05", "C8=datchikov:3", "D8=T, °C", "E8=-5,25"}));
    QCOMPARE(cells.last(), QStringLiteral("G9="));
    QCOMPARE(widths, (QList<QByteArray>{"02060008", "01010014"}));
    QCOMPARE(records.last().number, 0x000A);

    // A path in a directory that does not exist makes the export fail; the prompter shows the text
    // checked next and the memo gets a matching line.
    QVERIFY(!ExportMemoryGridToExcel(dir.filePath("none/x.xls"), identity, data.memoryGrid(), prompter, memo,
                                     FormatSettings::with(u',', u'.')));
    QCOMPARE(prompter.lastText(), "Файл " + dir.filePath("none/x.xls") + " занят другим приложением!");
    QVERIFY(memo.last().endsWith(" занят другим приложением"));
}

void TestWorkbook::sheetLimits() {
    EventLog log;
    DiagnosticList memo;
    MeasurementData data(RecordLog{log, memo, FormatSettings::with(u',', u'.')}, nullptr);
    // 21844 records of three grid rows each plus the header make 65533 rows starting at sheet row
    // 6, three more than fit down to the last row, 65535.
    for (quint32 n = 1; n <= 21844; ++n) // 65533 grid rows, from sheet row 6 on
        data.AddMemoryRecord(Fixtures::record(n, 0, 1));
    TBiffWriter w;
    const MemoryGridWorkbook built = MemoryGridWorkbook::build(w, {}, data.memoryGrid());
    // 3 rows of 5 cells, four fixed columns and one sensor, are left out.
    QCOMPARE(built.cellsLeftOut, 3 * 5);
    int lastRow = 0;
    for (const BiffRecord &r : recordsOf(w.buffer()))
        if (r.number == 0x0004)
            lastRow = std::max(lastRow, int(quint8(r.data[0]) | (quint8(r.data[1]) << 8)) + 1);
    QCOMPARE(lastRow, 65535);
}

QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"

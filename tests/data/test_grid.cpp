/*
 * Tests the two record grids of MeasurementData: their layout, cell texts, column growth, resets
 * and batched appends. Each test builds a fresh MeasurementData through makeData and adds records
 * from Fixtures::record. It then reads the memory or current grid back by row and column. The grid
 * has a header row, then three rows per record: two text rows and one blank row. The blank row
 * under the header is reused by the first record. There are four fixed columns, plus one column
 * per sensor, up to the largest sensor count seen so far.
 */
#include "RecordFixtures.h"
#include "data/MeasurementData.h"

#include <QAbstractItemModelTester>
#include <QtTest>

// QtTest class for the grids. m_log and m_memo outlive each MeasurementData and are shared with it
// through RecordLog, so tests can read m_memo after adding records.
class TestGrid : public QObject {
    Q_OBJECT
    EventLog m_log;
    DiagnosticList m_memo;

    // The second character given to FormatSettings::with, '/', appears as the date separator in
    // the expected cells (15/03/2024). The decimal character shows in readings, as in "-5,25".
    std::unique_ptr<MeasurementData> makeData(QChar decimal = u',', MeasurementStore *store = nullptr) {
        auto data = std::make_unique<MeasurementData>(
            RecordLog{m_log, m_memo, FormatSettings::with(decimal, u'/')}, store);
        // The tester is parented to the data object, so it is destroyed with it. It checks every
        // change the memory grid reports and fails the current test through QtTest on any
        // inconsistency.
        new QAbstractItemModelTester(&data->memoryGrid(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest, data.get());
        return data;
    }

    // Reads the display text of every column of row r, so comparisons catch extra or missing cells
    // as well as wrong ones.
    static QStringList row(const RecordGridModel &m, int r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells.append(m.data(m.index(r, c)).toString());
        return cells;
    }

private slots:
    void layoutOfTwoRecords();
    void identificationAndParameters_data();
    void identificationAndParameters();
    void positions_data();
    void positions();
    void columnsGrowAndNeverShrink();
    void sensorCountAboveReadings();
    void resetsAndNumbering();
    void heldAppendsReachViewsInBatches();
    void addingStoresMemoryRecordsOnly();
};

void TestGrid::layoutOfTwoRecords() {
    auto data = makeData();
    RecordGridModel &m = data->memoryGrid();
    // An empty grid is two rows: the header and one blank row, four columns each.
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(row(m, 0), (QStringList{"№", "Дата, время", "Параметры", "Ед. изм."}));
    // QStringList(4) is four empty strings, the blank row under the header.
    QCOMPARE(row(m, 1), QStringList(4));
    // Widths are answered for columns the grid does not have yet (column 9 while there are 4). The
    // current grid gives its first column a different width from the memory grid.
    QCOMPARE(m.columnWidth(0), 20);
    QCOMPARE(m.headerData(2, Qt::Horizontal, RecordGridModel::ColumnWidthRole).toInt(), 220);
    QCOMPARE(m.columnWidth(9), 35);
    QCOMPARE(data->currentGrid().columnWidth(0), 25);

    // Record 7 with two sensors adds two columns (4 + 2 = 6) and turns 2 rows into 4: the header,
    // two record rows and the trailing blank.
    data->AddMemoryRecord(Fixtures::record(7, 0, 2));
    QCOMPARE(m.rowCount(), 4);
    QCOMPARE(m.columnCount(), 6);
    QCOMPARE(row(m, 0), (QStringList{"№", "Дата, время", "Параметры", "Ед. изм.", "1", "2"}));
    // TkType 0 shows "№---" for the chain number and labels the position row "№ дат.". Record 8
    // below has TkType 1, so it shows its chain number and positions in metres.
    QCOMPARE(row(m, 1), (QStringList{"7", "15/03/2024", "коса:\"КОСА-7    \"; №---", "№ дат.", "1", "2"}));
    QCOMPARE(row(m, 2), (QStringList{"", "10:05:07", "датчиков:2", "T, °C", "-5,25", "-4,75"}));
    QCOMPARE(row(m, 3), QStringList(6));

    data->AddMemoryRecord(Fixtures::record(8, 1, 1));
    // Each later record adds three rows: 4 + 3 = 7. Record 8 has one reading, so its second
    // reading cell stays empty.
    QCOMPARE(m.rowCount(), 7);
    QCOMPARE(row(m, 4), (QStringList{"8", "15/03/2024", "коса:\"КОСА-8    \"; №108", "L, м", "0,10", ""}));
    QCOMPARE(row(m, 5), (QStringList{"", "10:05:08", "датчиков:1", "T, °C", "-5,25", ""}));
    QCOMPARE(row(m, 6), QStringList(6));
    // Adding record 8 leaves this diagnostic line last in the memo list.
    QCOMPARE(m_memo.last(), QStringLiteral("aDataRec.TkNum = 108"));
}

// Rows vary record kind, TkType and decimal character. Loggers show a different label, "коса №"
// before the chain number, and a longer parameter text whose voltage uses the chosen decimal
// character.
void TestGrid::identificationAndParameters_data() {
    QTest::addColumn<bool>("logger");
    QTest::addColumn<int>("tkType");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("identification");
    QTest::addColumn<QString>("parameters");
    const QString chain = QStringLiteral("коса:\"КОСА-17   \"");
    const QString logger = QStringLiteral("логгер: \"ЛОГГЕР 17 \"");
    QTest::newRow("chain, TkType 0") << false << 0 << QChar(u',') << chain + "; №---"
                                     << "датчиков:3";
    QTest::newRow("chain, TkType 1") << false << 1 << QChar(u',') << chain + "; №117"
                                     << "датчиков:3";
    QTest::newRow("logger, TkType 1") << true << 1 << QChar(u',') << logger + "; коса №117"
                                      << "датч.:3; ош.:3; U:3,65В; пер.:6ч; зам.:1234";
    QTest::newRow("logger, TkType 0, point") << true << 0 << QChar(u'.') << logger + "; коса №---"
                                             << "датч.:3; ош.:3; U:3.65В; пер.:6ч; зам.:1234";
}

void TestGrid::identificationAndParameters() {
    QFETCH(bool, logger);
    QFETCH(int, tkType);
    QFETCH(QChar, decimal);
    QFETCH(QString, identification);
    QFETCH(QString, parameters);
    auto data = makeData(decimal);
    data->AddMemoryRecord(Fixtures::record(17, quint8(tkType), 3, logger));
    // cellText takes the column first, then the row, so (2, 1) is the Parameters column of the
    // record's first row.
    QCOMPARE(data->memoryGrid().cellText(2, 1), identification);
    QCOMPARE(data->memoryGrid().cellText(2, 2), parameters);
}

// One reading per record; the record's distance decides the position cell of row 1 and the unit
// cells of both rows.
void TestGrid::positions_data() {
    QTest::addColumn<int>("tkType");
    QTest::addColumn<int>("distance");
    QTest::addColumn<QStringList>("topCells");    // unit, position
    QTest::addColumn<QStringList>("bottomCells"); // unit, value
    // TkType 0 and 3 show distance / 100 truncated toward zero: -150 gives "-1", 250 gives "2".
    // TkType 2 shows metres with two decimals: -150 gives "-1,50".
    QTest::newRow("sensor number, truncated")
        << 0 << -150 << QStringList{"№ дат.", "-1"} << QStringList{"T, °C", "21,50"};
    QTest::newRow("TkType 3") << 3 << 250 << QStringList{"№ дат.", "2"} << QStringList{"T, °C", "21,50"};
    QTest::newRow("metres") << 2 << -150 << QStringList{"L, м", "-1,50"} << QStringList{"T, °C", "21,50"};
    // TkType 4 leaves both unit cells and the position blank but still shows the value.
    QTest::newRow("TkType 4") << 4 << 300 << QStringList{"", ""} << QStringList{"", "21,50"};
}

void TestGrid::positions() {
    QFETCH(int, tkType);
    QFETCH(int, distance);
    QFETCH(QStringList, topCells);
    QFETCH(QStringList, bottomCells);
    auto data = makeData();
    TOrvex2DataRec r = Fixtures::record(1, quint8(tkType), 1);
    r.SensorData[0] = Fixtures::reading(distance, 21.5f);
    data->AddMemoryRecord(r);
    const RecordGridModel &m = data->memoryGrid();
    QCOMPARE((QStringList{m.cellText(3, 1), m.cellText(4, 1)}), topCells);
    QCOMPARE((QStringList{m.cellText(3, 2), m.cellText(4, 2)}), bottomCells);
}

void TestGrid::columnsGrowAndNeverShrink() {
    auto data = makeData();
    // Twelve sensors make 16 columns; the later eight-sensor record does not reduce the count. Its
    // cells past column 11 stay empty.
    data->AddMemoryRecord(Fixtures::record(1, 0, 12));
    data->AddMemoryRecord(Fixtures::record(2, 0, 8));
    const RecordGridModel &m = data->memoryGrid();
    QCOMPARE(m.columnCount(), 16);
    QCOMPARE(m.cellText(15, 0), QStringLiteral("12"));
    // Column 11 is reading index 7, since readings start at column 4. Row 5 is the second record's
    // value row (rows 4 to 6 belong to it).
    QCOMPARE(m.cellText(11, 5), QStringLiteral("-1,75")); // the eighth reading of the second record
    QCOMPARE(m.cellText(12, 5), QString());
}

void TestGrid::sensorCountAboveReadings() {
    auto data = makeData();
    TOrvex2DataRec r = Fixtures::record(1, 0, 2);
    // SensorCount claims five sensors while only two readings exist.
    r.SensorCount = 5;
    data->AddMemoryRecord(r);
    const RecordGridModel &m = data->memoryGrid();
    // Columns follow SensorCount (4 + 5), not the number of readings, and the missing readings
    // show as empty cells.
    QCOMPARE(m.columnCount(), 9);
    QCOMPARE(row(m, 2).mid(4), (QStringList{"-5,25", "-4,75", "", "", ""}));
}

void TestGrid::resetsAndNumbering() {
    auto data = makeData();
    new QAbstractItemModelTester(&data->currentGrid(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 data.get());
    data->AddMemoryRecord(Fixtures::record(41, 0, 3));
    // Current records carry number 0, yet the second one's number cell reads "2". The current grid
    // numbers records by their position.
    data->AddCurrentRecord(Fixtures::record(0, 0, 3));
    data->AddCurrentRecord(Fixtures::record(0, 0, 3));
    QCOMPARE(data->currentGrid().cellText(0, 4), QStringLiteral("2"));

    // A download start: the grid starts again, the list keeps its record.
    data->resetMemoryGrid();
    QCOMPARE(data->memoryGrid().rowCount(), 2);
    QCOMPARE(data->memoryGrid().columnCount(), 4);
    QCOMPARE(data->memoryGrid().gridRecords(), 0);
    data->AddMemoryRecord(Fixtures::record(42, 0, 1));
    // The memory list kept record 41 through the grid reset, so it now holds two records while the
    // grid shows only record 42.
    QCOMPARE(data->MemoryRecords().size(), 2);
    QCOMPARE(data->memoryGrid().cellText(0, 1), QStringLiteral("42"));
    QCOMPARE(data->memoryGrid().rowCount(), 4);

    // ResetDataPanels empties both record lists and returns both grids to the empty two-row
    // layout.
    data->ResetDataPanels();
    QVERIFY(data->memoryRecordsEmpty());
    QVERIFY(data->CurrentRecords().isEmpty());
    QCOMPARE(data->memoryGrid().rowCount(), 2);
    QCOMPARE(data->currentGrid().rowCount(), 2);
    QCOMPARE(data->memoryGrid().cellText(0, 1), QString());
}

// While long work holds appends, views hear of the new rows and columns once per batch: when the
// hold ends, or on the batch timer while it lasts. The cells are those of records added one by one.
void TestGrid::heldAppendsReachViewsInBatches() {
    auto data = makeData();
    RecordGridModel &m = data->memoryGrid();
    QSignalSpy rows(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy columns(&m, &QAbstractItemModel::columnsInserted);
    // Each holdAppends needs its own releaseAppends. Rows appear only when the count returns to
    // zero.
    m.holdAppends();
    m.holdAppends(); // holds nest
    data->AddMemoryRecord(Fixtures::record(7, 0, 2));
    data->AddMemoryRecord(Fixtures::record(8, 1, 5));
    data->AddMemoryRecord(Fixtures::record(9, 0, 3));
    // While held, the grid already counts its records but reports no new rows or columns, so views
    // still see the empty 2 × 4 layout.
    QCOMPARE(m.gridRecords(), 3);
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.columnCount(), 4);
    m.releaseAppends();
    QCOMPARE(rows.size(), 0);
    m.releaseAppends();
    QCOMPARE(rows.size(), 1);
    // One rowsInserted covers all three records: rows 2 to 10 replace the two-row layout, reported
    // as first 1, last 8. The row count becomes 1 + 3 × 3 = 10 and the columns 4 + 5.
    QCOMPARE(rows[0][1].toInt(), 1);
    QCOMPARE(rows[0][2].toInt(), 8);
    QCOMPARE(columns.size(), 1);
    QCOMPARE(m.rowCount(), 10);
    QCOMPARE(m.columnCount(), 9);
    QCOMPARE(row(m, 4), (QStringList{"8", "15/03/2024", "коса:\"КОСА-8    \"; №108", "L, м", "0,10", "0,20",
                                     "0,30", "0,40", "0,50"}));
    QCOMPARE(row(m, 7).mid(0, 7),
             (QStringList{"9", "15/03/2024", "коса:\"КОСА-9    \"; №---", "№ дат.", "1", "2", "3"}));

    // A hold that lasts shows its records on the batch timer.
    m.holdAppends();
    data->AddMemoryRecord(Fixtures::record(10, 0, 1));
    QCOMPARE(m.rowCount(), 10);
    // QTRY_COMPARE polls until the batch timer fires, up to its default timeout; the record's
    // three rows then arrive as rows 10 to 12.
    QTRY_COMPARE(m.rowCount(), 13);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1][1].toInt(), 10);
    QCOMPARE(rows[1][2].toInt(), 12);
    // A reset inside the hold starts the grid again.
    data->resetMemoryGrid();
    data->AddMemoryRecord(Fixtures::record(11, 0, 1));
    // After the reset the new record stays hidden until release, which then shows the empty layout
    // plus that one record (4 rows).
    QCOMPARE(m.rowCount(), 2);
    m.releaseAppends();
    QCOMPARE(m.rowCount(), 4);
    QCOMPARE(m.cellText(0, 1), QStringLiteral("11"));
}

void TestGrid::addingStoresMemoryRecordsOnly() {
    QTemporaryDir dir;
    // The store is created in a temporary directory, so nothing outlives the test.
    MeasurementStore store(dir.filePath("ORVEX2.dat"), FormatSettings::with(u',', u'.'));
    store.CreateStore();
    auto data = makeData(u',', &store);
    QSignalSpy added(data.get(), &MeasurementData::memoryRecordAdded);
    data->AddMemoryRecord(Fixtures::record(1, 0, 2));
    data->AddCurrentRecord(Fixtures::record(2, 0, 2));
    QCOMPARE(added.size(), 1);
    // One signal for the memory record only; its argument, 4, equals the row count one record
    // gives the memory grid.
    QCOMPARE(added[0][0].toInt(), 4);
    const QList<ChainByLabel> chains = store.chainsByLabel();
    QCOMPARE(chains.size(), 1);
    // Only the memory record reached the store. Its label keeps the fixture's trailing spaces.
    QCOMPARE(chains[0].LTkLabel, QStringLiteral("КОСА-1    "));
}

QTEST_GUILESS_MAIN(TestGrid)
#include "test_grid.moc"

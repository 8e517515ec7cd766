#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "data/ChainTables.h"
#include "data/MeasurementStore.h"
#include "data/SqliteDatabase.h"
#include "graph/GraphLines.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

TOrvex2DataRec rec(quint32 measNum, const QString &label, quint16 tkNum, quint8 tkType, QList<int> distances,
                   const QDateTime &time = QDateTime(QDate(2024, 3, 15), QTime(10, 5, 0))) {
    TOrvex2DataRec r;
    r.MeasNum = measNum;
    r.LTkLabel = label;
    r.TkNum = tkNum;
    r.TkType = tkType;
    r.MeasTime = time;
    for (int i = 0; i < distances.size(); ++i)
        r.SensorData.append(TSensorReading{qint16(distances[i]), float(20.0 + i + measNum / 10.0)});
    r.SensorCount = quint8(distances.size());
    r.DataSize = quint32(distances.size() * 6);
    return r;
}

struct Fixture {
    QTemporaryDir dir;
    FormatSettings fs = FormatSettings::with(u',', u'.');
    MeasurementStore store{dir.filePath("ORVEX2.dat"), fs};
    GraphLineLists lines;
    ChainTables tables{lines, fs};

    Fixture() {
        store.CreateStore();
        tables.setStore(&store);
    }
    void add(const TOrvex2DataRec &r) { store.StoreRecord(r); }
};

} // namespace

class TestChainTables : public QObject {
    Q_OBJECT
private slots:
    void gridSetUp_data();
    void gridSetUp();
    void emptyStoreKeepsHeaders();
    void chainsByLabelKeepTrailingBlanks();
    void chainsByNumber();
    void viewSwitchBeforeAnyChainDoesNothing();
    void sensorNamesInBothViews_data();
    void sensorNamesInBothViews();
    void shorterRecordLeavesEmptyCells();
    void sameDateTextSharesOneLine();
    void titleByLabelByTime();
    void outOfRange_data();
    void outOfRange();
    void tableRebuildKeepsTheState_data();
    void tableRebuildKeepsTheState();
    void handMadeStoreCells_data();
    void handMadeStoreCells();
    void handMadeStoreGraphLines();
    void pointsBuiltLateFollowTheTable_data();
    void pointsBuiltLateFollowTheTable();
};

void TestChainTables::gridSetUp_data() {
    QTest::addColumn<bool>("byLabel");
    QTest::addColumn<int>("view");
    QTest::addColumn<QStringList>("chainHeaders");
    QTest::addColumn<QList<int>>("chainWidths");
    QTest::addColumn<QStringList>("measHeaders"); // (0,0), date cell, third cell
    QTest::addColumn<QList<int>>("measFixed");    // fixed columns, fixed rows
    QTest::addColumn<QList<int>>("measWidths");
    QTest::newRow("label, by time") << true << 0 << QStringList{"Метка КРОНТ", "Кол-во замеров"}
                                    << QList<int>{110, 100}
                                    << QStringList{"№ замера", "Дата, время", "Номер косы"}
                                    << QList<int>{0, 1} << QList<int>{60, 110, 80};
    QTest::newRow("number, by time") << false << 0
                                     << QStringList{"Сер.№ КРОНТ", "Количество датчиков",
                                                    "Количество замеров"}
                                     << QList<int>{80, 120, 120}
                                     << QStringList{"№ замера", "Дата, время", "Метка косы"}
                                     << QList<int>{0, 1} << QList<int>{60, 110, 80};
    QTest::newRow("label, by sensor")
        << true << 1 << QStringList{"Метка КРОНТ", "Кол-во замеров"} << QList<int>{110, 100}
        << QStringList{"№ замера", "Дата, время", "Номер косы"} << QList<int>{1, 0} << QList<int>{80, 80, 80};
}

void TestChainTables::gridSetUp() {
    QFETCH(bool, byLabel);
    QFETCH(int, view);
    QFETCH(QStringList, chainHeaders);
    QFETCH(QList<int>, chainWidths);
    QFETCH(QStringList, measHeaders);
    QFETCH(QList<int>, measFixed);
    QFETCH(QList<int>, measWidths);
    Fixture f;
    f.tables.setGroupByLabel(byLabel);
    f.tables.setView(ChainTables::View(view));
    f.tables.InitChainsGrid();
    f.tables.InitMeasGrid();
    const StringGridModel &chains = f.tables.chainsGrid();
    QCOMPARE(chains.RowCount(), 2);
    QCOMPARE(chains.ColCount(), chainHeaders.size());
    QCOMPARE(chains.FixedRows(), 1);
    QCOMPARE(chains.DefaultRowHeight(), 20);
    for (int c = 0; c < chainHeaders.size(); ++c) {
        QCOMPARE(chains.cell(c, 0), chainHeaders[c]);
        QCOMPARE(chains.ColWidth(c), chainWidths[c]);
        QCOMPARE(chains.cell(c, 1), QString());
    }
    const StringGridModel &meas = f.tables.measGrid();
    QCOMPARE(meas.RowCount(), 3);
    QCOMPARE(meas.ColCount(), 3);
    QCOMPARE(meas.FixedCols(), measFixed[0]);
    QCOMPARE(meas.FixedRows(), measFixed[1]);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(view == 0 ? meas.cell(k, 0) : meas.cell(0, k), measHeaders[k]);
        QCOMPARE(meas.ColWidth(k), measWidths[k]);
    }
}

void TestChainTables::emptyStoreKeepsHeaders() {
    Fixture f;
    f.tables.FillChainsGrid();
    QCOMPARE(f.tables.SelectedChain(), -1);
    QCOMPARE(f.tables.chainsGrid().RowCount(), 2);
    QCOMPARE(f.tables.chainsGrid().cell(0, 0), QString("Метка КРОНТ"));
    QCOMPARE(f.tables.chainsGrid().cell(1, 0), QString("Количество замеров"));
    QCOMPARE(f.tables.chainsGrid().cell(0, 1), QString());
}

void TestChainTables::chainsByLabelKeepTrailingBlanks() {
    Fixture f;
    f.add(rec(1, "СКВ.1", 5, 0, {100, 200}));
    f.add(rec(2, "СКВ.1 ", 5, 0, {100, 200}));
    f.add(rec(3, "СКВ.1", 5, 0, {100, 200}));
    f.tables.FillChainsGrid();
    QCOMPARE(f.tables.chainsGrid().RowCount(), 3);
    QStringList labels{f.tables.chainsGrid().cell(0, 1), f.tables.chainsGrid().cell(0, 2)};
    labels.sort();
    QCOMPARE(labels, QStringList({"СКВ.1", "СКВ.1 "}));
    QCOMPARE(f.tables.SelectedChain(), 0);
}

void TestChainTables::chainsByNumber() {
    Fixture f;
    f.tables.setGroupByLabel(false);
    f.add(rec(1, "A", 5, 1, {100, 200}));
    f.add(rec(2, "B", 5, 1, {100, 200}));
    f.add(rec(3, "C", 6, 1, {100}));
    f.tables.FillChainsGrid();
    QCOMPARE(f.tables.chainsGrid().ColCount(), 3);
    QCOMPARE(f.tables.chainsGrid().cell(0, 0), QString("Сер.№ КРОНТ"));
    QCOMPARE(f.tables.chainsGrid().RowCount(), 3);
    // The first chain's table shows the label in the third column when grouping by number.
    QCOMPARE(f.tables.measGrid().cell(2, 0), QString("Метка косы"));
}

void TestChainTables::viewSwitchBeforeAnyChainDoesNothing() {
    Fixture f;
    bool filled = false;
    f.tables.onMeasTableFilled = [&filled] { filled = true; };
    f.tables.RadioGroupMeasDataSortClick(ChainTables::BySensor);
    QVERIFY(!filled);
    QCOMPARE(f.tables.measGrid().cell(0, 1), QString());
}

void TestChainTables::sensorNamesInBothViews_data() {
    QTest::addColumn<int>("tkType");
    QTest::addColumn<int>("distance");
    QTest::addColumn<QString>("byTime");
    QTest::addColumn<QString>("bySensor");
    QTest::newRow("250 numbered") << 0 << 250 << "№2: 20,10"
                                  << "№2: 20,10";
    QTest::newRow("350 numbered") << 3 << 350 << "№3: 20,10"
                                  << "№4: 20,10";
    QTest::newRow("-150 distance") << 2 << -150 << "L-1,50: 20,10"
                                   << "L-1,50: 20,10";
}

void TestChainTables::sensorNamesInBothViews() {
    QFETCH(int, tkType);
    QFETCH(int, distance);
    QFETCH(QString, byTime);
    QFETCH(QString, bySensor);
    Fixture f;
    f.add(rec(1, "K", 5, quint8(tkType), {distance}));
    f.tables.FillChainsGrid();
    QCOMPARE(f.tables.measGrid().cell(3, 1), byTime);
    QCOMPARE(f.tables.measGrid().cell(0, 1), QString("1"));
    QCOMPARE(f.tables.measGrid().cell(1, 1), QString("15.03.2024 10:05:00"));
    QCOMPARE(f.tables.measGrid().cell(3, 0), QString("№/расст. дат."));
    f.tables.RadioGroupMeasDataSortClick(ChainTables::BySensor);
    QCOMPARE(f.tables.measGrid().cell(1, 3), bySensor);
    QCOMPARE(f.tables.measGrid().cell(0, 3), QString("№/расст. дат."));
    QCOMPARE(f.tables.measGrid().cell(1, 1), QString("15.03.2024 10:05:00"));
}

void TestChainTables::shorterRecordLeavesEmptyCells() {
    Fixture f;
    f.add(rec(1, "LONG", 5, 0, {100, 200, 300, 400}));
    f.add(rec(2, "MIX", 5, 0, {100, 200, 300}));
    f.add(rec(3, "MIX", 5, 0, {100}));
    f.tables.FillChainsGrid(); // "LONG" and "MIX" in store order of labels
    const int mixRow = f.tables.chainsGrid().cell(0, 1) == "MIX" ? 1 : 2;
    f.tables.StringGridChainsSelectCell(mixRow == 1 ? 2 : 1);
    f.tables.StringGridChainsSelectCell(mixRow);
    QCOMPARE(f.tables.measGrid().ColCount(), 6);
    QVERIFY(!f.tables.measGrid().cell(5, 1).isEmpty());
    QCOMPARE(f.tables.measGrid().cell(4, 2), QString());
    QCOMPARE(f.tables.measGrid().cell(5, 2), QString());
}

void TestChainTables::sameDateTextSharesOneLine() {
    Fixture f;
    const QDateTime t(QDate(2024, 1, 2), QTime(3, 4, 5));
    f.add(rec(1, "K", 5, 1, {100, 200}, t));
    f.add(rec(2, "K", 5, 1, {100, 200}, t));
    f.add(rec(3, "K", 5, 1, {100, 200}, t.addSecs(60)));
    f.tables.setView(ChainTables::BySensor);
    f.tables.FillChainsGrid();
    QCOMPARE(f.lines.LinesBySensor.size(), 2);
    f.lines.BuildPoints();
    QCOMPARE(f.lines.LinesBySensor[0].Points.size(), 4);
    QVERIFY(f.lines.LinesByTime.isEmpty());
    QVERIFY(f.lines.hasSeries());
}

void TestChainTables::titleByLabelByTime() {
    Fixture f;
    f.add(rec(1, "ПС 12", 5, 0, {100, 200}));
    QSignalSpy spy(&f.lines, &GraphLineLists::modeChanged);
    f.tables.FillChainsGrid();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][1].toString(), QString("График для термокосы 'ПС 12' по времени"));
    QCOMPARE(f.lines.LinesByTime.size(), 2);
    QCOMPARE(f.lines.LinesByTime[0].Caption, QString("№1"));
    QCOMPARE(f.lines.LinesByTime[1].Color, quint32(0xA6CAF0));
}

void TestChainTables::outOfRange_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("painted");
    QTest::newRow("above max") << "№1: 25,01" << true;
    QTest::newRow("equal to max") << "№1: 25,00" << false;
    QTest::newRow("below min") << "L1,50: -5,01" << true;
    QTest::newRow("equal to min") << "L1,50: -5,00" << false;
    QTest::newRow("inside") << "№3: 10,00" << false;
    QTest::newRow("no number") << "№/расст. дат." << false;
}

void TestChainTables::outOfRange() {
    QFETCH(QString, cell);
    QFETCH(bool, painted);
    QCOMPARE(IsOutOfRange(cell, 25.0, -5.0, FormatSettings::with(u',', u'.')), painted);
}

// A rebuilt table changes what the commands apply to, never the program's state: with no controller
// it must not pretend one is connected, and it ends no operation.
void TestChainTables::tableRebuildKeepsTheState_data() {
    QTest::addColumn<PrgState>("before");
    QTest::addColumn<PrgState>("after");
    QTest::newRow("no controller") << PSNotConnected << PSNotConnected;
    QTest::newRow("a data file shown") << PSOpenFile << PSOpenFile;
    QTest::newRow("idle") << PSConnected << PSConnected;
    QTest::newRow("during chain polling") << PSPollChain << PSPollChain;
    // Looking at a chain while the controller works does not end its operation.
    QTest::newRow("during a download") << PSLoadData << PSLoadData;
    QTest::newRow("during the wait after a measurement") << PSStartMeasure << PSStartMeasure;
}

void TestChainTables::tableRebuildKeepsTheState() {
    QFETCH(PrgState, before);
    QFETCH(PrgState, after);
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}),
                    FormatSettings::with(u',', u'.'), prompter);
    session.OpenStore(dir.filePath("ORVEX2.dat"));
    session.data().AddMemoryRecord(rec(1, "K", 5, 0, {100}));
    session.SetPrgState(before);
    session.chains().FillChainsGrid();
    QCOMPARE(session.prgState(), after);
    // The availability is recomputed either way.
    QVERIFY(session.isActionEnabled(ActionId::ActionShowGraphic));
    QVERIFY(session.isActionEnabled(ActionId::ActionExportToExcel));
    if (after == PSNotConnected) {
        QVERIFY(!session.isActionEnabled(ActionId::ActionDownloadData));
        QVERIFY(!session.isActionEnabled(ActionId::ActionStartChainPolling));
    }
}

namespace {

// A store written by hand, not by StoreRecord: chain "K" has records Id 1, 3, 4, 5 and 6, inserted out
// of order, with a record of another chain (Id 2) and one with a broken time (Id 5) between them.
// Readings are inserted out of position order; the temperatures are the texts the store keeps for
// the singles 21.3, 25.01 and -4.99 and the placeholder -273.
const char *const HandMadeRows =
    "INSERT INTO RawMeasures VALUES(4, 40, '2024-03-15 10:20:00', 0, 7, 'K', 3, 0, 0, 0, 0, 0);"
    "INSERT INTO RawMeasures VALUES(1, 10, '2024-03-15 10:05:00', 0, 7, 'K', 3, 0, 0, 0, 0, 0);"
    "INSERT INTO RawMeasures VALUES(2, 20, '2024-03-15 10:10:00', 0, 8, 'OTHER', 1, 0, 0, 0, 0, 0);"
    "INSERT INTO RawMeasures VALUES(3, 30, '0001-01-01 01:01:01', 0, 7, 'K', 1, 0, 0, 0, 0, 0);"
    "INSERT INTO RawMeasures VALUES(5, 50, '2024-03-xx 10:25:00', 0, 7, 'K', 4, 0, 0, 0, 0, 0);"
    "INSERT INTO RawMeasures VALUES(6, 60, '2024-03-15 10:30:00', 5, 7, 'K', 1, 0, 0, 0, 0, 0);"
    "INSERT INTO RawMeasData VALUES(1, 350, -4.98999977111816);"
    "INSERT INTO RawMeasData VALUES(1, 150, 21.2999992370605);"
    "INSERT INTO RawMeasData VALUES(1, 250, 25.0100002288818);"
    "INSERT INTO RawMeasData VALUES(2, 100, 1);"
    "INSERT INTO RawMeasData VALUES(3, 100, 7.5);"
    "INSERT INTO RawMeasData VALUES(4, 150, -273);"
    "INSERT INTO RawMeasData VALUES(4, 250, 0);"
    "INSERT INTO RawMeasData VALUES(5, 100, 1);"
    "INSERT INTO RawMeasData VALUES(5, 200, 2);"
    "INSERT INTO RawMeasData VALUES(5, 300, 3);"
    "INSERT INTO RawMeasData VALUES(5, 400, 4);"
    "INSERT INTO RawMeasData VALUES(6, 100, 1.5);";

void writeHandMadeStore(Fixture &f) {
    SqliteDatabase db;
    db.open(f.store.path());
    db.exec(QString::fromUtf8(HandMadeRows));
    db.close();
}

} // namespace

// Each cell of chain "K" as the table renders it: (field, position) by time is (column, row), by
// sensor (row, column). Sensor names differ between the views: 150, 250 and 350 truncate by time
// and round half to even by sensor.
void TestChainTables::handMadeStoreCells_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<QStringList>("cells"); // "field,position,text"
    const QStringList common{
        "0,0,№ замера", "1,0,Дата, время", "2,0,Номер косы", "3,0,№/расст. дат.", "5,0,№/расст. дат.",
        // Id 1: readings in position order.
        "0,1,10", "1,1,15.03.2024 10:05:00", "2,1,7",
        // Id 3: the impossible date is shown as it is.
        "0,2,30", "1,2,01.01.0001 01:01:01", "2,2,7", "3,2,№1: 7,50",
        // Id 4: the placeholder temperature is shown as it is; no third reading.
        "0,3,40", "5,3,",
        // Id 5: a broken time shows the number only, and its four readings widen nothing.
        "0,4,50", "1,4,", "2,4,", "3,4,",
        // Id 6: TkType 5 names nothing, so its reading has no cell.
        "0,5,60", "1,5,15.03.2024 10:30:00", "3,5,",
        // Past the last record and the widest record.
        "0,6,", "6,1,"};
    QTest::newRow("by time") << 0
                             << common + QStringList{"3,1,№1: 21,30", "4,1,№2: 25,01", "5,1,№3: -4,99",
                                                     "3,3,№1: -273,00", "4,3,№2: 0,00"};
    QTest::newRow("by sensor") << 1
                               << common + QStringList{"3,1,№2: 21,30", "4,1,№2: 25,01", "5,1,№4: -4,99",
                                                       "3,3,№2: -273,00", "4,3,№2: 0,00"};
}

void TestChainTables::handMadeStoreCells() {
    QFETCH(int, view);
    QFETCH(QStringList, cells);
    Fixture f;
    writeHandMadeStore(f);
    f.tables.setView(ChainTables::View(view));
    f.tables.FillChainsGrid();
    QCOMPARE(f.tables.chainsGrid().cell(0, 1), QString("K"));
    const StringGridModel &meas = f.tables.measGrid();
    // Five records and a header along one side, the widest record (3 readings) + 3 along the other.
    QCOMPARE(view == 0 ? meas.RowCount() : meas.ColCount(), 6);
    QCOMPARE(view == 0 ? meas.ColCount() : meas.RowCount(), 6);
    for (const QString &c : cells) {
        const QStringList parts = c.split(u',');
        const int k = parts[0].toInt(), p = parts[1].toInt();
        const QString text = parts.mid(2).join(u',');
        const QString shown = view == 0 ? meas.cell(k, p) : meas.cell(p, k);
        if (shown != text)
            QFAIL(qPrintable(
                QString("field %1 of position %2: \"%3\", expected \"%4\"").arg(k).arg(p).arg(shown, text)));
        // The view reads the same text through the model's interface.
        const QModelIndex index = view == 0 ? meas.index(p, k) : meas.index(k, p);
        QCOMPARE(index.data().toString(), text);
    }
    // The header of the date field is fixed: a row by time, a column by sensor.
    QCOMPARE((view == 0 ? meas.index(0, 1) : meas.index(1, 0)).data(StringGridModel::FixedCellRole).toBool(),
             true);
    QCOMPARE(meas.index(1, 1).data(StringGridModel::FixedCellRole).toBool(), false);
}

// The table lists the graph lines and its readings give their points: the impossible date gives no time
// point, the placeholder temperature a gap, the broken time and the other chain nothing; by sensor a reading
// of any type goes to its measurement's line.
void TestChainTables::handMadeStoreGraphLines() {
    Fixture f;
    writeHandMadeStore(f);
    f.tables.FillChainsGrid();
    f.lines.BuildPoints();
    QCOMPARE(f.lines.LinesByTime.size(), 3);
    QCOMPARE(f.lines.LinesByTime[0].Caption, QString("№1"));
    QCOMPARE(f.lines.LinesByTime[0].Points.size(), 2);
    QCOMPARE(f.lines.LinesByTime[0].Points[0].y(), 21.2999992370605);
    QVERIFY(std::isnan(f.lines.LinesByTime[0].Points[1].y()));
    QCOMPARE(f.lines.LinesByTime[2].Caption, QString("№3"));
    QCOMPARE(f.lines.LinesByTime[2].Points.size(), 1);

    f.tables.RadioGroupMeasDataSortClick(ChainTables::BySensor);
    f.lines.BuildPoints();
    QStringList captions;
    for (const TGraphLine &line : f.lines.LinesBySensor)
        captions << line.Caption + u'/' + QString::number(line.Points.size());
    QCOMPARE(captions, QStringList({"15.03.2024 10:05:00/3", "01.01.0001 01:01:01/1", "15.03.2024 10:20:00/2",
                                    "15.03.2024 10:30:00/1"}));
    QCOMPARE(f.lines.LinesBySensor[1].Points[0], QPointF(7.5, 1.0));
}

// The points are built from the table when the graph asks for them, however late: after the
// view was switched and another chain selected, after they were dropped once, and after the
// table was emptied (the grouping changed) while they were still to be built.
void TestChainTables::pointsBuiltLateFollowTheTable_data() {
    QTest::addColumn<QString>("late");
    QTest::newRow("first build") << "";
    QTest::newRow("released and built again") << "release";
    QTest::newRow("table emptied before the build") << "empty table";
}

void TestChainTables::pointsBuiltLateFollowTheTable() {
    QFETCH(QString, late);
    Fixture f;
    const QDateTime t(QDate(2024, 5, 6), QTime(7, 8, 9));
    f.add(rec(1, "A", 5, 0, {100, 200, 300}, t));
    f.add(rec(2, "B", 6, 0, {100, 200}, t.addSecs(600)));
    f.add(rec(3, "B", 6, 0, {100, 300}, t.addSecs(1200)));
    f.tables.FillChainsGrid(); // "A" by time, its points never built
    const int rowB = f.tables.chainsGrid().cell(0, 1) == "B" ? 1 : 2;
    f.tables.RadioGroupMeasDataSortClick(ChainTables::BySensor);
    f.tables.StringGridChainsSelectCell(rowB);
    QVERIFY(f.lines.LinesByTime.isEmpty());
    QCOMPARE(f.lines.LinesBySensor.size(), 2);
    QVERIFY(f.lines.LinesBySensor[0].Points.isEmpty()); // listed, no points held yet
    QVERIFY(!f.lines.firstPointFollow().has_value());

    f.lines.BuildPoints();
    if (late == "release") {
        f.lines.ReleasePoints();
        QVERIFY(f.lines.LinesBySensor[1].Points.isEmpty());
        f.lines.BuildPoints();
    } else if (late == "empty table") {
        f.lines.ReleasePoints();
        f.tables.InitMeasGrid();
        QCOMPARE(f.tables.measGrid().cell(1, 1), QString());
    }
    // Readings of measurement n are 20 + i + n / 10 (as singles) at positions 1, 2, 3.
    QStringList captions;
    for (const TGraphLine &line : f.lines.LinesBySensor)
        captions << line.Caption;
    QCOMPARE(captions, QStringList({"06.05.2024 07:18:09", "06.05.2024 07:28:09"}));
    QCOMPARE(f.lines.LinesBySensor[0].Points,
             QList<QPointF>({QPointF(double(20.2f), 1.0), QPointF(double(21.2f), 2.0)}));
    QCOMPARE(f.lines.LinesBySensor[1].Points,
             QList<QPointF>({QPointF(double(20.3f), 1.0), QPointF(double(21.3f), 3.0)}));
    QVERIFY(f.lines.hasSeries());
}

QTEST_GUILESS_MAIN(TestChainTables)
#include "test_chaintables.moc"

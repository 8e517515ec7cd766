/*
 * Exercises MeasurementStore on a real SQLite file in a temporary directory, one file name per
 * test function. init deletes that file and builds a store whose CreateStore makes the tables, so
 * every test starts empty; the data rows of one function reuse the same name and are reset the
 * same way. Results are read back through query, which opens its own connection, so a check sees
 * only what the store has committed to the file. The tests cover schema recreation beside foreign
 * tables, Id numbering, how readings are typed, grouping by label and by chain number, nested
 * transactions, StoreBatch commit and rollback, file size after recreation, and a file locked by
 * another process.
 */
#include "RecordFixtures.h"
#include "data/MeasurementStore.h"

#include <QFileInfo>
#include <QtTest>
#include <chrono>
#include <future>
#include <thread>

// Each slot runs with a fresh store from init; the temporary directory lives as long as the test
// object, so its files go away only when the whole run ends.
class TestStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;
    // Replaced in every init, which destroys the previous test's store and its connection.
    std::unique_ptr<MeasurementStore> m_store;

    // A second connection to the file, as an outside observer.
    QList<QStringList> query(const QString &sql) {
        // A new connection per call, so it cannot see rows of a transaction still open on the
        // store's connection; nestedTransactions relies on that.
        SqliteDatabase db;
        db.open(m_path);
        SqliteStatement st = db.prepare(sql);
        QList<QStringList> rows;
        while (st.step()) {
            QStringList row;
            // Every column comes back as text, so expected rows are written as strings, counts
            // included.
            for (int c = 0; c < st.columnCount(); ++c)
                row.append(st.text(c));
            rows.append(row);
        }
        return rows;
    }

private slots:
    void init();
    void schemaIsRecreatedOtherTablesStay();
    void idsCountFromOnePerStart();
    void valueTexts_data();
    void valueTexts();
    void recordColumns_data();
    void recordColumns();
    void labelsAreBoundAndGroupedExactly();
    void chainsByNumber();
    void nestedTransactions();
    void failedRecordLeavesNothingAndNoOpenTransaction();
    void batchStoresReadingsInOrder();
    void failedRecordInABatchLeavesNothing();
    void removingAllRecordsFollowsTheBatch_data();
    void removingAllRecordsFollowsTheBatch();
    void aFileHeldByAnotherProgram_data();
    void aFileHeldByAnotherProgram();
    void recreationShrinksTheFile_data();
    void recreationShrinksTheFile();
};

void TestStore::init() {
    // currentTestFunction gives the same name for every data row of a function, hence the remove
    // before the store is built.
    m_path = m_dir.filePath(QStringLiteral("ORVEX2-%1.dat").arg(QTest::currentTestFunction()));
    QFile::remove(m_path);
    // Every test's store uses these settings; valueTexts relies on them to show that readings
    // reach the file as numbers rather than as locale-formatted text.
    m_store = std::make_unique<MeasurementStore>(m_path, FormatSettings::with(u',', u'.'));
    m_store->CreateStore();
}

void TestStore::schemaIsRecreatedOtherTablesStay() {
    // A stored record gives the recreation below old rows to drop.
    m_store->StoreRecord(Fixtures::record(1, 0, 2));
    m_store->closeConnection();
    {
        SqliteDatabase db;
        db.open(m_path);
        db.exec(QStringLiteral("CREATE TABLE Other(x INTEGER); INSERT INTO Other VALUES (7);"));
    }
    // Built with other settings than init's; its CreateStore must drop and remake RawMeasures,
    // RawMeasData and its index while leaving Other and its row in place.
    MeasurementStore restarted(m_path, FormatSettings::with(u'.', u'.'));
    restarted.CreateStore();
    // The exact schema text is compared, so any change to column names, types or order, or to the
    // index, has to be reflected here.
    QCOMPARE(query(QStringLiteral("SELECT name, sql FROM sqlite_schema ORDER BY name")),
             (QList<QStringList>{
                 {"Other", "CREATE TABLE Other(x INTEGER)"},
                 {"RawMeasData",
                  "CREATE TABLE RawMeasData(MeasId INTEGER, SensorDistance INTEGER, SensorVal REAL)"},
                 {"RawMeasDataByMeasId", "CREATE INDEX RawMeasDataByMeasId ON RawMeasData(MeasId, SensorDistance, SensorVal)"},
                 {"RawMeasures",
                  "CREATE TABLE RawMeasures(Id INTEGER, MeasNum INTEGER, MeasTime VARCHAR, TkType "
                  "INTEGER, TkSN INTEGER, LTkLabel VARCHAR, SensorCount INTEGER, RecordType INTEGER, "
                  "LErrCode INTEGER, LVcc INTEGER, LMeasPeriod INTEGER, LMeasCount INTEGER)"},
             }));
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM RawMeasures")), (QList<QStringList>{{"0"}}));
    QCOMPARE(query(QStringLiteral("SELECT x FROM Other")), (QList<QStringList>{{"7"}}));
}

void TestStore::idsCountFromOnePerStart() {
    // MeasNum values 10, 20 and 30 differ from the Ids 1, 2 and 3 the store assigns, which shows
    // the two columns are independent and that RawMeasData.MeasId follows Id.
    m_store->StoreRecord(Fixtures::record(10, 0, 1));
    m_store->StoreRecord(Fixtures::record(20, 0, 1));
    // A later download closes and opens the connection; the count goes on.
    m_store->closeConnection();
    m_store->openConnection();
    m_store->StoreRecord(Fixtures::record(30, 0, 1));
    QCOMPARE(query(QStringLiteral("SELECT Id, MeasNum FROM RawMeasures ORDER BY Id")),
             (QList<QStringList>{{"1", "10"}, {"2", "20"}, {"3", "30"}}));
    QCOMPARE(query(QStringLiteral("SELECT MeasId FROM RawMeasData ORDER BY MeasId")),
             (QList<QStringList>{{"1"}, {"2"}, {"3"}}));
    // CreateStore restarts numbering: record 40 gets Id 1 and is the only row left.
    m_store->CreateStore();
    m_store->StoreRecord(Fixtures::record(40, 0, 1));
    QCOMPARE(query(QStringLiteral("SELECT Id FROM RawMeasures")), (QList<QStringList>{{"1"}}));
}

// Expected texts hold 15 significant digits of the float widened to double: 21.3f is not exact in
// binary, so it reads 21.2999992370605, while 21.5 and 21.25 are exact; NoValueTemperature maps to
// -273.
void TestStore::valueTexts_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("21.5") << 21.5f << "21.5";
    QTest::newRow("21.3") << 21.3f << "21.2999992370605";
    QTest::newRow("no value") << NoValueTemperature << "-273";
    QTest::newRow("21.25") << 21.25f << "21.25";
    QTest::newRow("tiny") << 1e-5f << "9.99999974737875e-06";
}

void TestStore::valueTexts() {
    QFETCH(float, value);
    QFETCH(QString, text);
    // ValueText alone is checked first, then the same value through both insert paths.
    QCOMPARE(MeasurementStore::ValueText(value), text);
    TOrvex2DataRec r = Fixtures::record(1, 0, 1);
    r.SensorData[0].SensorVal = value;
    m_store->StoreRecord(r); // the store's settings have a comma decimal separator
    const QList<StoredReading> readings = m_store->readingsOf(1);
    QCOMPARE(readings.size(), 1);
    // QCOMPARE on doubles is fuzzy, so this checks the stored value against the text's value, not
    // bit for bit.
    QCOMPARE(readings[0].SensorVal, text.toDouble());
    // typeof shows the value was bound as a number; a text with a comma in it would report text.
    QCOMPARE(query(QStringLiteral("SELECT typeof(SensorVal) FROM RawMeasData")),
             (QList<QStringList>{{"real"}}));

    // The same value among others, stored with a multi-row insert inside a batch.
    TOrvex2DataRec many = Fixtures::record(2, 0, 3);
    for (TSensorReading &reading : many.SensorData)
        reading.SensorVal = value;
    // The batch holds a transaction on the store until finish, which returns an empty string when
    // the commit succeeds.
    StoreBatch batch(m_store.get());
    m_store->StoreRecord(many);
    QCOMPARE(batch.finish(), QString());
    const QList<StoredReading> stored = m_store->readingsOf(2);
    QCOMPARE(stored.size(), 3);
    for (const StoredReading &reading : stored)
        QCOMPARE(reading.SensorVal, text.toDouble());
}

// Columns: the record type and SensorCount written into the record, how many readings it holds,
// and the RecordType text and reading count expected back. Any type other than 1 is stored as 0,
// and the stored readings are the smaller of SensorCount and the readings held: 2 of 5, 4 when
// SensorCount says 9, none when it says 0.
void TestStore::recordColumns_data() {
    QTest::addColumn<int>("recordType");
    QTest::addColumn<int>("sensorCount");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<int>("storedReadings");
    QTest::newRow("chain") << 0 << 3 << 3 << "0" << 3;
    QTest::newRow("logger") << 1 << 3 << 3 << "1" << 3;
    QTest::newRow("other type") << 2 << 3 << 3 << "0" << 3;
    QTest::newRow("SensorCount 0") << 0 << 0 << 3 << "0" << 0;
    QTest::newRow("more readings than SensorCount") << 0 << 2 << 5 << "0" << 2;
    QTest::newRow("SensorCount above the readings") << 0 << 9 << 4 << "0" << 4;
}

void TestStore::recordColumns() {
    QFETCH(int, recordType);
    QFETCH(int, sensorCount);
    QFETCH(int, held);
    QFETCH(QString, storedType);
    QFETCH(int, storedReadings);
    // 4000000000 exceeds the signed 32-bit range and must come back unchanged; the second argument
    // shows up in the TkType column as 2.
    TOrvex2DataRec r = Fixtures::record(4000000000u, 2, held, recordType == 1);
    r.RecordType = quint8(recordType);
    r.SensorCount = quint8(sensorCount);
    // 65535, the largest quint16, must stay unsigned in TkSN.
    r.TkNum = 65535;
    // A negative distance, the smallest in the record, must survive storage.
    r.SensorData[0].SensorDistance = -150;
    m_store->StoreRecord(r);
    const QString label = r.LTkLabel;
    // SELECT * pins the column order of RawMeasures as well as each value.
    QCOMPARE(query(QStringLiteral("SELECT * FROM RawMeasures")),
             (QList<QStringList>{{"1", "4000000000", "2024-03-15 10:05:40", "2", "65535", label,
                                  QString::number(sensorCount), storedType, QString::number(r.LErrCode),
                                  QString::number(r.LVcc), QString::number(r.LMeasPeriod),
                                  QString::number(r.LMeasCount)}}));
    const QList<StoredReading> readings = m_store->readingsOf(1);
    QCOMPARE(readings.size(), storedReadings);
    if (storedReadings > 0)
        QCOMPARE(readings[0].SensorDistance, -150); // ordered by distance
}

void TestStore::labelsAreBoundAndGroupedExactly() {
    // An apostrophe would break a label spliced into SQL, so storing it shows binding; ABC bare
    // and ABC with trailing spaces must form separate groups, and a Cyrillic label must come back
    // as written.
    const QStringList labels{QStringLiteral("O'BRIEN   "), QStringLiteral("ABC"),
                             QStringLiteral("ABC       "), QStringLiteral("ABC"),
                             QStringLiteral("КОСА 1    ")};
    int n = 0;
    for (const QString &label : labels) {
        TOrvex2DataRec r = Fixtures::record(quint32(++n), 0, 1);
        r.LTkLabel = label;
        m_store->StoreRecord(r);
    }
    // Groups come back in label order with their record counts, the padded ABC sorting after the
    // bare one.
    const QList<ChainByLabel> chains = m_store->chainsByLabel();
    QStringList got;
    for (const ChainByLabel &c : chains)
        got.append(c.LTkLabel + u'=' + QString::number(c.meascnt));
    QCOMPARE(got, (QStringList{"ABC=2", "ABC       =1", "O'BRIEN   =1", "КОСА 1    =1"}));
    const QList<StoredRecord> obrien = m_store->recordsByLabel(QStringLiteral("O'BRIEN   "));
    QCOMPARE(obrien.size(), 1);
    QCOMPARE(obrien[0].Id, 1);
    // recordsByLabel matches exactly and returns Ids in ascending order: the bare ABC records are
    // the second and fourth stored.
    const QList<StoredRecord> abc = m_store->recordsByLabel(QStringLiteral("ABC"));
    QCOMPARE(abc.size(), 2);
    QCOMPARE(abc[0].Id, 2);
    QCOMPARE(abc[1].Id, 4);
}

void TestStore::chainsByNumber() {
    const struct {
        quint16 tkNum;
        int sensors;
    } rows[] = {{7, 3}, {5, 3}, {7, 3}, {7, 2}};
    quint32 n = 0;
    for (const auto &row : rows) {
        TOrvex2DataRec r = Fixtures::record(++n, 0, row.sensors);
        r.TkNum = row.tkNum;
        m_store->StoreRecord(r);
    }
    QStringList got;
    for (const ChainByNumber &c : m_store->chainsByNumber())
        got.append(QStringLiteral("%1/%2=%3").arg(c.TkSN).arg(c.SensorCount).arg(c.meascnt));
    // Sorted by TkSN, then by SensorCount.
    QCOMPARE(got, (QStringList{"5/3=1", "7/2=1", "7/3=2"}));
    // Ids 1 and 3 are the two records of chain 7 with 3 sensors; the one with 2 is left out.
    const QList<StoredRecord> chain = m_store->recordsByNumber(7, 3);
    QCOMPARE(chain.size(), 2);
    QCOMPARE(chain[0].Id, 1);
    QCOMPARE(chain[1].Id, 3);
}

void TestStore::nestedTransactions() {
    // Each begin raises transactionLevel by one and each commit lowers it; only the commit that
    // reaches level 0 writes to the file.
    m_store->beginTransaction();
    m_store->beginTransaction();
    m_store->StoreRecord(Fixtures::record(1, 0, 1));
    QCOMPARE(m_store->transactionLevel(), 2);
    m_store->commit();
    // Still inside the outer transaction: another connection sees nothing yet.
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM RawMeasures")), (QList<QStringList>{{"0"}}));
    m_store->commit();
    QCOMPARE(m_store->transactionLevel(), 0);
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM RawMeasures")), (QList<QStringList>{{"1"}}));

    m_store->beginTransaction();
    m_store->StoreRecord(Fixtures::record(2, 0, 1));
    // Rolling back drops record 2 and gives its Id back: record 3 is stored as Id 2.
    m_store->rollback();
    m_store->StoreRecord(Fixtures::record(3, 0, 1));
    QCOMPARE(query(QStringLiteral("SELECT Id, MeasNum FROM RawMeasures ORDER BY Id")),
             (QList<QStringList>{{"1", "1"}, {"2", "3"}}));
}

void TestStore::failedRecordLeavesNothingAndNoOpenTransaction() {
    // Record 1 stays committed while the readings table is dropped from outside, so the next
    // record's readings insert fails.
    m_store->StoreRecord(Fixtures::record(1, 0, 1));
    {
        SqliteDatabase other;
        other.open(m_path);
        other.exec(QStringLiteral("DROP TABLE RawMeasData;"));
    }
    // The failure must unwind fully: the exception reaches the caller, no transaction is left
    // open, and no RawMeasures row of record 2 remains.
    QVERIFY_THROWS_EXCEPTION(SqliteError, m_store->StoreRecord(Fixtures::record(2, 0, 1)));
    QCOMPARE(m_store->transactionLevel(), 0);
    QCOMPARE(query(QStringLiteral("SELECT Id FROM RawMeasures")), (QList<QStringList>{{"1"}}));
    // CreateStore remakes the dropped table and restarts Ids, so record 3 is Id 1.
    m_store->CreateStore();
    m_store->StoreRecord(Fixtures::record(3, 0, 1));
    QCOMPARE(query(QStringLiteral("SELECT Id, MeasNum FROM RawMeasures")), (QList<QStringList>{{"1", "3"}}));
}

// A batch inserts each record's readings with one statement: all of them, in array order.
void TestStore::batchStoresReadingsInOrder() {
    TOrvex2DataRec full = Fixtures::record(5, 0, 255);
    // Distances fall by 100 from 30000 and values are i/4, which floats hold exactly; falling
    // distances show the rows keep array order rather than being sorted.
    for (int i = 0; i < 255; ++i)
        full.SensorData[i] = TSensorReading{qint16(30000 - 100 * i), float(i) / 4};
    StoreBatch batch(m_store.get());
    // A record with no readings still takes Id 1, so the full record is MeasId 2 and supplies
    // every row.
    m_store->StoreRecord(Fixtures::record(4, 0, 0));
    m_store->StoreRecord(full);
    // One level for the batch; StoreRecord inside it leaves no extra level open.
    QCOMPARE(m_store->transactionLevel(), 1);
    QCOMPARE(batch.finish(), QString());
    const QList<QStringList> rows =
        query(QStringLiteral("SELECT MeasId, SensorDistance, SensorVal FROM RawMeasData ORDER BY rowid"));
    QCOMPARE(rows.size(), 255);
    for (int i = 0; i < 255; ++i) {
        QCOMPARE(rows[i].mid(0, 2), (QStringList{"2", QString::number(30000 - 100 * i)}));
        QCOMPARE(rows[i][2].toDouble(), i / 4.0);
    }
}

// A record refused half-way through its readings inside a batch takes its rows back with it: the
// next record gets its Id and the batch commits only whole records.
void TestStore::failedRecordInABatchLeavesNothing() {
    {
        // The trigger refuses any reading at distance 300; the test relies on record 2's four
        // fixture readings reaching that distance and on the two-reading records not reaching it.
        SqliteDatabase other;
        other.open(m_path);
        other.exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON RawMeasData WHEN NEW.SensorDistance = "
                           "300 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    StoreBatch batch(m_store.get());
    m_store->StoreRecord(Fixtures::record(1, 0, 2));
    // The exception comes out of StoreRecord while the batch stays usable for the next record.
    QVERIFY_THROWS_EXCEPTION(SqliteError, m_store->StoreRecord(Fixtures::record(2, 0, 4)));
    m_store->StoreRecord(Fixtures::record(3, 0, 2));
    QCOMPARE(batch.finish(), QString());
    // Record 3 takes Id 2, the Id record 2 gave back, and only records 1 and 3 have readings, two
    // each.
    QCOMPARE(query(QStringLiteral("SELECT Id, MeasNum FROM RawMeasures ORDER BY Id")),
             (QList<QStringList>{{"1", "1"}, {"2", "3"}}));
    QCOMPARE(query(QStringLiteral("SELECT MeasId, COUNT(*) FROM RawMeasData GROUP BY MeasId")),
             (QList<QStringList>{{"1", "2"}, {"2", "2"}}));
}

void TestStore::recreationShrinksTheFile_data() {
    QTest::addColumn<bool>("otherTable");
    QTest::newRow("store alone") << false;
    QTest::newRow("with a table of another program") << true;
}

// The next start gives back the space the run before took, whether the file is made anew or the
// two tables are dropped beside another table, which stays.
void TestStore::recreationShrinksTheFile() {
    QFETCH(bool, otherTable);
    // Another program's table, added from outside before anything is stored, must outlive
    // recreation.
    if (otherTable) {
        SqliteDatabase db;
        db.open(m_path);
        db.exec(QStringLiteral("CREATE TABLE Other(x INTEGER); INSERT INTO Other VALUES (7);"));
    }
    {
        StoreBatch batch(m_store.get());
        // 500 records of 100 readings push the file past 1 MB so that shrinking is measurable.
        for (quint32 n = 1; n <= 500; ++n)
            m_store->StoreRecord(Fixtures::record(n, 0, 100));
        QCOMPARE(batch.finish(), QString());
    }
    m_store->closeConnection();
    const qint64 full = QFileInfo(m_path).size();
    QVERIFY(full > 1000000);
    MeasurementStore restarted(m_path, FormatSettings::with(u',', u'.'));
    restarted.CreateStore();
    // Under 64 KiB after CreateStore means the freed pages were given back; on failure the message
    // prints the size.
    QVERIFY2(QFileInfo(m_path).size() < 64 * 1024, qPrintable(QString::number(QFileInfo(m_path).size())));
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM RawMeasData")), (QList<QStringList>{{"0"}}));
    if (otherTable)
        QCOMPARE(query(QStringLiteral("SELECT x FROM Other")), (QList<QStringList>{{"7"}}));
}

void TestStore::removingAllRecordsFollowsTheBatch_data() {
    QTest::addColumn<bool>("committed");
    QTest::newRow("committed") << true;
    QTest::newRow("rolled back") << false;
}

// The records of the run before are deleted inside the batch that stores the new ones: a batch that
// commits holds only its own records, numbered from 1 again; one rolled back leaves the old ones.
void TestStore::removingAllRecordsFollowsTheBatch() {
    QFETCH(bool, committed);
    // An earlier run's two records, Ids 1 and 2 with two readings each.
    m_store->StoreRecord(Fixtures::record(7, 0, 2));
    m_store->StoreRecord(Fixtures::record(8, 0, 2));
    {
        StoreBatch batch(m_store.get());
        // The deletion happens inside the batch, so it is undone with everything else if the batch
        // does not commit.
        m_store->RemoveAllRecords();
        m_store->StoreRecord(Fixtures::record(1, 0, 3));
        // Without finish the batch is destroyed at the end of this scope, which rolls it back.
        if (committed)
            QCOMPARE(batch.finish(), QString());
    }
    // Either way no transaction is left open once the batch is gone.
    QCOMPARE(m_store->transactionLevel(), 0);
    const QList<QStringList> expected =
        committed ? QList<QStringList>{{"1", "1"}} : QList<QStringList>{{"1", "7"}, {"2", "8"}};
    QCOMPARE(query(QStringLiteral("SELECT Id, MeasNum FROM RawMeasures ORDER BY Id")), expected);
    // 3 readings for the new record alone, or 2 + 2 for the two old ones.
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM RawMeasData")),
             (QList<QStringList>{{committed ? "3" : "4"}}));
}

void TestStore::aFileHeldByAnotherProgram_data() {
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<bool>("stored");
    // 300 ms ends inside the busy wait; BusyTimeoutMs plus 1500 ms outlasts it.
    QTest::newRow("for a moment: waited for") << 300 << true;
    QTest::newRow("for longer than the wait: said so") << SqliteDatabase::BusyTimeoutMs + 1500 << false;
}

// Another program holds the store file locked for writing: a record waits for it a while and
// then fails with a message that says why.
void TestStore::aFileHeldByAnotherProgram() {
    QFETCH(int, heldMs);
    QFETCH(bool, stored);
    m_store->openConnection();
    // The promise makes sure the exclusive lock is held before StoreRecord runs; without it the
    // record could go in before the lock exists.
    std::promise<void> locked;
    // locked is captured by reference; the join below keeps it alive until the thread is done.
    std::thread other([this, heldMs, &locked] {
        SqliteDatabase db;
        db.open(m_path);
        db.exec(QStringLiteral("BEGIN EXCLUSIVE;"));
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
        db.exec(QStringLiteral("COMMIT;"));
    });
    locked.get_future().wait();
    QString error;
    // Only SqliteError is caught; an empty text means the record went in.
    try {
        m_store->StoreRecord(Fixtures::record(1, 0, 2));
    } catch (const SqliteError &e) {
        error = e.text();
    }
    // Joined before the checks, so the other connection has committed and closed.
    other.join();
    QCOMPARE(error.isEmpty(), stored);
    if (!stored)
        QVERIFY2(error.startsWith(QStringLiteral("Файл базы данных занят другой программой.\n")),
                 qPrintable(error));
}

// Creates a QCoreApplication, not a GUI one, and runs the slots in declaration order.
QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"

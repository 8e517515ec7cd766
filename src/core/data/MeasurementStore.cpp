/*
 * Keeps the run's records in an SQLite file. CreateStore drops and re-creates the two tables,
 * StoreRecord appends one RawMeasures row plus its RawMeasData rows, and the read methods feed the
 * chains and measurement tables. A Statements object holds the prepared statements of the current
 * connection: statements() opens the connection on demand and builds them once, and
 * closeConnection discards them before closing. The next Id is the cached highest Id plus one,
 * read again from the table whenever a rollback or failure may have removed rows. StoreBatch wraps
 * many StoreRecord calls in one transaction level, which changes how StoreRecord undoes a failed
 * record.
 */
#include "MeasurementStore.h"

#include "util/DateTimeText.h"

#include <QFile>
#include <charconv>
#include <map>

namespace {

// Used for every ordinary open; only CreateStore opens with RecreatePragmas.
const QString Pragmas = QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;");
// The re-creation drops what the run before stored: its journal stays on disk.
const QString RecreatePragmas = QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=DELETE;");

// Readings of one record go in with one statement; a record holds at most 255 (3 values each,
// well within SQLite's 999 parameters).
constexpr int MaxReadingsPerStatement = 255;

// Builds a multi-row VALUES list: rows = 3 gives "INSERT INTO RawMeasData VALUES (?, ?, ?), (?, ?,
// ?), (?, ?, ?);" with 9 parameters. The reserve counts 11 characters per extra tuple, the length
// of ", (?, ?, ?)". rows must be at least 1.
QString insertReadingsSql(int rows) {
    QString sql = QStringLiteral("INSERT INTO RawMeasData VALUES (?, ?, ?)");
    sql.reserve(sql.size() + rows * 11);
    for (int i = 1; i < rows; ++i)
        sql += QStringLiteral(", (?, ?, ?)");
    return sql + u';';
}

// Lists user tables and views, skipping SQLite's internal objects, so CreateStore can see which of
// the two tables exist.
const QString CatalogueQuery = QStringLiteral(
    "SELECT name FROM sqlite_schema WHERE type IN ('table','view') AND name NOT LIKE 'sqlite_%' ORDER BY 1");
// The column order fixed here is the parameter order insertRecord binds and the column order
// readRecords reads by position.
const QString CreateRawMeasures = QStringLiteral(
    "CREATE TABLE RawMeasures(Id INTEGER, MeasNum INTEGER, MeasTime VARCHAR, TkType INTEGER, TkSN INTEGER, "
    "LTkLabel VARCHAR, SensorCount INTEGER, RecordType INTEGER, LErrCode INTEGER, LVcc INTEGER, "
    "LMeasPeriod INTEGER, LMeasCount INTEGER);");
const QString CreateRawMeasData =
    QStringLiteral("CREATE TABLE RawMeasData(MeasId INTEGER, SensorDistance INTEGER, SensorVal REAL);");

} // namespace

// Every statement is prepared against one open connection, so this object must not outlive it;
// closeConnection resets it before closing.
struct MeasurementStore::Statements {
    explicit Statements(SqliteDatabase &db)
        : maxId(db.prepare(QStringLiteral("SELECT MAX(Id) AS max_id FROM RawMeasures;"))),
          insertRecord(db.prepare(
              QStringLiteral("INSERT INTO RawMeasures VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"))),
          chainsByLabel(db.prepare(QStringLiteral("SELECT LTkLabel, COUNT(Id) AS meascnt FROM RawMeasures "
                                                  "GROUP BY LTkLabel ORDER BY LTkLabel;"))),
          chainsByNumber(
              db.prepare(QStringLiteral("SELECT TkSN,SensorCount,COUNT(Id) AS meascnt FROM RawMeasures "
                                        "GROUP BY TkSN,SensorCount ORDER BY TkSN,SensorCount;"))),
          recordsByLabel(
              db.prepare(QStringLiteral("SELECT * FROM RawMeasures WHERE LTkLabel = ? ORDER BY Id;"))),
          recordsByNumber(db.prepare(
              QStringLiteral("SELECT * FROM RawMeasures WHERE TkSN=? AND SensorCount=? ORDER BY Id;"))),
          readings(db.prepare(
              QStringLiteral("SELECT * FROM RawMeasData WHERE MeasId = ? ORDER BY SensorDistance;"))),
          readingsByLabel(db.prepare(QStringLiteral(
              "SELECT MeasId, SensorDistance, SensorVal FROM RawMeasData WHERE MeasId IN "
              "(SELECT Id FROM RawMeasures WHERE LTkLabel = ?) ORDER BY MeasId, SensorDistance;"))),
          readingsByNumber(db.prepare(
              QStringLiteral("SELECT MeasId, SensorDistance, SensorVal FROM RawMeasData WHERE MeasId IN "
                             "(SELECT Id FROM RawMeasures WHERE TkSN=? AND SensorCount=?) ORDER BY MeasId, "
                             "SensorDistance;"))) {}

    SqliteStatement maxId, insertRecord, chainsByLabel, chainsByNumber, recordsByLabel, recordsByNumber,
        readings, readingsByLabel, readingsByNumber;
    // Multi-row inserts by their number of rows, prepared when first needed.
    std::map<int, SqliteStatement> insertReadings;

    // Looks up or prepares the insert for exactly this many tuples; the map keeps each prepared
    // statement for reuse until the connection closes.
    SqliteStatement &insertReadingsOf(SqliteDatabase &db, int rows) {
        auto it = insertReadings.find(rows);
        if (it == insertReadings.end())
            it = insertReadings.emplace(rows, db.prepare(insertReadingsSql(rows))).first;
        return it->second;
    }
};

namespace {

// Resets a statement when the reading of its rows ends, also by an exception.
struct ResetOnExit {
    SqliteStatement &st;
    // Resetting lets the next bind and step start from the first row; a cached statement left
    // unreset would stay mid-result.
    ~ResetOnExit() { st.reset(); }
};

} // namespace

// Nothing is opened here; the first statement or openConnection does that.
MeasurementStore::MeasurementStore(QString path, FormatSettings fs)
    : m_path(std::move(path)), m_fs(std::move(fs)) {}

MeasurementStore::~MeasurementStore() {
    closeConnection();
}

// statements() and beginTransaction call this on every use, so it is called repeatedly with the
// connection already open.
void MeasurementStore::openConnection() {
    m_db.open(m_path, Pragmas);
}

// The statements go first because they belong to the connection being closed.
void MeasurementStore::closeConnection() {
    m_statements.reset();
    m_db.close();
}

// Opens if needed, then prepares every statement once per connection; after closeConnection the
// next call prepares them anew.
MeasurementStore::Statements &MeasurementStore::statements() {
    openConnection();
    if (!m_statements)
        m_statements = std::make_unique<Statements>(m_db);
    return *m_statements;
}

void MeasurementStore::beginTransaction() {
    openConnection();
    m_db.beginTransaction();
}

void MeasurementStore::commit() {
    m_db.commit();
}

void MeasurementStore::rollback() {
    m_db.rollback();
    m_maxId.reset(); // rows of this level are gone; ask the table again
}

// Any open connection is closed and the cached Id forgotten first, since the tables are about to
// be replaced.
void MeasurementStore::CreateStore() {
    closeConnection();
    m_maxId.reset();
    m_db.open(m_path, RecreatePragmas);
    if (!holdsOtherObjects()) {
        // Nothing else lives in the file: a new one is quicker than dropping a large store.
        closeConnection();
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral("-journal"));
        m_db.open(m_path, RecreatePragmas);
    }
    // Remembers whether anything was dropped, because VACUUM cannot run inside a transaction and
    // has to wait for the commit below.
    bool dropped = false;
    {
        // The catalogue read, the drops and the creates share one transaction; commit is reached
        // only when every statement inside succeeded.
        SqliteTransaction transaction(m_db);
        bool seenMeasures = false, seenData = false;
        {
            // Scoped so the catalogue statement is finalised before any DROP runs; SQLite refuses
            // to drop a table while a statement is still reading it.
            SqliteStatement catalogue = m_db.prepare(CatalogueQuery);
            while (catalogue.step()) {
                const QString name = catalogue.text(0);
                seenMeasures = seenMeasures || name == QLatin1StringView("RawMeasures");
                seenData = seenData || name == QLatin1StringView("RawMeasData");
            }
        }
        if (seenMeasures)
            m_db.exec(QStringLiteral("DROP TABLE RawMeasures;"));
        if (seenData)
            m_db.exec(QStringLiteral("DROP TABLE RawMeasData;"));
        dropped = seenMeasures || seenData;
        m_db.exec(CreateRawMeasures);
        m_db.exec(CreateRawMeasData);
        // The tables themselves stay as other readers of the file know them; this index only lets
        // a chain's table fetch its readings, in order, without scanning and sorting every reading
        // stored. It holds the temperature too, so the fetch never turns to the table itself.
        m_db.exec(QStringLiteral(
            "CREATE INDEX RawMeasDataByMeasId ON RawMeasData(MeasId, SensorDistance, SensorVal);"));
        transaction.commit();
    }
    if (dropped)
        m_db.exec(QStringLiteral("VACUUM;")); // the file shrinks to what the other tables hold
    closeConnection();
}

// Counts schema entries other than the two tables, their index and SQLite's own objects; any such
// entry means the file must be kept and only the tables dropped.
bool MeasurementStore::holdsOtherObjects() {
    SqliteStatement st = m_db.prepare(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE name NOT IN ('RawMeasures', 'RawMeasData', "
                       "'RawMeasDataByMeasId') AND name NOT LIKE 'sqlite_%'"));
    return st.step() && st.int64(0) > 0;
}

// The cached value is used when present; otherwise MAX(Id) is read, and an empty table (NULL)
// gives 0, so the first record gets Id 1.
qint64 MeasurementStore::maxId() {
    if (!m_maxId) {
        SqliteStatement &st = statements().maxId;
        ResetOnExit resetter{st};
        m_maxId = (st.step() && !st.isNull(0)) ? st.int64(0) : 0;
    }
    return *m_maxId;
}

// Two paths: inside an open batch the rows go straight into the batch's transaction and a failure
// deletes them again; otherwise the record gets a transaction level of its own.
void MeasurementStore::StoreRecord(const TOrvex2DataRec &r) {
    // Called first so the connection is open before transactionLevel is asked and maxId runs.
    statements();
    // With Ids 1 to 4 stored, the record becomes Id 5.
    const qint64 id = maxId() + 1;
    if (m_batches > 0 && m_db.transactionLevel() > 0) {
        try {
            insertRows(r, id);
        } catch (...) {
            // The batch's transaction stays open for the other records, so only this Id's rows are
            // deleted, and the cache is dropped so the table decides the maximum again.
            removeRecord(id);
            m_maxId.reset();
            throw;
        }
        // The cache advances only after the insert succeeded.
        m_maxId = id;
        return;
    }
    // Outside a batch the commit is reached only if every insert succeeded.
    SqliteTransaction transaction(m_db);
    try {
        insertRows(r, id);
        transaction.commit();
        m_maxId = id;
    } catch (...) {
        // Cleared rather than kept, since the table after a failure is read anew.
        m_maxId.reset();
        throw;
    }
}

// Setting the cache to 0 makes the next record Id 1 without another query.
void MeasurementStore::RemoveAllRecords() {
    statements();
    SqliteTransaction transaction(m_db);
    m_db.exec(QStringLiteral("DELETE FROM RawMeasData; DELETE FROM RawMeasures;"));
    transaction.commit();
    m_maxId = 0;
}

// Binds the twelve RawMeasures columns in table order, then the readings in chunks of at most
// MaxReadingsPerStatement rows.
void MeasurementStore::insertRows(const TOrvex2DataRec &r, qint64 id) {
    Statements &s = statements();
    {
        ResetOnExit resetter{s.insertRecord};
        // RecordType is stored as 1 for a logger record and 0 otherwise, and MeasTime as text.
        s.insertRecord.bind(1, id)
            .bind(2, qint64(r.MeasNum))
            .bind(3, MeasTimeText(r.MeasTime, m_fs))
            .bind(4, qint64(r.TkType))
            .bind(5, qint64(r.TkNum))
            .bind(6, r.LTkLabel)
            .bind(7, qint64(r.SensorCount))
            .bind(8, qint64(r.RecordType == LoggerRecordType ? 1 : 0))
            .bind(9, qint64(r.LErrCode))
            .bind(10, qint64(r.LVcc))
            .bind(11, qint64(r.LMeasPeriod))
            .bind(12, qint64(r.LMeasCount));
        s.insertRecord.step();
    }
    // shownReadings bounds the walk by both SensorCount and the list size: SensorCount 8 with 5
    // readings held stores 5 rows.
    const int count = r.shownReadings();
    for (int done = 0; done < count;) {
        // With 8 readings this is one chunk of 8, which uses the 8-row statement.
        const int rows = std::min(count - done, MaxReadingsPerStatement);
        SqliteStatement &insert = s.insertReadingsOf(m_db, rows);
        ResetOnExit resetter{insert};
        // Parameters are 1-based and three per row: row i takes 3i+1 to 3i+3, so row 2 fills 7, 8
        // and 9.
        for (int i = 0; i < rows; ++i) {
            const TSensorReading &reading = r.SensorData[done + i];
            insert.bind(3 * i + 1, id)
                .bind(3 * i + 2, qint64(reading.SensorDistance))
                .bind(3 * i + 3, StoredValue(reading.SensorVal));
        }
        insert.step();
        done += rows;
    }
}

// A record that failed half-way inside a batch: whatever of it went in goes out again.
void MeasurementStore::removeRecord(qint64 id) {
    try {
        SqliteStatement readings = m_db.prepare(QStringLiteral("DELETE FROM RawMeasData WHERE MeasId = ?;"));
        readings.bind(1, id).step();
        SqliteStatement record = m_db.prepare(QStringLiteral("DELETE FROM RawMeasures WHERE Id = ?;"));
        record.bind(1, id).step();
    } catch (const SqliteError &) {
        // The table itself is gone or unwritable: there is nothing of the record to take back.
    }
}

// Each row is a label and the number of records carrying it, labels in ascending order.
QList<ChainByLabel> MeasurementStore::chainsByLabel() {
    SqliteStatement &st = statements().chainsByLabel;
    ResetOnExit resetter{st};
    QList<ChainByLabel> chains;
    while (st.step())
        chains.append({st.text(0), st.int64(1)});
    return chains;
}

// Each row is a chain number, a sensor count and how many records share that pair, ordered by
// both.
QList<ChainByNumber> MeasurementStore::chainsByNumber() {
    SqliteStatement &st = statements().chainsByNumber;
    ResetOnExit resetter{st};
    QList<ChainByNumber> chains;
    while (st.step())
        chains.append({st.int64(0), st.int64(1), st.int64(2)});
    return chains;
}

// Reads columns by position, so they must follow the RawMeasures creation order; the caller binds
// the parameters before calling.
QList<StoredRecord> MeasurementStore::readRecords(SqliteStatement &st) {
    ResetOnExit resetter{st};
    QList<StoredRecord> records;
    while (st.step()) {
        records.append({st.int64(0), st.int64(1), st.text(2), st.int64(3), st.int64(4), st.text(5),
                        st.int64(6), st.int64(7), st.int64(8), st.int64(9), st.int64(10), st.int64(11)});
    }
    return records;
}

QList<StoredRecord> MeasurementStore::recordsByLabel(const QString &label) {
    SqliteStatement &st = statements().recordsByLabel;
    st.bind(1, label);
    return readRecords(st);
}

QList<StoredRecord> MeasurementStore::recordsByNumber(qint64 chainNumber, qint64 sensorCount) {
    SqliteStatement &st = statements().recordsByNumber;
    st.bind(1, chainNumber).bind(2, sensorCount);
    return readRecords(st);
}

// Column 0 (MeasId) is skipped; only distance and value are kept, in SensorDistance order.
QList<StoredReading> MeasurementStore::readingsOf(qint64 id) {
    SqliteStatement &st = statements().readings;
    st.bind(1, id);
    ResetOnExit resetter{st};
    QList<StoredReading> readings;
    while (st.step())
        readings.append({st.int64(1), st.real(2)});
    return readings;
}

// The visitor runs while the statement is mid-result; the resetter still resets it if the visitor
// throws.
void MeasurementStore::readReadings(SqliteStatement &st, const ReadingVisitor &visit) {
    ResetOnExit resetter{st};
    while (st.step())
        visit(st.int64(0), st.int64(1), st.real(2));
}

void MeasurementStore::readingsByLabel(const QString &label, const ReadingVisitor &visit) {
    SqliteStatement &st = statements().readingsByLabel;
    st.bind(1, label);
    readReadings(st, visit);
}

void MeasurementStore::readingsByNumber(qint64 chainNumber, qint64 sensorCount, const ReadingVisitor &visit) {
    SqliteStatement &st = statements().readingsByNumber;
    st.bind(1, chainNumber).bind(2, sensorCount);
    readReadings(st, visit);
}

QString MeasurementStore::ValueText(float value) {
    return QString::number(double(value), 'g', 15);
}

double MeasurementStore::StoredValue(float value) {
    // The value is kept as its 15-digit text reads, not as the wider exact single: 21.3 is kept
    // as 21.2999992370605. The C++ conversions are much quicker than a QString here.
    char text[32];
    // 32 characters are ample for 15 significant digits with sign, point and exponent. 'general'
    // with precision 15 gives the same digits as ValueText's 'g', and from_chars reads them back
    // into the double the REAL column keeps.
    const auto written = std::to_chars(text, text + sizeof text, double(value), std::chars_format::general, 15);
    double stored = 0;
    std::from_chars(text, written.ptr, stored);
    return stored;
}

QString MeasurementStore::MeasTimeText(const QDateTime &time, const FormatSettings &fs) {
    return FormatDateTimePattern(QStringLiteral("yyyy-mm-dd hh:nn:ss"), time, fs);
}

// A null store or a failed begin leaves m_open false, so finish and the destructor do nothing and
// each record takes the path of its own transaction.
StoreBatch::StoreBatch(MeasurementStore *store) : m_store(store) {
    if (!m_store)
        return;
    try {
        m_store->beginTransaction();
        m_open = true;
        // The counter rises only once the transaction has begun, so StoreRecord never takes the
        // batch path without one.
        ++m_store->m_batches;
    } catch (const SqliteError &) {
        // The records will meet the same error one by one and report it.
    }
}

// An unfinished batch lowers the counter, then rolls back; the rollback also clears the cached Id,
// since the batch's records are gone.
StoreBatch::~StoreBatch() {
    if (m_open) {
        --m_store->m_batches;
        m_store->rollback();
    }
}

// An empty string answers success, as it does for a batch that never opened.
QString StoreBatch::finish() {
    if (!m_open)
        return QString();
    // Cleared before the commit so the destructor cannot roll back or lower the counter a second
    // time, whatever the commit does.
    m_open = false;
    --m_store->m_batches;
    try {
        m_store->commit();
        return QString();
    } catch (const SqliteError &error) {
        m_store->rollback();
        return error.text();
    }
}

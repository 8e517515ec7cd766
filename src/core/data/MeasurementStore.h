#pragma once

#include "Orvex2DataRec.h"
#include "SqliteDatabase.h"
#include "util/FormatSettings.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// A chain of the chains table, grouped by label or by chain number and sensor count.
struct ChainByLabel {
    QString LTkLabel;
    qint64 meascnt = 0;
};
struct ChainByNumber {
    qint64 TkSN = 0;
    qint64 SensorCount = 0;
    qint64 meascnt = 0;
};

// A RawMeasures row as the chains and measurement tables read it.
struct StoredRecord {
    qint64 Id = 0;
    qint64 MeasNum = 0;
    QString MeasTime;
    qint64 TkType = 0;
    qint64 TkSN = 0;
    QString LTkLabel;
    qint64 SensorCount = 0;
    qint64 RecordType = 0;
    qint64 LErrCode = 0;
    qint64 LVcc = 0;
    qint64 LMeasPeriod = 0;
    qint64 LMeasCount = 0;
};

// A RawMeasData row.
struct StoredReading {
    qint64 SensorDistance = 0;
    double SensorVal = 0;
};

// The run's measurement store: an SQLite file with the tables RawMeasures and RawMeasData,
// emptied at every start and only added to while the program runs. The connection opens on
// demand. Every value is bound, never spliced, so any label text stores and compares as it is.
// Errors are thrown as SqliteError; the command that started the work reports them.
//
// It is a scratch store, re-created at every start, so it favours speed over durability:
// synchronous=OFF (no fsync) and journal_mode=MEMORY (rollback still works, the journal never
// touches the disk). A crash can at worst damage a file the next start re-creates anyway. Only
// the re-creation journals on disk, so dropping a large store of the run before costs no memory.
class MeasurementStore {
public:
    MeasurementStore(QString path, FormatSettings fs);
    ~MeasurementStore();

    const QString &path() const { return m_path; }

    // Drops and re-creates the two tables, leaving other tables of the file alone, and gives the
    // space they took back to the file system (a file holding nothing else is made anew).
    void CreateStore();
    // Inserts one record and its first SensorCount readings (never more than it holds), under
    // Id = the highest Id + 1, the readings with one statement. On failure nothing of the record
    // stays.
    void StoreRecord(const TOrvex2DataRec &record);
    // Deletes every record and reading, in a transaction level of its own (inside an open batch
    // the batch's commit or rollback decides).
    void RemoveAllRecords();

    // Connection control of the memory download; any statement also opens it on demand.
    void openConnection();
    void closeConnection();
    bool isConnected() const { return m_db.isOpen(); }

    // Counted nested transactions of the views.
    void beginTransaction();
    void commit();
    void rollback();
    int transactionLevel() const { return m_db.transactionLevel(); }

    // The read statements of the chains and measurement tables.
    QList<ChainByLabel> chainsByLabel();
    QList<ChainByNumber> chainsByNumber();
    QList<StoredRecord> recordsByLabel(const QString &label);
    QList<StoredRecord> recordsByNumber(qint64 chainNumber, qint64 sensorCount);
    QList<StoredReading> readingsOf(qint64 id);
    // Every reading of a chain's records with one query, record after record in Id order and each
    // record's readings in SensorDistance order: visit(MeasId, SensorDistance, SensorVal).
    using ReadingVisitor = std::function<void(qint64 measId, qint64 sensorDistance, double sensorVal)>;
    void readingsByLabel(const QString &label, const ReadingVisitor &visit);
    void readingsByNumber(qint64 chainNumber, qint64 sensorCount, const ReadingVisitor &visit);

    // Text of a temperature as stored: the single widened to double, 15 significant digits,
    // no trailing zeros, always with a point: 21.5, 21.2999992370605, -273.
    static QString ValueText(float value);
    // The number that text stands for, as the REAL column keeps it.
    static double StoredValue(float value);
    // "yyyy-mm-dd hh:nn:ss" with the given time separator.
    static QString MeasTimeText(const QDateTime &time, const FormatSettings &fs);

private:
    struct Statements;
    Statements &statements();
    QList<StoredRecord> readRecords(SqliteStatement &st);
    void readReadings(SqliteStatement &st, const ReadingVisitor &visit);
    qint64 maxId();
    void insertRows(const TOrvex2DataRec &record, qint64 id);
    void removeRecord(qint64 id);
    // Whether the file holds anything beside the two tables (and their index).
    bool holdsOtherObjects();
    friend class StoreBatch;

    QString m_path;
    FormatSettings m_fs;
    SqliteDatabase m_db;
    std::unique_ptr<Statements> m_statements; // prepared once per connection
    std::optional<qint64> m_maxId;            // highest Id, known after the first query
    int m_batches = 0;                        // open StoreBatch transactions
};

// Records stored while a batch is open are committed together by finish(): one commit for a whole
// data file instead of one per record, which took a fifth of the time of opening a large file.
// Inside a batch a record needs no savepoint of its own: one that fails has its rows deleted, so
// it still leaves nothing. Without a store, or with one that cannot be opened,
// the batch does nothing and every record reports its own error as before. A batch left
// unfinished rolls back.
class StoreBatch {
public:
    explicit StoreBatch(MeasurementStore *store);
    ~StoreBatch();
    StoreBatch(const StoreBatch &) = delete;
    StoreBatch &operator=(const StoreBatch &) = delete;

    // Commits; answers the store's error text when that fails (the batch is then rolled back).
    QString finish();

private:
    MeasurementStore *m_store;
    bool m_open = false;
};

// Writes and reads back a data file of 10 000 records of 100 readings with the store on, then
// fills the memory grid with 100 000 records of 166 readings.
#include "app/ScriptedPrompter.h"
#include "common/BenchSupport.h"
#include "data/DataFileReader.h"
#include "data/DataFileWriter.h"
#include "data/MeasurementData.h"
#include "data/MeasurementStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using Bench::peakRssMb;
using Bench::resetPeakRss;

// Builds record n with `readings` readings: every seventh record is a logger record and the rest
// are chain records, over 50 chain numbers whose labels are padded to 10 characters. Each 1000
// records advance the date by one day. For n = 14 this gives a logger record with TkType 2 and
// TkNum 14, dated the first day at 00:00:14, whose first reading has distance 100 and value -10 +
// 14/100 = -9.86.
TOrvex2DataRec makeRecord(quint32 n, int readings) {
    TOrvex2DataRec r;
    r.RecordType = n % 7 == 0 ? LoggerRecordType : ChainRecordType;
    r.MeasNum = n;
    r.TkType = quint8(n % 3);
    r.TkNum = quint16(n % 50);
    r.SensorCount = quint8(readings);
    r.LTkLabel = QStringLiteral("КОСА %1").arg(n % 50).leftJustified(10, u' ');
    r.MeasTime = MeasDateTime(QDate(2024, 1, 1).addDays(n / 1000), QTime(0, 0).addSecs(int(n % 86400)));
    r.SensorData.reserve(readings);
    for (int i = 0; i < readings; ++i)
        r.SensorData.append(TSensorReading{qint16((i + 1) * 100), float(-10.0 + (n + i) % 4000 / 100.0)});
    return r;
}

void bench(const char *name, double value, const char *unit, const char *op, double limit) {
    Bench::report(name, value, unit, op, limit);
}

// The written file is read back into a fresh store, and each read record is passed to
// AddMemoryRecord through the context's callback.
void dataFileRoundTrip(const QString &dir) {
    constexpr int Records = 10000;
    const FormatSettings fs = FormatSettings::with(u',', u'.');
    QList<TOrvex2DataRec> records;
    for (int n = 1; n <= Records; ++n)
        records.append(makeRecord(quint32(n), 100));
    const QString file = dir + QStringLiteral("/bench.ox2");
    ScriptedPrompter prompter;
    QElapsedTimer timer;
    timer.start();
    SaveDataFile(file, records, DataFileIdentity{3, 0x0105, 42}, fs, prompter);
    bench("datafile_write_seconds", timer.elapsed() / 1000.0, "s", "<=", 2);
    // Frees the 10 000 source records before the read, so the list does not stay resident while
    // the file is read back.
    records.clear();

    EventLog log;
    DiagnosticList memo;
    MeasurementStore store(dir + QStringLiteral("/ORVEX2.dat"), fs);
    store.CreateStore();
    MeasurementData data(RecordLog{log, memo, fs}, &store);
    DataFileState state;
    bool cancel = false;
    quint64 count = 0;
    DataFileReadContext context{prompter, RecordLog{log, memo, fs},
                                state,    cancel,
                                count,    [&data](const TOrvex2DataRec &r) { data.AddMemoryRecord(r); }};
    // Time of the first and of the last thousand blocks: a store that slows as it grows shows here.
    QElapsedTimer blocks;
    qint64 early = 0, lateStart = 0, late = 0;
    // Records three times: after block 1000, when block 9000 is done, and at block 10000. `early`
    // therefore covers the file's opening plus its first thousand blocks, and `late` covers blocks
    // 9001 to 10000.
    context.blockProcessed = [&](int processed) {
        if (processed == 1000)
            early = blocks.nsecsElapsed();
        if (processed == Records - 1000)
            lateStart = blocks.nsecsElapsed();
        if (processed == Records)
            late = blocks.nsecsElapsed() - lateStart;
    };
    timer.restart();
    blocks.start();
    const DataFileReadResult result = ReadDataFile(file, context);
    const double seconds = timer.elapsed() / 1000.0;
    // On a failed or short read no figures are printed, so the ratio and rate below are never
    // computed from partial counts.
    if (result.outcome != DataFileReadResult::Outcome::Opened || result.recordsAdded != Records) {
        std::printf("datafile read failed: %d records\n", result.recordsAdded);
        return;
    }
    // The target 3334 records/s matches the 3 s limit below, since 10 000 / 3 ≈ 3333.3.
    bench("datafile_read_store_records_per_second", Records / seconds, "records/s", ">=", 3334);
    bench("datafile_read_store_seconds", seconds, "s", "<=", 3);
    bench("datafile_late_vs_early_block_time", double(late) / double(early), "ratio", "<=", 2);
    bench("datafile_peak_rss", peakRssMb(), "MB", "<=", 300);
}

void gridModel() {
    constexpr int Records = 100000;
    // Starts the grid's peak afresh, so the round trip's memory is not counted in
    // grid_100000x166_peak_rss.
    resetPeakRss();
    EventLog log;
    DiagnosticList memo;
    const FormatSettings fs = FormatSettings::with(u',', u'.');
    // With no store, the records go into the memory grid alone, so the fill time is the grid's
    // own.
    MeasurementData data(RecordLog{log, memo, fs}, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (int n = 1; n <= Records; ++n)
        data.AddMemoryRecord(makeRecord(quint32(n), 166));
    const double fillSeconds = timer.elapsed() / 1000.0;
    // A screenful of cells anywhere in the grid is rendered on demand.
    const RecordGridModel &grid = data.memoryGrid();
    timer.restart();
    qsizetype characters = 0;
    // Renders the last 60 rows, across every column. The lengths are summed so the check below can
    // show that text was produced.
    for (int row = grid.rowCount() - 60; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column)
            characters += grid.cellText(column, row).size();
    const double screenMs = timer.nsecsElapsed() / 1e6;
    bench("grid_fill_100000x166_seconds", fillSeconds, "s", "<=", 10);
    bench("grid_render_screen_ms", screenMs, "ms", "<=", 50);
    bench("grid_100000x166_peak_rss", peakRssMb(), "MB", "<=", 400);
    // Checks that some text was rendered and that the grid has 3 × 100 000 + 1 = 300 001 rows.
    if (characters == 0 || grid.rowCount() != 3 * Records + 1)
        std::printf("grid check failed\n");
}

// The next start after a run that stored many records: the peak memory of re-creating the store
// and what is left of its file, for a file holding the store alone (made anew) and one holding
// another table too (the two tables dropped, the file vacuumed).
void startupAfterLargeRun(const QString &dir, bool otherTable) {
    constexpr int records = 100000;
    const FormatSettings fs = FormatSettings::with(u',', u'.');
    const QString path = dir + QStringLiteral("/startup.dat");
    // Removes any file left by an earlier call, so each run starts from a new store file.
    QFile::remove(path);
    {
        MeasurementStore store(path, fs);
        store.CreateStore();
        if (otherTable) {
            // A second connection to the same file adds a table that the store does not own.
            SqliteDatabase db;
            db.open(path);
            db.exec(QStringLiteral("CREATE TABLE Other(x INTEGER); INSERT INTO Other VALUES (7);"));
        }
        StoreBatch batch(&store);
        for (int n = 1; n <= records; ++n)
            store.StoreRecord(makeRecord(quint32(n), 100));
        batch.finish();
    }
    // This size is the baseline for the ratio below. A target of 0.01 means re-creating the store
    // must leave under 1 % of the file.
    const double before = double(QFileInfo(path).size());
    resetPeakRss();
    MeasurementStore restarted(path, fs);
    restarted.CreateStore();
    // Gives, for example, "startup_after_100000_beside_another_table_peak_rss".
    const QByteArray suffix = QByteArray::number(records) + (otherTable ? "_beside_another_table" : "");
    bench(("startup_after_" + suffix + "_peak_rss").constData(), peakRssMb(), "MB", "<=", 80);
    bench(("store_file_after_startup_" + suffix + "_over_before").constData(),
          double(QFileInfo(path).size()) / before, "ratio", "<=", 0.01);
}

} // namespace

// The two startup runs share the temporary folder; each removes startup.dat before building its
// store.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    dataFileRoundTrip(dir.path());
    gridModel();
    startupAfterLargeRun(dir.path(), false);
    startupAfterLargeRun(dir.path(), true);
    return 0;
}

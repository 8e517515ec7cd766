// What the operator waits for on large archives, with the main window shown (offscreen platform):
// opening a data file of N records x 100 readings, a download of 300 x 100 with the window shown
// and hidden, and the command line's csv and verify on the same files, run as processes. Each
// figure is CPU seconds of the whole process, set against a floor measured in this same run on the
// same data, so the ratios hold on a busy machine: a plain SQLite insert of the same rows through
// the C API in one transaction, and a bare read of the file with its CRC chain, a process of its
// own as the command-line runs it is set against are (read_crc_floor.cpp). Peak memory of each.
//
// N is 1 000, 10 000 and 100 000 (a file of about 110 MB; the whole benchmark takes about a minute
// on two cores); ORVEX2_BENCH_SIZES=1000,10000 chooses the sizes. The one chain of 166
// readings per measurement holds 100 000 measurements, the size its target is set for, unless
// ORVEX2_BENCH_CHAIN says otherwise.
#include "DataFileCommands.h"
#include "DeviceWiring.h"
#include "FormGraphic.h"
#include "FormMain.h"
#include "OperationsWiring.h"
#include "RecordGridView.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "common/BenchSupport.h"
#include "data/DataFileWriter.h"
#include "device/VirtualBackend.h"
#include "operations/DeviceLink.h"
#include "operations/DeviceOperations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void report(const QByteArray &name, double value, const char *unit, const char *op, double limit) {
    Bench::report(name.constData(), value, unit, op, limit);
}

constexpr int Readings = 100;
const FormatSettings Fs = FormatSettings::with(u',', u'.');

QDateTime timeOf(quint32 n) {
    return MeasDateTime(QDate(2024, 1, 1).addDays(n / 144), QTime(0, 0).addSecs(int(n % 144) * 600));
}

// Record n of the archive: ten chains in turn, or one chain.
TOrvex2DataRec record(quint32 n, int readings, bool oneChain) {
    TOrvex2DataRec r;
    r.MeasNum = n;
    r.TkType = 1;
    r.TkNum = quint16(oneChain ? 12 : 10 + n % 10);
    r.LTkLabel = QStringLiteral("КОСА-%1").arg(oneChain ? 1 : n % 10).leftJustified(10, u' ');
    r.MeasTime = timeOf(n);
    r.SensorData.reserve(readings);
    for (int i = 0; i < readings; ++i)
        r.SensorData.append(TSensorReading{qint16(50 * i), float(-5.0 + 0.01 * ((n + i) % 1000))});
    r.SensorCount = quint8(std::min(readings, 255));
    r.DataSize = quint32(readings * 6);
    return r;
}

QString writeArchive(const QString &file, int count, int readings, bool oneChain) {
    QList<TOrvex2DataRec> records;
    records.reserve(count);
    for (int n = 1; n <= count; ++n)
        records.append(record(quint32(n), readings, oneChain));
    ScriptedPrompter quiet;
    SaveDataFile(file, records, DataFileIdentity{3, 0x0105, 42}, Fs, quiet);
    return file;
}

struct Figure {
    double cpu = 0;
    double peakMb = 0;
};

// The same rows as the store keeps for the archive, inserted through the C API in one transaction
// into the same tables, on the store's own settings.
Figure sqliteInsertFloor(const QString &path, int count) {
    QFile::remove(path);
    Bench::resetPeakRss();
    const double start = Bench::cpuSeconds();
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(
        db,
        "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;"
        "CREATE TABLE RawMeasures(Id INTEGER, MeasNum INTEGER, MeasTime VARCHAR, TkType INTEGER, TkSN "
        "INTEGER, LTkLabel VARCHAR, SensorCount INTEGER, RecordType INTEGER, LErrCode INTEGER, LVcc "
        "INTEGER, LMeasPeriod INTEGER, LMeasCount INTEGER);"
        "CREATE TABLE RawMeasData(MeasId INTEGER, SensorDistance INTEGER, SensorVal REAL);"
        "CREATE INDEX RawMeasDataByMeasId ON RawMeasData(MeasId, SensorDistance, SensorVal); BEGIN;",
        nullptr, nullptr, nullptr);
    sqlite3_stmt *measure = nullptr, *reading = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO RawMeasures VALUES(?,?,?,?,?,?,?,?,?,?,?,?)", -1, &measure, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RawMeasData VALUES(?,?,?)", -1, &reading, nullptr);
    char time[32];
    for (int n = 1; n <= count; ++n) {
        const QDateTime t = timeOf(quint32(n));
        std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", t.date().year(), t.date().month(),
                      t.date().day(), t.time().hour(), t.time().minute(), t.time().second());
        const QByteArray label = QStringLiteral("КОСА-%1").arg(n % 10).leftJustified(10, u' ').toUtf8();
        sqlite3_bind_int64(measure, 1, n);
        sqlite3_bind_int64(measure, 2, n);
        sqlite3_bind_text(measure, 3, time, -1, SQLITE_STATIC);
        sqlite3_bind_int64(measure, 4, 1);
        sqlite3_bind_int64(measure, 5, 10 + n % 10);
        sqlite3_bind_text(measure, 6, label.constData(), int(label.size()), SQLITE_STATIC);
        sqlite3_bind_int64(measure, 7, Readings);
        for (int c = 8; c <= 12; ++c)
            sqlite3_bind_int64(measure, c, 0);
        sqlite3_step(measure);
        sqlite3_reset(measure);
        for (int i = 0; i < Readings; ++i) {
            sqlite3_bind_int64(reading, 1, n);
            sqlite3_bind_int64(reading, 2, 50 * i);
            sqlite3_bind_double(reading, 3, double(float(-5.0 + 0.01 * ((n + i) % 1000))));
            sqlite3_step(reading);
            sqlite3_reset(reading);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(measure);
    sqlite3_finalize(reading);
    sqlite3_close(db);
    return {Bench::cpuSeconds() - start, Bench::peakRssMb()};
}

// Runs a program as the user would (orvex2-cli, or the floor's plain read + CRC pass), with its CPU
// time and peak memory from the kernel's accounts. The runs start from a small process forked
// before the benchmark grows: a child forked later would have this process's resident pages
// counted in its peak.
class ProcessSpawner {
public:
    struct Result {
        double cpu;
        double peakMb;
        int status;
    };

    ProcessSpawner() {
        if (pipe(m_request) != 0 || pipe(m_reply) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(m_request[1]);
            close(m_reply[0]);
            serve();
            _exit(0);
        }
        close(m_request[0]);
        close(m_reply[1]);
    }
    ~ProcessSpawner() {
        close(m_request[1]);
        close(m_reply[0]);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }

    // The median CPU of `times` runs (a short run varies with what else the machine does) and the
    // highest peak; `afterEach` clears what a run left, so the next starts as the first did.
    Figure run(const char *program, const QStringList &args, int times = 1,
               const std::function<void()> &afterEach = [] {}) {
        QList<double> cpu;
        Figure figure;
        for (int i = 0; i < times; ++i) {
            const Figure once = runOnce(program, args);
            afterEach();
            cpu.append(once.cpu);
            figure.peakMb = std::max(figure.peakMb, once.peakMb);
        }
        std::sort(cpu.begin(), cpu.end());
        figure.cpu = cpu[cpu.size() / 2];
        return figure;
    }

private:
    Figure runOnce(const char *program, const QStringList &args) {
        QByteArray request = QByteArray(program) + '\0';
        for (const QString &a : args)
            request += a.toLocal8Bit() + '\0';
        const qint32 size = qint32(request.size());
        Result result{0, 0, -1};
        if (write(m_request[1], &size, sizeof size) != sizeof size ||
            write(m_request[1], request.constData(), size_t(size)) != size ||
            read(m_reply[0], &result, sizeof result) != sizeof result || result.status != 0)
            std::printf("%s %s ended with %d\n", program, qPrintable(args.join(u' ')), result.status);
        return {result.cpu, result.peakMb};
    }

    static bool readAll(int fd, char *data, size_t size) {
        while (size > 0) {
            const ssize_t got = read(fd, data, size);
            if (got <= 0)
                return false;
            data += got;
            size -= size_t(got);
        }
        return true;
    }

    void serve() {
        qint32 size = 0;
        while (readAll(m_request[0], reinterpret_cast<char *>(&size), sizeof size)) {
            std::vector<char> request(size_t(size) + 1, '\0');
            if (!readAll(m_request[0], request.data(), size_t(size)))
                return;
            std::vector<char *> argv;
            for (qint32 i = 0; i < size; i += qint32(std::strlen(request.data() + i)) + 1)
                argv.push_back(request.data() + i);
            argv.push_back(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                execv(argv[0], argv.data());
                _exit(127);
            }
            int status = 0;
            rusage usage{};
            wait4(pid, &status, 0, &usage);
            const Result result{double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
                                double(usage.ru_maxrss) / 1024.0,
                                WIFEXITED(status) ? WEXITSTATUS(status) : -1};
            if (write(m_reply[1], &result, sizeof result) != sizeof result)
                return;
        }
    }

    int m_request[2] = {-1, -1};
    int m_reply[2] = {-1, -1};
    pid_t m_pid = -1;
};

void waitUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

void showAndSettle(QWidget &window) {
    window.show();
    waitUntil([&] { return window.isVisible(); }, 2000);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Opening through the window's own path (store, memory grid, chains grid, the first chain's table),
// the window shown; then, when asked, the graph window shown too.
Figure openShown(const QString &file, int expected, bool showGraph = false) {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}), Fs, prompter);
    TFormMain window(session);
    showAndSettle(window);
    Bench::resetPeakRss(); // what writing the file left freed is not counted in the opening's peak
    const double start = Bench::cpuSeconds();
    window.FileCommands->ActionDataFileOpenAccept(file);
    QApplication::processEvents(); // the last frame
    if (showGraph)
        showAndSettle(*window.FormGraphic);
    const Figure f{Bench::cpuSeconds() - start, Bench::peakRssMb()};
    if (session.data().MemoryRecords().size() != expected)
        std::printf("unexpected record count %lld\n", qlonglong(session.data().MemoryRecords().size()));
    return f;
}

VirtualScenario memory300x100() {
    VirtualScenario s = VirtualScenario::Demo();
    s.latencyMs = 0;
    s.records.clear();
    for (int i = 0; i < 300; ++i) {
        VirtualRecord r;
        r.tkType = 1;
        r.tkNum = quint16(100 + i % 7);
        r.label = QStringLiteral("КОСА-%1").arg(i % 7);
        r.time = RawDateTime{2025, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0};
        for (int k = 0; k < Readings; ++k)
            r.readings.append(VirtualReading{k * 50, -10.0 + k * 0.05 + i * 0.01, false});
        r.sensorCount = Readings;
        s.records.append(r);
    }
    return s;
}

// A download of 300 x 100 from the virtual controller at zero latency, through the window's
// wiring; the window shown or not.
Figure download(bool shown) {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}), Fs, prompter);
    TFormMain window(session);
    VirtualBackend backend;
    backend.addController(memory300x100());
    DeviceLink link(session, backend);
    DeviceWiring deviceWiring(window, link);
    DeviceOperations operations(session, link);
    OperationsWiring operationsWiring(window, operations);
    if (shown)
        showAndSettle(window);
    link.start();
    waitUntil([&] { return session.prgState() == PSConnected; }, 10000);
    bool finished = false;
    QObject::connect(&operations.download(), &MemoryDownload::finished, [&] { finished = true; });
    Bench::resetPeakRss();
    const double start = Bench::cpuSeconds();
    window.ActionDownloadData->trigger();
    waitUntil([&] { return finished; }, 300000);
    QApplication::processEvents();
    const Figure f{Bench::cpuSeconds() - start, Bench::peakRssMb()};
    if (session.data().MemoryRecords().size() != 300)
        std::printf("download delivered %lld records\n", qlonglong(session.data().MemoryRecords().size()));
    return f;
}

// A screenful of the memory grid scrolled anywhere in 100 000 records of 166 readings.
double scrollFrameMs() {
    QList<TOrvex2DataRec> records;
    RecordGridModel model(records, RecordGridModel::Numbering::ByMeasNum, RecordGridModel::MemoryLayout, Fs);
    const TOrvex2DataRec sample = record(1, 166, true);
    model.holdAppends();
    for (quint32 n = 1; n <= 100000; ++n) {
        model.beginAppendRecord();
        records.append(sample);
        records.last().MeasNum = n;
        model.endAppendRecord();
    }
    model.releaseAppends();
    QTableView view;
    view.resize(1000, 600);
    BindRecordGrid(&view, &model);
    showAndSettle(view);
    QElapsedTimer t;
    t.start();
    const int frames = 20;
    for (int i = 0; i < frames; ++i) {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / frames * i);
        view.grab();
    }
    return double(t.elapsed()) / frames;
}

QByteArray name(const char *what, int n, const char *suffix = "") {
    return QByteArray(what) + '_' + QByteArray::number(n) + suffix;
}

} // namespace

int main(int argc, char **argv) {
    ProcessSpawner processes; // before anything large is in memory
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QList<int> sizes{1000, 10000, 100000};
    // ORVEX2_BENCH_SIZES=1000,100000 runs those sizes only (the first should be 1000).
    if (const QString only = qEnvironmentVariable("ORVEX2_BENCH_SIZES"); !only.isEmpty()) {
        sizes.clear();
        for (const QString &n : only.split(u','))
            sizes.append(n.toInt());
    }

    QMap<int, double> openPerRecord;
    for (int n : sizes) {
        const QString file =
            writeArchive(dir.filePath(QStringLiteral("archive-%1.ox2").arg(n)), n, Readings, false);
        const Figure floor = sqliteInsertFloor(dir.filePath(QStringLiteral("floor-%1.dat").arg(n)), n);
        report(name("floor_sqlite_insert", n, "x100"), floor.cpu, "s", ">=", 0);
        const Figure open = openShown(file, n);
        openPerRecord[n] = open.cpu / n;
        report(name("open_shown", n, "x100"), open.cpu, "s", "<=", n == 10000 ? 3 : 1e9);
        report(name("open_shown_over_floor", n), open.cpu / floor.cpu, "ratio", "<=", 1.5);
        report(name("open_shown_peak", n, "x100"), open.peakMb, "MB", "<=", 400);

        // Short runs are taken as the median of five.
        const int times = n <= 10000 ? 5 : 1;
        const Figure crcFloor = processes.run(READ_CRC_FLOOR, {file}, times);
        report(name("floor_read_crc", n, "x100"), crcFloor.cpu, "s", ">=", 0);
        const QString csvFile = dir.filePath("out.csv");
        const Figure csv = processes.run(ORVEX2_CLI, {QStringLiteral("csv"), file, QStringLiteral("-o"), csvFile},
                                         times, [&] { QFile::remove(csvFile); });
        report(name("csv", n, "x100"), csv.cpu, "s", ">=", 0);
        report(name("csv_over_floor", n), csv.cpu / crcFloor.cpu, "ratio", "<=", 5);
        report(name("csv_peak", n, "x100"), csv.peakMb, "MB", "<=", 64);
        const Figure verify = processes.run(ORVEX2_CLI, {QStringLiteral("verify"), file}, times);
        report(name("verify", n, "x100"), verify.cpu, "s", ">=", 0);
        report(name("verify_over_floor", n), verify.cpu / crcFloor.cpu, "ratio", "<=", 3);
        report(name("verify_peak", n, "x100"), verify.peakMb, "MB", "<=", 64);
        QFile::remove(file);
    }
    const int largest = sizes.last();
    report(name("open_per_record", largest, "_over_1000"), openPerRecord[largest] / openPerRecord[1000],
           "ratio", "<=", 1.3);

    const Figure hidden = download(false);
    const Figure shown = download(true);
    report("download_hidden_300x100", hidden.cpu, "s", ">=", 0);
    report("download_shown_300x100", shown.cpu, "s", ">=", 0);
    report("download_shown_over_hidden", shown.cpu / hidden.cpu, "ratio", "<=", 1.3);
    report("download_shown_peak_300x100", shown.peakMb, "MB", "<=", 400);

    // ORVEX2_BENCH_CHAIN sets the measurements of the one chain (100 000 unless given).
    const int chain = qEnvironmentVariableIntValue("ORVEX2_BENCH_CHAIN") > 0
                          ? qEnvironmentVariableIntValue("ORVEX2_BENCH_CHAIN")
                          : 100000;
    const QString chainFile = writeArchive(dir.filePath("chain.ox2"), chain, 166, true);
    report(name("one_chain_peak", chain, "x166"), openShown(chainFile, chain).peakMb, "MB", "<=", 400);
    // With the graph of every sensor drawn as well: the chart holds a point per reading.
    report(name("one_chain_graph_shown_peak", chain, "x166"), openShown(chainFile, chain, true).peakMb, "MB",
           ">=", 0);
    QFile::remove(chainFile);

    report("memory_grid_frame_100000_records", scrollFrameMs(), "ms", "<=", 50);
    return 0;
}

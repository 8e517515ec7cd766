// The data views on large archives: opening a data file through the window's own path (store,
// memory grid, chains grid, first chain's table), the table of one chain of 10 000 measurements,
// and repainting the memory grid scrolled into 100 000 records.
#include "DataFileCommands.h"
#include "FormMain.h"
#include "RecordGridView.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "data/DataFileWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const quint32 kRecords = quint32(qEnvironmentVariableIntValue("BENCH_RECORDS") > 0 ? qEnvironmentVariableIntValue("BENCH_RECORDS") : 10000);

TOrvex2DataRec record(quint32 n, int readings, const QString &label) {
    TOrvex2DataRec r;
    r.MeasNum = n;
    r.TkType = 1;
    r.TkNum = 12;
    r.LTkLabel = label;
    r.MeasTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(qint64(n) * 600);
    for (int i = 0; i < readings; ++i)
        r.SensorData.append(TSensorReading{qint16(50 * i), float(-5.0 + 0.01 * ((n + i) % 1000))});
    r.SensorCount = quint8(std::min(readings, 255));
    r.DataSize = quint32(readings * 6);
    return r;
}

void report(const char *name, double value, const char *unit, const char *op, double limit) {
    std::printf("BENCH %s %.3f %s target %s %g\n", name, value, unit, op, limit);
}

double openFileSeconds(const QString &file, const QTemporaryDir &dir) {
    ScriptedPrompter prompter;
    Session session(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}), FormatSettings::with(u',', u'.'),
                    prompter);
    TFormMain window(session);
    QElapsedTimer t;
    t.start();
    window.FileCommands->ActionDataFileOpenAccept(file);
    const double s = t.elapsed() / 1000.0;
    if (session.data().MemoryRecords().size() != qsizetype(kRecords))
        std::printf("unexpected record count %lld\n", qlonglong(session.data().MemoryRecords().size()));
    return s;
}

double scrollFrameMs() {
    QList<TOrvex2DataRec> records;
    RecordGridModel model(records, RecordGridModel::Numbering::ByMeasNum, RecordGridModel::MemoryLayout,
                          FormatSettings::with(u',', u'.'));
    const TOrvex2DataRec sample = record(1, 166, QStringLiteral("КОСА-1    "));
    model.beginAppendRecord();
    for (quint32 n = 1; n <= 100000; ++n) {
        records.append(sample);
        records.last().MeasNum = n;
    }
    model.endAppendRecord();
    QTableView view;
    view.resize(1000, 600);
    BindRecordGrid(&view, &model);
    view.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    const int frames = 20;
    for (int i = 0; i < frames; ++i) {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / frames * i);
        view.grab();
    }
    return double(t.elapsed()) / frames;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;

    // 10 000 records of 100 readings: ten chains of 1 000, and one chain of all 10 000.
    ScriptedPrompter quiet;
    QList<TOrvex2DataRec> tenChains, oneChain;
    for (quint32 n = 1; n <= kRecords; ++n) {
        tenChains.append(record(n, 100, QStringLiteral("КОСА-%1").arg(n % 10).leftJustified(10, u' ')));
        oneChain.append(record(n, 100, QStringLiteral("КОСА-1    ")));
    }
    const QString tenFile = dir.filePath("ten.ox2"), oneFile = dir.filePath("one.ox2");
    const FormatSettings fs = FormatSettings::with(u',', u'.');
    SaveDataFile(tenFile, tenChains, DataFileIdentity{3, 0x0105, 42}, fs, quiet);
    SaveDataFile(oneFile, oneChain, DataFileIdentity{3, 0x0105, 42}, fs, quiet);

    report("open_file_10000x100", openFileSeconds(tenFile, dir), "s", "<=", 3);
    report("open_chain_of_10000_measurements", openFileSeconds(oneFile, dir), "s", "<=", 3);
    report("memory_grid_frame_100000_records", scrollFrameMs(), "ms", "<=", 50);
    return 0;
}

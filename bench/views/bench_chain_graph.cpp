// One large chain through the window's own paths, at 1 000, 3 000 and 10 000 measurements of
// 100 sensors: the measurement table switched to "по № датчика" (one graph line per
// measurement) and back, the graph window shown with every line, and another chain selected
// while the large one is shown by sensor. Every step must stay within a second, and the figures
// at the three sizes show how the cost grows.
#include "DataFileCommands.h"
#include "FormGraphic.h"
#include "FormMain.h"
#include "GraphChart.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "data/DataFileWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

constexpr int Sensors = 100;

TOrvex2DataRec record(quint32 n, quint16 chain, const QString &label) {
    TOrvex2DataRec r;
    r.MeasNum = n;
    r.TkType = 1;
    r.TkNum = chain;
    r.LTkLabel = label;
    r.MeasTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(n) * 600);
    for (int i = 0; i < Sensors; ++i)
        r.SensorData.append(TSensorReading{qint16(50 * i), float(-5.0 + 0.01 * ((n + i) % 1000))});
    r.SensorCount = quint8(Sensors);
    r.DataSize = quint32(Sensors * 6);
    return r;
}

void report(const QString &name, double value, const char *unit, double limit) {
    std::printf("BENCH %s %.3f %s target <= %g\n", qPrintable(name), value, unit, limit);
    std::fflush(stdout);
}

double seconds(const std::function<void()> &step) {
    QElapsedTimer t;
    t.start();
    step();
    QApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e9;
}

// The row of the chains grid that holds the chain labelled `label`.
int chainRow(const QTableView *grid, const QString &label) {
    const QAbstractItemModel *m = grid->model();
    for (int row = 1; row < m->rowCount(); ++row)
        for (int col = 0; col < m->columnCount(); ++col)
            if (m->index(row, col).data().toString().trimmed() == label)
                return row;
    return -1;
}

void selectChain(QTableView *grid, int row) {
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

void run(int measurements, const QTemporaryDir &dir) {
    ScriptedPrompter prompter;
    QList<TOrvex2DataRec> records;
    for (quint32 n = 1; n <= quint32(measurements); ++n)
        records.append(record(n, 12, QStringLiteral("КОСА-1    ")));
    for (quint32 n = 1; n <= 10; ++n)
        records.append(record(quint32(measurements) + n, 13, QStringLiteral("КОСА-2    ")));
    const FormatSettings fs = FormatSettings::with(u',', u'.');
    const QString file = dir.filePath(QStringLiteral("chain%1.ox2").arg(measurements));
    SaveDataFile(file, records, DataFileIdentity{3, 0x0105, 42}, fs, prompter);

    Session session(
        AppPaths::resolve(dir.filePath(QStringLiteral("orvex2-%1").arg(measurements)), SpecialFolders{}), fs,
        prompter);
    TFormMain window(session);
    window.resize(1000, 700);
    window.show();
    window.FileCommands->ActionDataFileOpenAccept(file);
    QTableView *chains = window.StringGridChains;
    const int large = chainRow(chains, QStringLiteral("КОСА-1")),
              small = chainRow(chains, QStringLiteral("КОСА-2"));
    if (large < 0 || small < 0) {
        std::printf("chains not listed\n");
        return;
    }
    selectChain(chains, small);
    selectChain(chains, large);
    QApplication::processEvents();

    const QString n = QString::number(measurements);
    report(QStringLiteral("chain_view_by_sensor_") + n,
           seconds([&] { window.RadioSortBySensor->setChecked(true); }), "s", 1);
    report(QStringLiteral("chain_show_graph_") + n, seconds([&] {
               window.FormGraphic->show();
               window.FormGraphic->repaint();
           }),
           "s", 1);
    // The hidden graph window holds no lines; shown, it has one per measurement.
    const int lines = window.FormGraphic->Chart1->graphCount();
    window.FormGraphic->close();
    report(QStringLiteral("chain_view_by_time_") + n,
           seconds([&] { window.RadioSortByTime->setChecked(true); }), "s", 1);
    window.RadioSortBySensor->setChecked(true);
    QApplication::processEvents();
    report(QStringLiteral("chain_select_other_") + n, seconds([&] { selectChain(chains, small); }), "s", 1);
    if (lines != measurements)
        std::printf("unexpected line count %d\n", lines);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    for (int measurements : {1000, 3000, 10000})
        run(measurements, dir);
    return 0;
}

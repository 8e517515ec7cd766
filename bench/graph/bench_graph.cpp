// The graph of a large chain in the time mode: 10 000 measurements of 100 sensors (1 000 000
// points). Building the lines the way the measurement table feeds them, until the graph window
// holds them, then a full repaint of the chart with every line and its points shown.
#include "FormGraphic.h"
#include "GraphChart.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "util/DateTimeText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int Measurements = 10000;
constexpr int Sensors = 100;
constexpr int Repaints = 10;

void report(const char *name, double value, const char *unit, const char *op, double limit) {
    std::printf("BENCH %s %.3f %s target %s %g\n", name, value, unit, op, limit);
    std::fflush(stdout);
}

void buildLines(GraphLineLists &lines, const QStringList &captions) {
    const double start = DateTimeToDays(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    lines.FreeGraphLines();
    for (int m = 0; m < Measurements; ++m) {
        const double time = start + m / 144.0; // every ten minutes
        for (int s = 0; s < Sensors; ++s) {
            const int i = lines.FindOrAddGraphLine(lines.LinesByTime, captions[s]);
            lines.AddTimePoint(lines.LinesByTime[i], time, -5.0 + 0.05 * s + std::sin(m / 50.0 + s));
        }
    }
    lines.AttachGraphLines();
    lines.SetGraphMode(GraphMode::ByTime, QStringLiteral("Коса 1"));
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}),
                    FormatSettings::with(u',', u'.'), prompter);
    TFormGraphic form(session);
    form.show();
    app.processEvents();

    QStringList captions;
    for (int s = 0; s < Sensors; ++s)
        captions << QStringLiteral("Датчик %1").arg(s + 1);

    QElapsedTimer timer;
    timer.start();
    buildLines(session.graphLines(), captions);
    report("graph_build_lines_1M_points", timer.nsecsElapsed() / 1e9, "s", "<=", 2);

    form.CBAutoZoom->setChecked(false);
    form.ViewAll();
    std::vector<double> times;
    for (int i = 0; i < Repaints; ++i) {
        timer.restart();
        form.Chart1->replot(QCustomPlot::rpImmediateRefresh);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    report("graph_full_repaint_1M_points", times[times.size() / 2], "ms", "<=", 100);
    return 0;
}

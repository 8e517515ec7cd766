// A full memory download from the virtual controller at zero latency, with the store and the
// memory grid on: the host time per request/reply round trip and in total, and whether a record
// costs more once the store already holds many (first 50 records against the last 50).
// With --keep every record is also written as it arrives to a signed file in a downloads folder,
// as the program does; the figures then carry the suffix "_kept" to set against those without.

#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "device/VirtualBackend.h"
#include "operations/DeviceLink.h"
#include "operations/DeviceOperations.h"
#include "operations/DownloadKeeper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

constexpr int Records = 250;
// The largest record the program accepts: 166 readings (996 data bytes, 21 groups), stating the
// highest sensor count it accepts, 102, which the grid and the store keep.
constexpr int Readings = 166;
constexpr int StatedSensors = 102;
constexpr int Window = 50;

VirtualScenario memoryScenario() {
    VirtualScenario s = VirtualScenario::Demo();
    s.latencyMs = 0;
    s.records.clear();
    for (int i = 0; i < Records; ++i) {
        VirtualRecord r;
        r.tkNum = quint16(100 + i % 7);
        r.label = QStringLiteral("КОСА-%1").arg(i % 7);
        r.time = RawDateTime{2025, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0};
        for (int k = 0; k < Readings; ++k)
            r.readings.append(VirtualReading{k % 256, -10.0 + k * 0.05 + i * 0.01, false});
        r.sensorCount = StatedSensors;
        s.records.append(r);
    }
    return s;
}

bool runUntil(QEventLoop &loop, int timeoutMs) {
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    return loop.exec() == 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(AppPaths{}, FormatSettings::with(u',', u'.'), prompter);
    session.OpenStore(dir.filePath(QStringLiteral("ORVEX2.dat")));
    VirtualBackend backend;
    VirtualOrvex2 *controller = backend.addController(memoryScenario());
    DeviceLink link(session, backend);
    DeviceOperations ops(session, link);
    const bool keep = app.arguments().contains(QStringLiteral("--keep"));
    const QByteArray suffix = keep ? "_kept" : "";
    std::unique_ptr<DownloadKeeper> keeper;
    if (keep)
        keeper = std::make_unique<DownloadKeeper>(session, ops.download(), ops.polling(),
                                                  dir.filePath(QStringLiteral("downloads")));

    QEventLoop loop;
    QObject::connect(&session, &Session::prgStateChanged, &loop, [&](PrgState s) {
        if (s == PSConnected)
            loop.quit();
    });
    link.start();
    if (!runUntil(loop, 5000)) {
        std::fprintf(stderr, "the readout did not finish\n");
        return 1;
    }
    QObject::disconnect(&session, &Session::prgStateChanged, &loop, nullptr);

    // The moment each record reached the grid and the store.
    QList<qint64> recordDoneNs;
    QElapsedTimer timer;
    QObject::connect(&session.data(), &MeasurementData::memoryRecordAdded,
                     [&] { recordDoneNs.append(timer.nsecsElapsed()); });
    QObject::connect(&ops.download(), &MemoryDownload::finished, &loop, [&] { loop.quit(); });

    const int requestsBefore = controller->requestCount();
    timer.start();
    ops.download().ActionDownloadDataExecute();
    if (!runUntil(loop, 120000) || recordDoneNs.size() != Records) {
        std::fprintf(stderr, "the download did not deliver every record (%lld of %d)\n",
                     static_cast<long long>(recordDoneNs.size()), Records);
        return 1;
    }
    const qint64 totalNs = timer.nsecsElapsed();
    const int roundTrips = controller->requestCount() - requestsBefore;

    const double firstMs = double(recordDoneNs[Window - 1]) / 1e6 / Window;
    const double lastMs =
        double(recordDoneNs[Records - 1] - recordDoneNs[Records - Window - 1]) / 1e6 / Window;
    const char *sfx = suffix.constData();
    std::printf("BENCH download_roundtrip%s %.2f us target <= 50\n", sfx,
                double(totalNs) / 1000.0 / roundTrips);
    std::printf("BENCH download_total_250x166%s %.1f ms target <= %d\n", sfx, double(totalNs) / 1e6,
                roundTrips * 50 / 1000);
    // A record takes 22 round trips: 1.1 ms at the round-trip target.
    std::printf("BENCH download_record_first50%s %.3f ms target <= 1.1\n", sfx, firstMs);
    std::printf("BENCH download_record_last50%s %.3f ms target <= 1.1\n", sfx, lastMs);
    std::printf("BENCH download_last50_over_first50%s %.2f ratio target <= 1.5\n", sfx, lastMs / firstMs);
    std::printf("BENCH download_record_mean%s %.3f ms target <= 1.1 (kept within 10 %% of the plain run)\n",
                sfx, double(totalNs) / 1e6 / Records);
    return 0;
}

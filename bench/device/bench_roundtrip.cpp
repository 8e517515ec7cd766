// Host-side cost of one request/reply round trip: the sender builds and writes a frame, the
// virtual controller answers at zero latency, the reply comes back through the reader path and
// the intake accepts it and hands it to the branch of the state, which sends the next request.

#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "device/Registers.h"
#include "device/VirtualBackend.h"
#include "operations/DeviceLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    constexpr int RoundTrips = 20000;

    ScriptedPrompter prompter;
    Session session(AppPaths{}, FormatSettings::with(u',', u'.'), prompter);
    VirtualScenario scenario = VirtualScenario::Demo();
    scenario.latencyMs = 0;
    VirtualBackend backend;
    backend.addController(scenario);
    DeviceLink link(session, backend);

    QEventLoop loop;
    QObject::connect(&session, &Session::prgStateChanged, &loop, [&](PrgState s) {
        if (s == PSConnected)
            loop.quit();
    });
    link.start();
    QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
    if (loop.exec() != 0) {
        std::fprintf(stderr, "the readout did not finish\n");
        return 1;
    }

    // A download-like chain: each accepted reply sends the next metadata request.
    int replies = 0;
    const CommandData data{};
    const auto send = [&] {
        return link.module().RunCommand(CMD_READ, M95KOS_SYS_REG_ADR, 0, data, quint32(replies % 12 + 1));
    };
    link.intake().setStateHandler(PSLoadData, [&](const DeviceReply &) {
        if (++replies == RoundTrips || !send())
            loop.quit();
    });
    session.SetPrgState(PSLoadData);

    QElapsedTimer timer;
    timer.start();
    if (!send())
        return 1;
    loop.exec();
    const double micros = double(timer.nsecsElapsed()) / 1000.0 / RoundTrips;
    if (replies != RoundTrips) {
        std::fprintf(stderr, "only %d of %d replies arrived\n", replies, RoundTrips);
        return 1;
    }
    std::printf("BENCH device_roundtrip %.2f us target <= 50\n", micros);
    return 0;
}

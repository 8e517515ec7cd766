#include "FuzzSupport.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "data/RecordDecoder.h"
#include "device/VirtualBackend.h"
#include "operations/DeviceLink.h"
#include "operations/DeviceOperations.h"

#include <memory>

// Arbitrary input reports of 0 to 80 bytes through the reply intake, in every program state an
// operation leads to, and through the metadata and group decoders directly. The first byte picks
// the operation; the rest is a run of reports, each a length byte and its bytes. The controller
// stops answering once the operation starts, so every reply after that is the fuzzer's.
//
// Whatever the reports say, no record is kept with more readings than its stated size holds or
// with impossible sizes, and the error count stays within its limit.
namespace {

const FormatSettings Fs = FormatSettings::with(u',', u'.');
constexpr int MaxReport = 80;

enum class Op { Readout, Download, ClockSync, Measurement, Erase, Polling, MarkerRead, MarkerWrite, Count };

void settle(const std::function<bool()> &done) {
    for (int i = 0; i < 200 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

struct Program {
    ScriptedPrompter prompter;
    Session session{AppPaths{}, Fs, prompter};
    VirtualBackend backend;
    DeviceLink link{session, backend};
    DeviceOperations ops{session, link};
    VirtualOrvex2 *controller = nullptr;

    explicit Program(Op op) {
        session.OpenStore(QStringLiteral(":memory:"));
        VirtualScenario s = VirtualScenario::Demo();
        s.latencyMs = 0;
        // From the first request of the operation on, only the fuzzer answers.
        const int silentFrom = op == Op::Readout ? 1 : 8;
        s.faults.append(VirtualFault{VirtualFault::Kind::Drop, silentFrom, 1000000, -1});
        controller = backend.addController(s);
        link.module().TimerResendIfNoAnswer().setInterval(60000);
        link.start();
        if (op == Op::Readout) {
            settle([this] { return controller->requestCount() >= 1; });
            return;
        }
        settle([this] { return session.prgState() == PSConnected; });
        FUZZ_CHECK(session.prgState() == PSConnected);
        start(op);
    }

    void start(Op op) {
        switch (op) {
        case Op::Download: ops.download().ActionDownloadDataExecute(); break;
        case Op::ClockSync: ops.commands().ActionPcTimeSyncExecute(); break;
        case Op::Measurement: ops.commands().ActionStartMeasExecute(); break;
        case Op::Erase: ops.commands().ActionClearDeviceDataExecute(); break;
        case Op::Polling: ops.polling().ActionStartChainPollingExecute(); break;
        case Op::MarkerRead: ops.markers().ActionReadMarkersExecute(); break;
        case Op::MarkerWrite: ops.markers().ActionWriteMarkersExecute(); break;
        default: break;
        }
    }
};

// A kept record is one the decoders could have accepted, with no reading past its stated size.
void checkRecords(const QList<TOrvex2DataRec> &records) {
    for (const TOrvex2DataRec &r : records) {
        FUZZ_CHECK(r.DataSize <= MaxRecordDataSize);
        FUZZ_CHECK(r.SensorCount >= 1 && r.SensorCount <= MaxSensorCount);
        FUZZ_CHECK(r.SensorData.size() <= GroupPlan::forDataSize(r.DataSize).readings);
    }
}

// The decoders on the report's data area as a record's metadata and as each of its groups.
void checkDecoders(const QByteArray &report, const RecordLog &log) {
    const QByteArray area = report.mid(10);
    const quint8 dataCount = report.size() > 2 ? quint8(report[2]) : 0;
    TOrvex2DataRec record;
    if (!DecodeRecordMetadata(area, dataCount, 1, record, log))
        return;
    FUZZ_CHECK(record.DataSize <= MaxRecordDataSize);
    FUZZ_CHECK(record.SensorCount >= 1 && record.SensorCount <= MaxSensorCount);
    FUZZ_CHECK(record.SensorData.isEmpty());
    const GroupPlan plan = GroupPlan::forDataSize(record.DataSize);
    for (int g = 1; g <= plan.groups; ++g) {
        const qsizetype before = record.SensorData.size();
        const int k = plan.entriesInGroup(g);
        FUZZ_CHECK(k >= 1 && k <= 8);
        const int appended = DecodeSensorGroup(area, record, k, g, log);
        FUZZ_CHECK(appended >= 0 && appended <= k && appended * 6 <= area.size());
        FUZZ_CHECK(record.SensorData.size() == before + appended);
    }
    FUZZ_CHECK(record.SensorData.size() <= plan.readings);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Fuzz::app();
    if (size == 0)
        return 0;
    const Op op = Op(data[0] % int(Op::Count));
    Program program(op);
    const RecordLog log{program.session.log(), program.session.Memo2(), Fs};
    size_t at = 1;
    while (at < size) {
        const int wanted = data[at] % (MaxReport + 1);
        ++at;
        const int length = std::min<int>(wanted, int(size - at));
        const QByteArray report = Fuzz::input(data + at, size_t(length));
        at += size_t(length);
        program.link.intake().HandleReply(report);
        QCoreApplication::processEvents();
        checkDecoders(report, log);
        const int state = int(program.session.prgState());
        FUZZ_CHECK(state >= int(PSNotConnected) && state <= int(PSOpenFile));
        FUZZ_CHECK(program.link.intake().SequentialOrvex2ErrorCount() <= ReplyIntake::ErrorLimit);
        checkRecords(program.session.data().MemoryRecords());
        checkRecords(program.session.data().CurrentRecords());
    }
    return 0;
}

#include "operations/MarkerText.h"
#include "operations/OpsFixture.h"

#include <QMap>
#include <functional>

// Every device operation against every way the controller can misbehave. Each cell runs the
// operation once with the fault, checks that it either completed with everything intact or ended
// with a message and the records received so far, then checks that the operator can go on: connect
// again if the controller was lost and run the same operation again without faults.
namespace {

using K = VirtualFault::Kind;

enum class Op { Readout, Download, ClockSync, Measurement, Erase, Polling, MarkerRead, MarkerWrite };

const QList<Op> AllOps = {Op::Readout, Op::Download, Op::ClockSync,  Op::Measurement,
                          Op::Erase,   Op::Polling,  Op::MarkerRead, Op::MarkerWrite};

QString opName(Op op) {
    static const char *names[] = {"readout", "download", "clock sync",  "measurement",
                                  "erase",   "polling",  "marker read", "marker write"};
    return QString::fromLatin1(names[int(op)]);
}

// What the cell does beside the scripted fault.
enum class Extra {
    None,
    ResendUnwritable, // the resends after the lost reply cannot be written
    Cancel,           // the operator cancels while the reply is awaited
};

struct FaultCase {
    QString name;
    K kind;
    int code = 0;
    int count = 1;
    int replugAfterMs = -1;
    int delayResends = 0; // Late: the answer comes after this many tenths of the resend interval
    Extra extra = Extra::None;
};

QList<FaultCase> allFaults() {
    QList<FaultCase> faults;
    for (int code = 1; code <= 9; ++code)
        faults.append({QStringLiteral("err%1x1").arg(code), K::Error, code, 1});
    for (int code = 1; code <= 9; ++code)
        faults.append({QStringLiteral("err%1x10").arg(code), K::Error, code, 10});
    faults.append({QStringLiteral("drop"), K::Drop});
    faults.append({QStringLiteral("malformed"), K::Malformed});
    faults.append({QStringLiteral("wrongRec"), K::WrongRecord});
    faults.append({QStringLiteral("wrongGrp"), K::WrongOffset});
    faults.append({QStringLiteral("writeNak"), K::WriteNak});
    faults.append({QStringLiteral("unplug"), K::Unplug});
    faults.append({QStringLiteral("replug"), K::Unplug, 0, 1, 100});
    // Later than the resend: 600 ms and 1600 ms against the 500 ms interval.
    faults.append({QStringLiteral("late600"), K::Late, 0, 1, -1, 12});
    faults.append({QStringLiteral("late1600"), K::Late, 0, 1, -1, 32});
    // Error 8 as often as the error limit: "not ready" while polling, an error elsewhere.
    faults.append({QStringLiteral("err8notReady"), K::Error, 8, 10});
    // A write answered with an error, more often than the error limit, never carried out.
    faults.append({QStringLiteral("refused"), K::Refuse, 4, 10});
    faults.append({QStringLiteral("resendFails"), K::Drop, 0, 1, -1, 0, Extra::ResendUnwritable});
    // The request and its 20 resends go unanswered.
    faults.append({QStringLiteral("silence"), K::Drop, 0, 21});
    faults.append({QStringLiteral("cancel"), K::Drop, 0, 3, -1, 0, Extra::Cancel});
    return faults;
}

// Chain records of 12 readings: metadata and two groups, three requests each.
constexpr int RecordsInMemory = 4;
// The first request after the connection readout.
constexpr int FirstOpRequest = 8;
constexpr int TickMs = 5;

// The request the fault hits, and the register it is bound to (-1: any): a request in the middle
// of the operation, so that something has already arrived when it strikes.
struct Target {
    int at;
    int reg;
};

std::optional<Target> targetOf(Op op, K kind, int code = 0) {
    const bool recordFault = kind == K::WrongRecord;
    const bool groupFault = kind == K::WrongOffset;
    // Refusals hit writes only; the operations without writes have nothing to refuse.
    const bool nakFault = kind == K::WriteNak || kind == K::Refuse;
    if (op == Op::Polling && kind == K::Error && code == 8) // the metadata of the second reading
        return Target{FirstOpRequest + 3, CURRDATA_SYS_REG_ADR};
    switch (op) {
    case Op::Readout: // the serial number read; no records, groups or writes
        if (recordFault || groupFault || nakFault)
            return std::nullopt;
        return Target{2, -1};
    case Op::Download: // group 1 of record 2
        if (nakFault)
            return std::nullopt;
        return Target{FirstOpRequest + 4, (recordFault || groupFault) ? M95KOS_DAT_REG_ADR : -1};
    case Op::ClockSync: // the clock write
        if (recordFault || groupFault)
            return std::nullopt;
        return Target{FirstOpRequest, nakFault ? DEVICE_TIME_DATE_REG : -1};
    case Op::Measurement:
        if (recordFault || groupFault)
            return std::nullopt;
        return Target{FirstOpRequest, nakFault ? START_MEAS : -1};
    case Op::Erase:
        if (recordFault || groupFault)
            return std::nullopt;
        return Target{FirstOpRequest, nakFault ? ERASE_M95 : -1};
    case Op::Polling: // group 1 of the second reading
        if (nakFault)
            return std::nullopt;
        return Target{FirstOpRequest + 4, (recordFault || groupFault) ? CURRDATA_DAT_REG_ADR : -1};
    case Op::MarkerRead: // packet 2 (no record numbers in marker replies)
        if (recordFault || nakFault)
            return std::nullopt;
        return Target{FirstOpRequest + 1, groupFault ? MARKERS_LIST : -1};
    case Op::MarkerWrite:
        if (recordFault)
            return std::nullopt;
        return Target{FirstOpRequest + 1, (groupFault || nakFault) ? MARKERS_LIST : -1};
    }
    return std::nullopt;
}

VirtualScenario cleanScenario() {
    VirtualScenario s = OpsFixture::quick();
    s.records.clear();
    for (int i = 1; i <= RecordsInMemory; ++i)
        s.records.append(OpsFixture::chainRecord(QStringLiteral("КОСА-%1").arg(i), 100 + i, 12));
    s.measurementMs = 0;
    s.chainReadingMs = 0;
    return s;
}

const QDateTime SyncedClock(QDate(2031, 3, 5), QTime(7, 8, 9));

QStringList writtenMarkers() {
    QStringList texts;
    for (int i = 0; i < 20; ++i)
        texts.append(QStringLiteral("М-%1").arg(i).leftJustified(10, u' '));
    return texts;
}

// The results of one clean run of each operation, to compare the faulty runs with.
struct Reference {
    QList<TOrvex2DataRec> memory;
    TOrvex2DataRec chainReading;
    QStringList markers;
};

// The texts of a measurement or an erase that has been carried out.
const QStringList DoneTexts = {QStringLiteral("Замер выполнен"), QStringLiteral("Данные удалены")};

const QString EraseQuestion =
    QStringLiteral("Вы действительно хотите удалить все сохранённые данные из памяти прибора?");

// The boxes shown, without the questions before an erase and before unsaved records are cleared.
QStringList messages(const OpsFixture &f) {
    QStringList texts = f.shownTexts();
    texts.removeAll(EraseQuestion);
    texts.removeAll(QStringLiteral("Данные не сохранены. Сохранить?"));
    return texts;
}

QString describe(OpsFixture &f) {
    return QStringLiteral("state %1, boxes [%2], memory %3, readings %4")
        .arg(PrgStateName(f.session.prgState()), messages(f).join(QStringLiteral(" | ")))
        .arg(f.memory().size())
        .arg(f.session.data().CurrentRecords().size());
}

// Where the lists stood when a run started: a run appends to them.
struct Marks {
    qsizetype memory = 0, current = 0;
    int controllerRecords = 0;
};

} // namespace

class TestFaultMatrix : public QObject {
    Q_OBJECT

    Reference m_ref;
    QMap<QString, QString> m_cells; // "op/fault" → completed, message, FAILED or n/a
    QString m_outcome;              // of the cell running

    void start(OpsFixture &f, Op op) {
        switch (op) {
        case Op::Readout:
            f.link.connection().ActionConnectExecute();
            break;
        case Op::Download:
            f.ops.download().ActionDownloadDataExecute();
            break;
        case Op::ClockSync:
            f.ops.commands().ActionPcTimeSyncExecute();
            break;
        case Op::Measurement:
            f.ops.commands().ActionStartMeasExecute();
            break;
        case Op::Erase:
            f.prompter.enqueue(Prompter::Button::Yes);
            f.ops.commands().ActionClearDeviceDataExecute();
            break;
        case Op::Polling:
            f.ops.polling().ActionStartChainPollingExecute();
            break;
        case Op::MarkerRead:
            for (QString &t : f.ops.markers().texts())
                t.clear();
            f.ops.markers().ActionReadMarkersExecute();
            break;
        case Op::MarkerWrite:
            f.ops.markers().texts() = writtenMarkers();
            f.ops.markers().ActionWriteMarkersExecute();
            break;
        }
    }

    // Runs the operation to its end; polling is stopped after a few readings.
    bool runToEnd(OpsFixture &f, Op op, const Marks &from) {
        if (op == Op::Readout)
            return QTest::qWaitFor([&] { return f.controller->requestCount() > 0; }, 5000) &&
                   QTest::qWaitFor([&] { return f.session.prgState() != PSInit; }, 10000) && f.waitIdle();
        if (op == Op::Polling) {
            // Stopped after three readings, or ended by itself.
            (void)QTest::qWaitFor(
                [&] {
                    return f.session.data().CurrentRecords().size() >= from.current + 3 ||
                           !f.ops.polling().running();
                },
                5000);
            if (f.ops.polling().running())
                f.ops.polling().ActionStopChainPollingExecute();
        }
        return f.waitIdle(10000);
    }

    // Whether the operation did all it should; what it delivered must be intact either way.
    bool completed(OpsFixture &f, Op op, const Marks &from) {
        const int recordsBefore = from.controllerRecords;
        switch (op) {
        case Op::Readout:
            return f.session.prgState() == PSConnected &&
                   f.link.module().Orvex2HidDevice().DevMeasCount == quint32(f.controller->recordCount());
        case Op::Download:
            return f.memory().mid(from.memory) == m_ref.memory;
        case Op::ClockSync:
            return f.controller->clock().date() == SyncedClock.date();
        case Op::Measurement:
            // A lost acknowledgement makes the program send the command again, and the controller
            // measures twice: more than one new record is no loss.
            return f.controller->recordCount() > recordsBefore &&
                   f.link.module().Orvex2HidDevice().DevMeasCount == quint32(f.controller->recordCount());
        case Op::Erase:
            return f.controller->recordCount() == 0 && f.link.module().Orvex2HidDevice().DevMeasCount == 0;
        case Op::Polling:
            return f.session.data().CurrentRecords().size() - from.current >= 3;
        case Op::MarkerRead:
            return f.ops.markers().texts() == m_ref.markers;
        case Op::MarkerWrite:
            for (int p = 0; p < 4; ++p)
                if (f.controller->markerPacket(p) != Markers::BuildPacket(writtenMarkers(), p))
                    return false;
            return true;
        }
        return false;
    }

    // The sensor positions of a chain reading, in order: the temperatures change from reading to
    // reading, a reading put together from the wrong groups shows in its positions.
    static QList<int> positions(const TOrvex2DataRec &r) {
        QList<int> p;
        for (const TSensorReading &s : r.SensorData)
            p.append(s.SensorDistance);
        return p;
    }

    // Records received are never damaged: the memory is the head of the clean download, every
    // chain reading has all the chain's sensors in order.
    bool deliveredIntact(OpsFixture &f, const Marks &from) {
        const QList<TOrvex2DataRec> memory = f.memory().mid(from.memory);
        if (memory != m_ref.memory.mid(0, memory.size()))
            return false;
        for (const TOrvex2DataRec &r : f.session.data().CurrentRecords().mid(from.current))
            if (positions(r) != positions(m_ref.chainReading))
                return false;
        return true;
    }

    static Marks marks(OpsFixture &f) {
        return {f.memory().size(), f.session.data().CurrentRecords().size(), f.controller->recordCount()};
    }

    // Back to a state from which the operator goes on: a lost controller plugged in again (by hand
    // when it stays away) and "Подключить".
    bool reconnect(OpsFixture &f) {
        if (f.session.prgState() == PSConnected)
            return true;
        // Asked before the connection clears what the run received, the operator lets it go.
        if (f.session.unsavedRecords().any())
            f.prompter.enqueue(Prompter::No);
        if (!f.backend.deviceOf(f.controller)) {
            // A replug comes by itself; give it its time before plugging in by hand.
            if (!QTest::qWaitFor([&] { return f.backend.deviceOf(f.controller) != nullptr; }, 500))
                f.backend.plugIn(f.controller);
        }
        if (QTest::qWaitFor([&] { return f.session.prgState() == PSConnected; }, 1000))
            return true;
        if (f.session.prgState() == PSNotConnected)
            f.link.connection().ActionConnectExecute();
        return QTest::qWaitFor([&] { return f.session.prgState() == PSConnected; }, 5000);
    }

private slots:
    void initTestCase() {
        OpsFixture f;
        QVERIFY(f.connect(cleanScenario()));
        f.ops.download().ActionDownloadDataExecute();
        QVERIFY(f.waitIdle());
        m_ref.memory = f.memory();
        QCOMPARE(m_ref.memory.size(), RecordsInMemory);
        f.ops.polling().ActionStartChainPollingExecute();
        QTRY_VERIFY(!f.session.data().CurrentRecords().isEmpty());
        f.ops.polling().ActionStopChainPollingExecute();
        QVERIFY(f.waitIdle());
        m_ref.chainReading = f.session.data().CurrentRecords().first();
        QCOMPARE(m_ref.chainReading.SensorData.size(), 12);
        f.ops.markers().ActionReadMarkersExecute();
        QVERIFY(f.waitIdle());
        m_ref.markers = f.ops.markers().texts();
        QVERIFY(m_ref.markers.first().startsWith(QStringLiteral("ОПОРА 1")));
    }

    void cell_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("fault");
        const QList<FaultCase> faults = allFaults();
        for (Op op : AllOps) {
            for (int i = 0; i < faults.size(); ++i) {
                const QString key = opName(op) + u'/' + faults[i].name;
                if (!targetOf(op, faults[i].kind, faults[i].code)) {
                    m_cells[key] = QStringLiteral("n/a");
                    continue;
                }
                QTest::newRow(qPrintable(key)) << int(op) << i;
            }
        }
    }

    void cell() {
        QFETCH(int, op);
        QFETCH(int, fault);
        const Op o = Op(op);
        const FaultCase fc = allFaults()[fault];
        const Target t = *targetOf(o, fc.kind, fc.code);
        VirtualScenario s = cleanScenario();
        VirtualFault vf{fc.kind, t.at, fc.count, t.reg};
        vf.code = fc.code;
        vf.replugAfterMs = fc.replugAfterMs;
        vf.delayMs = fc.delayResends * LinkFixture::FastResendMs / 10;
        s.faults.append(vf);
        if (fc.extra == Extra::ResendUnwritable)
            s.faults.append(VirtualFault{K::RefuseWrite, t.at + 1, ReplyIntake::ResendFailLimit, -1});

        OpsFixture f;
        f.link.readout().setNow([] { return SyncedClock; });
        f.ops.commands().setNow([] { return SyncedClock; });
        f.ops.commands().setWaits(TickMs, 4 * TickMs, 4 * TickMs);
        if (o == Op::Readout) {
            f.controller = f.backend.addController(s);
            f.link.start();
        } else {
            QVERIFY(f.connect(s));
        }
        if (o != Op::Readout)
            start(f, o);
        const Marks first = marks(f);
        if (fc.extra == Extra::Cancel) {
            // Esc while the lost reply is awaited.
            (void)QTest::qWaitFor([&] { return f.controller->requestCount() >= t.at; }, 5000);
            f.ops.ActionCancelCommandExecute();
        }
        QVERIFY2(runToEnd(f, o, first), qPrintable(describe(f)));

        // Completed with everything intact, or ended with a message keeping what had arrived: the
        // fault strikes after the first record or reading is complete.
        QVERIFY2(deliveredIntact(f, first), qPrintable(describe(f)));
        const bool done = completed(f, o, first);
        const bool cancelled = !done && fc.extra == Extra::Cancel;
        m_outcome = done        ? QStringLiteral("completed")
                    : cancelled ? QStringLiteral("cancelled")
                                : QStringLiteral("message");
        // What did not happen is never reported as done.
        if (!done)
            QVERIFY2(!DoneTexts.contains(f.progress().JvLabelProgressStatus()), qPrintable(describe(f)));
        if (cancelled) {
            // The operator's own act: no box, the state says the operation has ended.
            QVERIFY2(messages(f).isEmpty(), qPrintable(describe(f)));
        } else if (!done) {
            QVERIFY2(!messages(f).isEmpty(), qPrintable(u"ended without a message: "_qs + describe(f)));
            if (o == Op::Download)
                QVERIFY2(f.memory().size() > first.memory, qPrintable(describe(f)));
            if (o == Op::Polling)
                QVERIFY2(f.session.data().CurrentRecords().size() > first.current, qPrintable(describe(f)));
        }
        QVERIFY(!f.ops.download().running() && !f.ops.polling().running());
        QVERIFY(!f.session.CancelRequested);
        QVERIFY(!f.progress().bar().visible);
        QVERIFY(!f.session.isActionEnabled(ActionId::ActionCancelCommand));
        QVERIFY(f.ops.markers().gridEnabled());

        // The operator goes on without a restart: the same operation again, no faults left.
        QVERIFY2(reconnect(f), qPrintable(u"cannot connect again: "_qs + describe(f)));
        f.prompter.clear();
        if (o != Op::Readout) {
            // The same question before the new run clears the panel the last one filled.
            const auto panel = o == Op::Polling ? UnsavedRecords::CurrentPanel : UnsavedRecords::MemoryPanel;
            if ((o == Op::Download || o == Op::Polling) && f.session.unsavedRecords().any(panel))
                f.prompter.enqueue(Prompter::No);
            start(f, o);
        } else {
            f.link.connection().ActionDisconnectExecute();
            QTRY_COMPARE(f.session.prgState(), PSNotConnected);
            f.link.connection().ActionConnectExecute();
            QTRY_COMPARE(f.session.prgState(), PSConnected);
        }
        const Marks second = marks(f);
        QVERIFY2(runToEnd(f, o, second), qPrintable(describe(f)));
        QVERIFY2(messages(f).isEmpty(), qPrintable(describe(f)));
        QVERIFY2(completed(f, o, second), qPrintable(describe(f)));
        QVERIFY2(deliveredIntact(f, second), qPrintable(describe(f)));
        QCOMPARE(f.session.prgState(), PSConnected);
    }

    void cleanup() {
        const QString key = QString::fromLatin1(QTest::currentDataTag());
        if (!key.isEmpty())
            m_cells[key] = QTest::currentTestFailed() ? QStringLiteral("FAILED") : m_outcome;
        m_outcome.clear();
    }

    void cleanupTestCase() {
        const QList<FaultCase> faults = allFaults();
        qInfo().noquote() << "Fault matrix (operation × fault): completed = done with everything intact, "
                             "message = ended with the program's message, cancelled = ended by the operator, "
                             "records kept, operator went on; n/a = the fault cannot strike the operation";
        for (Op op : AllOps) {
            QStringList row;
            for (const FaultCase &fc : faults)
                row.append(fc.name + u'=' + m_cells.value(opName(op) + u'/' + fc.name, QStringLiteral("?")));
            qInfo().noquote() << "  " << opName(op).leftJustified(12) << row.join(u' ');
        }
    }
};

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "test_fault_matrix.moc"

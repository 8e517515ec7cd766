#include "OpsFixture.h"
#include "operations/MarkerText.h"

#include <QElapsedTimer>

// How operations end when the controller is late, silent, refuses a write or cannot be written
// to, and when the operator cancels: each ends with its message, keeps what it received and
// leaves the program where the operator can go on.
namespace {

using K = VirtualFault::Kind;

enum class Op { Readout, ClockSync, Measurement, Erase, MarkerRead, MarkerWrite, Download, Polling };

void start(OpsFixture &f, Op op) {
    switch (op) {
    case Op::Readout:
        f.link.connection().ActionDisconnectExecute();
        f.link.connection().ActionConnectExecute();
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
    case Op::MarkerRead:
        f.ops.markers().ActionReadMarkersExecute();
        break;
    case Op::MarkerWrite:
        f.ops.markers().ActionWriteMarkersExecute();
        break;
    case Op::Download:
        f.ops.download().ActionDownloadDataExecute();
        break;
    case Op::Polling:
        f.ops.polling().ActionStartChainPollingExecute();
        break;
    }
}

// The state an ended operation leaves: a readout cut short is read again with "Подключить".
PrgState afterEnd(Op op) {
    return op == Op::Readout ? PSNotConnected : PSConnected;
}

// Markers as the controller holds them, one text per slot.
QStringList controllerMarkers(VirtualOrvex2 *c) {
    QStringList texts(Markers::SlotCount);
    for (int p = 0; p < Markers::PacketCount; ++p)
        Markers::ReadPacket(texts, p, c->markerPacket(p));
    return texts;
}

} // namespace

class TestOperationEndings : public QObject {
    Q_OBJECT

private slots:
    // A reply later than the resend: the resent request is answered, then the late copy comes
    // while the next request waits. It must not be taken as the answer to that one.
    void lateCopyIsPassedOver_data() {
        QTest::addColumn<int>("op");
        QTest::newRow("marker read: packet 0 again as packet 1") << int(Op::MarkerRead);
        QTest::newRow("clock sync: the write's acknowledgement as the clock") << int(Op::ClockSync);
    }
    void lateCopyIsPassedOver() {
        QFETCH(int, op);
        const QDateTime pc(QDate(2031, 3, 5), QTime(7, 8, 9));
        VirtualScenario s = OpsFixture::quick();
        s.latencyMs = 150;
        VirtualFault late{K::Late, 8, 1, -1};
        late.delayMs = 300; // after the resend at 200 ms, before the resend's own answer
        s.faults.append(late);
        OpsFixture f(200);
        f.link.readout().setNow([pc] { return pc; });
        f.ops.commands().setNow([pc] { return pc; });
        QVERIFY(f.connect(s));
        f.controller->setNow([pc] { return pc; });
        start(f, Op(op));
        QVERIFY(f.waitIdle());
        QTest::qWait(400); // every late copy has come by now

        QVERIFY(f.prompter.shown().isEmpty());
        if (Op(op) == Op::MarkerRead) {
            QCOMPARE(f.ops.markers().texts(), controllerMarkers(f.controller));
        } else {
            QCOMPARE(f.link.identity().texts().LabelDevDateTime,
                     QStringLiteral("Дата, время: 05.03.2031 07:08:09"));
            QVERIFY(!f.link.identity().texts().dateTimeRed);
        }
        QCOMPARE(f.session.prgState(), PSConnected);
        QVERIFY(f.memoHas(QStringLiteral("Ответ не на отправленную команду пропущен: ") +
                          (Op(op) == Op::ClockSync
                               ? QStringLiteral("функция 16, регистр 0115, смещение 0, запись 0")
                               : QStringLiteral("функция 03, регистр 0016, смещение 0, запись 0"))));
    }

    // While a chain reading is not finished the controller may answer error 8 instead of the
    // not-ready code: polling asks again and goes on; no error counts and no box.
    void error8WhilePollingIsNotReady() {
        VirtualScenario s = OpsFixture::quick();
        s.notReadyAsError8 = true;
        s.chainReadingMs = 60;
        OpsFixture f;
        QVERIFY(f.connect(s));
        f.ops.polling().ActionStartChainPollingExecute();
        QTRY_VERIFY_WITH_TIMEOUT(f.session.data().CurrentRecords().size() >= 2, 5000);
        QCOMPARE(f.session.prgState(), PSPollChain);
        QVERIFY(f.prompter.shown().isEmpty());
        QCOMPARE(f.link.intake().SequentialOrvex2ErrorCount(), 0);
        f.ops.polling().ActionStopChainPollingExecute();
        QVERIFY(f.waitIdle());
        for (const TOrvex2DataRec &r : f.session.data().CurrentRecords())
            QCOMPARE(r.SensorData.size(), 12);
    }

    // A controller that stays plugged in and says nothing: after 20 resends the operation ends
    // with "Ответ не получен." and keeps what it received.
    void silenceEndsTheOperation_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("silentFrom"); // the first request left unanswered
        QTest::addColumn<int>("reg");
        QTest::newRow("readout, at the serial number") << int(Op::Readout) << 9 << -1;
        QTest::newRow("clock sync, at the read-back") << int(Op::ClockSync) << 9 << -1;
        QTest::newRow("marker read, at packet 2") << int(Op::MarkerRead) << 9 << -1;
        QTest::newRow("marker write, at packet 2") << int(Op::MarkerWrite) << 9 << -1;
        QTest::newRow("measurement, at the record count") << int(Op::Measurement) << 9 << int(REC_COUNT_REG);
        QTest::newRow("erase, at the record count") << int(Op::Erase) << 9 << int(REC_COUNT_REG);
        QTest::newRow("download, at record 2") << int(Op::Download) << 11 << -1;
    }
    void silenceEndsTheOperation() {
        QFETCH(int, op);
        QFETCH(int, silentFrom);
        QFETCH(int, reg);
        VirtualScenario s = OpsFixture::quick();
        s.measurementMs = 0;
        s.faults.append(VirtualFault{K::Drop, silentFrom, 1000000, reg});
        OpsFixture f;
        f.ops.commands().setWaits(5, 20, 20);
        QVERIFY(f.connect(s));
        start(f, Op(op));
        QTRY_VERIFY_WITH_TIMEOUT(f.shownTexts().contains(QStringLiteral("Ответ не получен.")), 5000);
        QCOMPARE(f.session.prgState(), afterEnd(Op(op)));
        // The request and 20 resends went out, then nothing more.
        const int requests = f.controller->requestCount();
        QCOMPARE(f.memoCount(QStringLiteral("Ответ не был получен. Повторная посылка последней команды...")),
                 20);
        QTest::qWait(5 * LinkFixture::FastResendMs);
        QCOMPARE(f.controller->requestCount(), requests);
        QVERIFY(!f.progress().bar().visible);
        QVERIFY(!f.session.isActionEnabled(ActionId::ActionCancelCommand));
        if (Op(op) == Op::Readout)
            QVERIFY(f.session.isActionEnabled(ActionId::ActionConnect));
        else
            QVERIFY(f.session.isActionEnabled(ActionId::ActionDownloadData));
        if (Op(op) == Op::Download)
            QCOMPARE(f.memory().size(), 1);
        if (Op(op) == Op::MarkerRead || Op(op) == Op::MarkerWrite)
            QVERIFY(f.ops.markers().gridEnabled());
        if (Op(op) == Op::Measurement || Op(op) == Op::Erase) {
            // The controller changed its memory and the new count was not read: not left stale.
            QVERIFY(f.progress().JvLabelProgressStatus().isEmpty());
            QCOMPARE(f.link.identity().texts().LabelDevMeasCount, QStringLiteral("Записей в памяти: ?"));
            f.prompter.clear();
            f.ops.download().ActionDownloadDataExecute();
            QCOMPARE(f.prompter.lastText(), UnknownRecordCountText);
            QCOMPARE(f.session.prgState(), PSConnected);
        }
    }

    // A resend that cannot be written ends the operation with its message; the controller stays.
    void unwritableResendEndsTheOperation_data() {
        QTest::addColumn<int>("op");
        QTest::newRow("marker read") << int(Op::MarkerRead);
        QTest::newRow("clock sync") << int(Op::ClockSync);
        QTest::newRow("polling") << int(Op::Polling);
    }
    void unwritableResendEndsTheOperation() {
        QFETCH(int, op);
        VirtualScenario s = OpsFixture::quick();
        s.chainReadingMs = 0;
        s.faults.append(VirtualFault{K::Drop, 9, 1, -1});
        s.faults.append(VirtualFault{K::RefuseWrite, 10, 5, -1});
        OpsFixture f;
        QVERIFY(f.connect(s));
        start(f, Op(op));
        QVERIFY(f.waitIdle(5000));
        QCOMPARE(f.prompter.lastText(),
                 QStringLiteral("Ответ не получен. Ошибка при повторной посылке команды!"));
        QCOMPARE(f.session.prgState(), PSConnected);
        QVERIFY(f.device().attached());
        QVERIFY(f.ops.markers().gridEnabled());
        QVERIFY(!f.ops.polling().running());
        QVERIFY(f.session.isActionEnabled(ActionId::ActionStartChainPolling));
    }

    // The operator's cancel (Esc) while the controller does not answer: every operation ends,
    // keeps what it received, and nothing more is sent.
    void cancelEndsTheOperation_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("silentFrom");
        QTest::newRow("readout") << int(Op::Readout) << 10;
        QTest::newRow("clock sync") << int(Op::ClockSync) << 9;
        QTest::newRow("measurement wait") << int(Op::Measurement) << 8 + 1; // cancelled in the wait
        QTest::newRow("marker read") << int(Op::MarkerRead) << 9;
        QTest::newRow("marker write") << int(Op::MarkerWrite) << 9;
        QTest::newRow("download") << int(Op::Download) << 11;
        QTest::newRow("polling") << int(Op::Polling) << 11;
    }
    void cancelEndsTheOperation() {
        QFETCH(int, op);
        QFETCH(int, silentFrom);
        VirtualScenario s = OpsFixture::quick();
        s.chainReadingMs = 0;
        s.faults.append(VirtualFault{K::Drop, silentFrom, 1000000, -1});
        OpsFixture f;
        f.ops.commands().setWaits(5, 60000, 60000); // a wait that would outlast the test
        QVERIFY(f.connect(s));
        start(f, Op(op));
        if (Op(op) == Op::Measurement)
            QTRY_VERIFY(f.progress().bar().visible);
        else
            QTRY_VERIFY(f.controller->requestCount() >= silentFrom);
        QVERIFY(f.session.isActionEnabled(ActionId::ActionCancelCommand));
        f.ops.ActionCancelCommandExecute();
        QTRY_COMPARE(f.session.prgState(), afterEnd(Op(op)));
        const int requests = f.controller->requestCount();
        QTest::qWait(5 * LinkFixture::FastResendMs);
        QCOMPARE(f.controller->requestCount(), requests);
        QVERIFY(f.prompter.shown().isEmpty());
        QVERIFY(!f.progress().bar().visible);
        QVERIFY(!f.session.isActionEnabled(ActionId::ActionCancelCommand));
        if (Op(op) == Op::Download)
            QCOMPARE(f.memory().size(), 1);
        if (Op(op) == Op::Polling)
            QCOMPARE(f.session.data().CurrentRecords().size(), 1);
        QVERIFY(f.ops.markers().gridEnabled());
    }

    // A write the controller answers "not done" ends the operation with that text; nothing is
    // reported as done and the controller is unchanged.
    void refusedWriteIsNeverDone_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("reg");
        QTest::newRow("erase") << int(Op::Erase) << int(ERASE_M95);
        QTest::newRow("measurement") << int(Op::Measurement) << int(START_MEAS);
        QTest::newRow("clock sync") << int(Op::ClockSync) << int(DEVICE_TIME_DATE_REG);
        QTest::newRow("marker write, packet 3") << int(Op::MarkerWrite) << int(MARKERS_LIST);
    }
    void refusedWriteIsNeverDone() {
        QFETCH(int, op);
        QFETCH(int, reg);
        VirtualScenario s = OpsFixture::quick();
        s.measurementMs = 0;
        s.clockOffsetSeconds = -3600;
        s.faults.append(VirtualFault{K::WriteNak, Op(op) == Op::MarkerWrite ? 11 : 8, 1, reg});
        OpsFixture f;
        f.ops.commands().setWaits(5, 20, 20);
        QVERIFY(f.connect(s));
        const QStringList markersBefore = controllerMarkers(f.controller);
        f.ops.markers().texts() = QStringList(Markers::SlotCount, QStringLiteral("НОВЫЙ"));
        start(f, Op(op));
        QVERIFY(f.waitIdle());
        QTest::qWait(50);

        const QString text = QStringLiteral("Команда записи в прибор по адресу %1 не выполнена!")
                                 .arg(QString::number(reg, 16).toUpper().rightJustified(2, u'0'));
        QCOMPARE(f.prompter.lastText(), text);
        QCOMPARE(f.session.prgState(), PSConnected);
        QVERIFY(f.progress().JvLabelProgressStatus().isEmpty());
        QCOMPARE(f.controller->recordCount(), 12);
        QCOMPARE(f.link.identity().texts().LabelDevMeasCount, QStringLiteral("Записей в памяти: 12"));
        QVERIFY(qAbs(f.controller->clock().secsTo(QDateTime::currentDateTime()) - 3600) < 60);
        // Packets 0 to 2 went out before the refusal; packet 3 kept its texts.
        QCOMPARE(controllerMarkers(f.controller).mid(15), markersBefore.mid(15));
        QVERIFY(f.ops.markers().gridEnabled());
    }

    // A data group that cannot be asked for ends the download with its message instead of
    // leaving the record out.
    void unwritableGroupEndsTheDownload() {
        VirtualScenario s = OpsFixture::quick();
        s.faults.append(VirtualFault{K::RefuseWrite, 12, 1, -1}); // group 1 of record 2
        OpsFixture f;
        QVERIFY(f.connect(s));
        f.ops.download().ActionDownloadDataExecute();
        QVERIFY(f.waitIdle());
        const QString text = QStringLiteral("Ошибка при посылке команды чтения данных записи № 2 группа № 1");
        QCOMPARE(f.prompter.lastText(), text);
        QCOMPARE(f.memory().size(), 1);
        QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Приём данных прерван"));
        QCOMPARE(f.progress().LabelExecution(), QStringLiteral("Принято записей 1"));
        QCOMPARE(f.session.prgState(), PSConnected);
    }

    // Looking at a chain during the wait after a measurement does not skip the record count.
    void chainSelectedDuringTheWait() {
        VirtualScenario s = OpsFixture::quick();
        s.measurementMs = 0;
        OpsFixture f;
        f.ops.commands().setWaits(10, 150, 150);
        QVERIFY(f.connect(s));
        f.ops.download().ActionDownloadDataExecute();
        QVERIFY(f.waitIdle());
        f.ops.commands().ActionStartMeasExecute();
        QTRY_VERIFY(f.progress().bar().visible);
        f.session.chains().StringGridChainsSelectCell(2);
        QCOMPARE(f.session.prgState(), PSStartMeasure);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.lastRequest().reg, REC_COUNT_REG);
        QCOMPARE(f.device().DevMeasCount, 13u);
        QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Замер выполнен"));
    }

    // The waits are minimums: ticks that come early do not bring the record count forward.
    void earlyTicksDoNotShortenTheWait_data() {
        QTest::addColumn<int>("op");
        QTest::newRow("measurement") << int(Op::Measurement);
        QTest::newRow("erase") << int(Op::Erase);
    }
    void earlyTicksDoNotShortenTheWait() {
        QFETCH(int, op);
        constexpr int WaitMs = 300;
        VirtualScenario s = OpsFixture::quick();
        s.measurementMs = 0;
        OpsFixture f;
        f.ops.commands().setWaits(30, WaitMs, WaitMs);
        QVERIFY(f.connect(s));
        QElapsedTimer sinceCommand;
        sinceCommand.start();
        start(f, Op(op));
        QTRY_VERIFY(f.progress().bar().visible);
        const int requests = f.controller->requestCount();
        for (int tick = 0; tick < 20; ++tick)
            f.ops.commands().TimerLongCmdDelayTimer();
        QCOMPARE(f.controller->requestCount(), requests);
        QTRY_COMPARE(f.lastRequest().reg, REC_COUNT_REG);
        QVERIFY2(sinceCommand.elapsed() >= WaitMs, qPrintable(QString::number(sinceCommand.elapsed())));
        QVERIFY(f.waitIdle());
    }
};

QTEST_MAIN(TestOperationEndings)
#include "test_operation_endings.moc"

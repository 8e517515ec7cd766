/*
 * Tests chain polling two ways: notReadyThenData lets the controller answer only the readout and
 * hands each later reply straight to the link's intake, checking the request the poller sends
 * next; the other tests run whole polling sessions against the virtual controller with slower
 * timing, an unplug or a refused write. Each test connects its own OpsFixture, starts polling
 * through the polling operation and then checks session state, current records, grid rows, prompts
 * and request counts. With no reading delay one cycle is three requests, the system register and
 * then two data groups, so cycle 1 is requests 8 to 10, cycle 2 is 11 to 13 and cycle 3 is 14 to
 * 16.
 */
#include "OpsFixture.h"

// Chain polling: the reply branch step by step with replies handed in directly, and whole runs
// against the virtual controller.
class TestChainPolling : public QObject {
    Q_OBJECT

    static VirtualScenario losingEveryReply() {
        VirtualScenario s = OpsFixture::quick();
        // From request 8 on nothing is answered: the seven readout requests still get their
        // replies, and request 8 is the first polling request.
        s.faults.append(VirtualFault{VirtualFault::Kind::Drop, 8, 1000000, -1});
        return s;
    }

private slots:
    void notReadyThenData();
    void runStopAndRunAgain();
    void unplugKeepsReadings();
    void requestsThatCannotBeSent();
};

// The controller's replies after the readout are lost, so each reply here is one the test hands in.
void TestChainPolling::notReadyThenData() {
    // The long resend interval keeps the poller from resending during the test, so the request
    // count rises only on the replies handed in below.
    OpsFixture f(60000);
    QVERIFY(f.connect(losingEveryReply()));
    Session::DataPage page = Session::DataPage::RawData;
    // Records the page the progress asks for, so the test can check that starting polling switches
    // it to current data.
    QObject::connect(&f.progress(), &OperationProgress::pageRequested,
                     [&](Session::DataPage p) { page = p; });
    f.ops.polling().ActionStartChainPollingExecute();
    QCOMPARE(f.session.prgState(), PSPollChain);
    QCOMPARE(f.progress().LabelExecution(), QStringLiteral("Идёт опрос косы..."));
    QCOMPARE(page, Session::DataPage::CurrentData);
    QVERIFY(f.session.isActionEnabled(ActionId::ActionStopChainPolling));
    // Request 8 asks the system register of current data for record 1.
    QTRY_COMPARE(f.controller->requestCount(), 8);
    const auto reply = [&](quint8 function, quint16 reg, quint8 offset, const QByteArray &data,
                           quint32 record) {
        f.link.intake().HandleReply(ReplyBytes(function, reg, offset, data, record));
    };

    for (int i = 1; i <= 3; ++i) {
        // Each not-ready reply makes the poller ask the same register for the same record again,
        // bringing the count to 9, 10 and then 11.
        reply(REPLY_NOT_READY, CURRDATA_SYS_REG_ADR, 0, {}, 0);
        QTRY_COMPARE(f.controller->requestCount(), 8 + i);
        QCOMPARE(f.lastRequest().reg, CURRDATA_SYS_REG_ADR);
        QCOMPARE(f.lastRequest().record, quint32(1));
    }
    const VirtualRecord chain = OpsFixture::chainRecord(QStringLiteral("КОСА-1"), 101, 12);
    // Current data always carry record number 0: another number answers no request of ours and is
    // passed over, the request in flight still waiting.
    reply(CMD_READ, CURRDATA_SYS_REG_ADR, 0, RecordEncoder::Metadata(chain), 5);
    QVERIFY(f.memoHas(QStringLiteral("Ответ не на отправленную команду пропущен: функция 03, регистр 010C, "
                                     "смещение 0, запись 5")));
    // The short wait shows the wrong-numbered reply set off no new request: the count stays at 11.
    QTest::qWait(20);
    QCOMPARE(f.controller->requestCount(), 11);
    QCOMPARE(f.lastRequest().reg, CURRDATA_SYS_REG_ADR);

    // With record number 0 the metadata is accepted, and request 12 moves on to the data register
    // at offset 1.
    reply(CMD_READ, CURRDATA_SYS_REG_ADR, 0, RecordEncoder::Metadata(chain), 0);
    QTRY_COMPARE(f.controller->requestCount(), 12);
    QCOMPARE(f.lastRequest().reg, CURRDATA_DAT_REG_ADR);
    QCOMPARE(f.lastRequest().offset, quint8(1));
    reply(CMD_READ, CURRDATA_DAT_REG_ADR, 1, RecordEncoder::Group(chain, 1), 0);
    QTRY_COMPARE(f.controller->requestCount(), 13);
    QCOMPARE(f.lastRequest().offset, quint8(2));
    // Two groups carry all 12 readings of this chain: after the second the record is stored and
    // request 14 begins the next cycle.
    reply(CMD_READ, CURRDATA_DAT_REG_ADR, 2, RecordEncoder::Group(chain, 2), 0);
    QTRY_COMPARE(f.controller->requestCount(), 14);

    const QList<TOrvex2DataRec> &current = f.session.data().CurrentRecords();
    QCOMPARE(current.size(), 1);
    QCOMPARE(current[0].MeasNum, quint32(0));
    QCOMPARE(current[0].SensorData.size(), 12);
    QCOMPARE(current[0].LTkLabel.trimmed(), QStringLiteral("КОСА-1"));
    // Polling fills only the current records; the memory list that a download fills stays empty.
    QVERIFY(f.memory().isEmpty());
    QCOMPARE(f.session.countAddDataRecord, quint64(1));
    // The next cycle follows at once.
    QCOMPARE(f.lastRequest().reg, CURRDATA_SYS_REG_ADR);
    // The requested record number follows the cycle: cycle 2 asks for record 2.
    QCOMPARE(f.lastRequest().record, quint32(2));
    QCOMPARE(f.ops.polling().cycle(), 2);
}

void TestChainPolling::runStopAndRunAgain() {
    VirtualScenario s = OpsFixture::quick();
    // A little latency and reading time per cycle let polling run several cycles before it is
    // stopped.
    s.latencyMs = 2;
    s.chainReadingMs = 20;
    OpsFixture f;
    QVERIFY(f.connect(s));
    f.ops.polling().ActionStartChainPollingExecute();
    QTRY_VERIFY(f.session.data().CurrentRecords().size() >= 3);

    f.ops.polling().ActionStopChainPollingExecute();
    QVERIFY(f.waitIdle());
    QCOMPARE(f.progress().LabelExecution(),
             QStringLiteral("Принято записей %1").arg(f.ops.polling().cycle()));
    QVERIFY(!f.ops.polling().running());
    QVERIFY(!f.session.CancelRequested);
    QVERIFY(f.session.isActionEnabled(ActionId::ActionStartChainPolling));
    QVERIFY(!f.session.isActionEnabled(ActionId::ActionStopChainPolling));
    const int requests = f.controller->requestCount();
    const int readings = int(f.session.data().CurrentRecords().size());
    // After the stop no request goes out, and the grid still holds one row per reading.
    QTest::qWait(60);
    QCOMPARE(f.controller->requestCount(), requests);
    QCOMPARE(f.session.data().currentGrid().gridRecords(), readings);
    for (const TOrvex2DataRec &r : f.session.data().CurrentRecords())
        QCOMPARE(r.SensorData.size(), 12);

    // Asked first, the operator lets the readings go: a second run starts from an empty panel, its
    // grid rows at the top again and its cycles at 1.
    f.prompter.enqueue(Prompter::No);
    // Starting again with unsaved readings asks first, and the queued No throws those readings
    // away.
    f.ops.polling().ActionStartChainPollingExecute();
    QCOMPARE(f.prompter.lastText(), QStringLiteral("Данные не сохранены. Сохранить?"));
    QVERIFY(f.session.data().CurrentRecords().isEmpty());
    QCOMPARE(f.ops.polling().cycle(), 1);
    QCOMPARE(f.session.data().currentGrid().gridRecords(), 0);
    // The new run's grid begins empty and gains its first row after the first cycle.
    QTRY_COMPARE(f.session.data().currentGrid().gridRecords(), 1);
    f.ops.polling().ActionStopChainPollingExecute();
    QVERIFY(f.waitIdle());
    QCOMPARE(int(f.session.data().CurrentRecords().size()), f.session.data().currentGrid().gridRecords());
    QVERIFY(f.memory().isEmpty());
}

void TestChainPolling::unplugKeepsReadings() {
    VirtualScenario s = OpsFixture::quick();
    s.chainReadingMs = 0;
    // Request 15 is group 1 of cycle 3, so cycles 1 and 2 are complete and two records are kept.
    s.faults.append(VirtualFault{VirtualFault::Kind::Unplug, 15, 1, -1}); // during the third cycle
    OpsFixture f;
    QVERIFY(f.connect(s));
    f.ops.polling().ActionStartChainPollingExecute();
    // The unplug ends both polling and the connection, yet the readings already received stay.
    QTRY_COMPARE(f.session.prgState(), PSNotConnected);
    QVERIFY(!f.ops.polling().running());
    QCOMPARE(f.session.data().CurrentRecords().size(), 2);
    QVERIFY(f.shownTexts().contains(QStringLiteral("Прибор отключен, выполнение команды прервано.")));
}

// A request that cannot be sent leaves nothing in flight: polling ends with its message, keeping
// the readings it has.
void TestChainPolling::requestsThatCannotBeSent() {
    VirtualScenario s = OpsFixture::quick();
    s.chainReadingMs = 0;
    // Request 12 is group 1 of cycle 2; cycle 1 has finished, so exactly one record remains.
    s.faults.append(VirtualFault{VirtualFault::Kind::RefuseWrite, 12, 1, -1}); // group 1 of cycle 2
    OpsFixture f;
    QVERIFY(f.connect(s));
    f.ops.polling().ActionStartChainPollingExecute();
    QVERIFY(f.waitIdle());

    const QString text = QStringLiteral("Ошибка при посылке команды чтения данных записи № 2 группа № 1");
    QCOMPARE(f.prompter.lastText(), text);
    QVERIFY(f.logHas(text));
    // The memo gets the same text with the failed command's name in front of it.
    QVERIFY(f.memoHas(QStringLiteral("RunCommand(CURRDATA_DAT_REG_ADR) - ") + text));
    QCOMPARE(f.session.prgState(), PSConnected);
    QVERIFY(!f.ops.polling().running());
    QCOMPARE(f.session.data().CurrentRecords().size(), 1);
    QVERIFY(f.session.isActionEnabled(ActionId::ActionStartChainPolling));
}

QTEST_MAIN(TestChainPolling)
#include "test_chain_polling.moc"

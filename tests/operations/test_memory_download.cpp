#include "OpsFixture.h"

#include <sqlite3.h>

// The memory download against the virtual controller.
class TestMemoryDownload : public QObject {
    Q_OBJECT

    // n chain records of `sensors` readings each; `rejected` (1-based, 0 for none) states 0 sensors.
    static VirtualScenario memoryOf(int n, int sensors, int rejected = 0) {
        VirtualScenario s = OpsFixture::quick();
        s.records.clear();
        for (int i = 1; i <= n; ++i) {
            VirtualRecord r = OpsFixture::chainRecord(QStringLiteral("КОСА-%1").arg(i % 3), 100 + i, sensors);
            if (i == rejected)
                r.sensorCount = 0;
            s.records.append(r);
        }
        return s;
    }

    static qint64 storedRecords(Session &session) {
        qint64 n = 0;
        for (const ChainByLabel &c : session.store()->chainsByLabel())
            n += c.meascnt;
        return n;
    }

    // The records a download without faults delivers.
    static QList<TOrvex2DataRec> cleanDownload(const VirtualScenario &s) {
        OpsFixture f;
        if (!f.connect(s))
            return {};
        f.ops.download().ActionDownloadDataExecute();
        f.waitIdle();
        return f.memory();
    }

private slots:
    void wholeMemory_data();
    void wholeMemory();
    void faultsOnTheWay_data();
    void faultsOnTheWay();
    void cancelDuringGroup2OfRecord7();
    void interruptionKeepsWhatArrived_data();
    void interruptionKeepsWhatArrived();
    void chainSelectedDuringDownload();
    void storeFailureEndsTheDownload();
    void lateDuplicateReplyIsPassedOver();
    void refusals_data();
    void refusals();
};

void TestMemoryDownload::wholeMemory_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("sensors");
    QTest::addColumn<int>("rejected");
    QTest::addColumn<QList<quint32>>("delivered"); // MeasNum of the records in the list

    QTest::newRow("one record, one group") << 1 << 5 << 0 << QList<quint32>{1};
    QTest::newRow("three records, the second rejected") << 3 << 12 << 2 << QList<quint32>{1, 3};
    QTest::newRow("partial last group of one") << 4 << 17 << 0 << QList<quint32>{1, 2, 3, 4};
    QTest::newRow("exactly two groups") << 2 << 16 << 0 << QList<quint32>{1, 2};
}

void TestMemoryDownload::wholeMemory() {
    QFETCH(int, records);
    QFETCH(int, sensors);
    QFETCH(int, rejected);
    QFETCH(QList<quint32>, delivered);
    OpsFixture f;
    QVERIFY(f.connect(memoryOf(records, sensors, rejected)));
    QStringList executions;
    int highestPosition = 0;
    QObject::connect(&f.progress(), &OperationProgress::changed, [&] {
        const QString text = f.progress().LabelExecution();
        if (!text.isEmpty() && (executions.isEmpty() || executions.last() != text))
            executions.append(text);
        highestPosition = std::max(highestPosition, f.progress().bar().position);
    });

    f.ops.download().ActionDownloadDataExecute();
    QCOMPARE(f.session.prgState(), PSLoadData);
    QVERIFY(f.session.isActionEnabled(ActionId::ActionCancelDataLoading));
    QVERIFY(!f.session.isActionEnabled(ActionId::ActionDownloadData));
    QVERIFY(f.progress().bar().visible);
    QCOMPARE(f.progress().bar().maximum, records - 1);
    QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Идёт приём данных..."));
    // A second start while the first runs is refused and does not disturb it.
    f.ops.download().ActionDownloadDataExecute();
    QCOMPARE(f.prompter.lastText(),
             QStringLiteral("Предыдущая команда не завершена или прибор не подключен!"));
    QVERIFY(f.waitIdle());

    QVERIFY(!f.session.store()->isConnected()); // closed at the end (the checks below reopen it)
    QCOMPARE(f.session.prgState(), PSConnected);
    QList<quint32> numbers;
    for (const TOrvex2DataRec &r : f.memory()) {
        numbers.append(r.MeasNum);
        QCOMPARE(r.SensorData.size(), sensors);
        QCOMPARE(r.SensorData.last().SensorVal, float(-sensors / 10.0));
    }
    QCOMPARE(numbers, delivered);
    QCOMPARE(f.session.data().memoryGrid().gridRecords(), int(delivered.size()));
    QCOMPARE(storedRecords(f.session), qint64(delivered.size()));
    QCOMPARE(f.session.countAddDataRecord, quint64(delivered.size()));
    QVERIFY(f.memoHas(QStringLiteral("countAddDataRecord = %1").arg(delivered.size())));

    QCOMPARE(f.progress().LabelExecution(), QStringLiteral("Принято записей %1").arg(records));
    QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Приём данных завершён"));
    QVERIFY(!f.progress().bar().visible);
    QCOMPARE(highestPosition, records - 1);
    QCOMPARE(executions.first(), QStringLiteral("Приём записи № 1"));
    QVERIFY(executions.contains(QStringLiteral("Приём записи № %1").arg(records)));
    QVERIFY(f.session.isActionEnabled(ActionId::ActionDownloadData));
    QVERIFY(!f.session.isActionEnabled(ActionId::ActionCancelDataLoading));
    QVERIFY(!f.session.CancelRequested);
    // The chains grid is rebuilt from the store.
    QVERIFY(!f.session.chains().chainsGrid().cell(0, 1).isEmpty());
    // After the last group no metadata request for a record past the last one.
    QCOMPARE(f.lastRequest().reg, M95KOS_DAT_REG_ADR);
    QCOMPARE(f.lastRequest().record, quint32(records));
}

void TestMemoryDownload::faultsOnTheWay_data() {
    QTest::addColumn<QList<int>>("fault"); // kind, at, count, register
    QTest::addColumn<QString>("line");     // in the log and Memo2; empty for none of ours
    // A reply that does not answer the request in flight is passed over; the request is sent
    // again when the resend interval has passed.

    using K = VirtualFault::Kind;
    // Records of 12 readings take three requests each; the download starts with request 8.
    QTest::newRow("error replies") << QList<int>{int(K::Error), 9, 3, -1} << QString();
    QTest::newRow("dropped replies") << QList<int>{int(K::Drop), 10, 2, -1} << QString();
    QTest::newRow("malformed data reply")
        << QList<int>{int(K::Malformed), 12, 1, M95KOS_DAT_REG_ADR} << QString();
    QTest::newRow("data group with a wrong offset")
        << QList<int>{int(K::WrongOffset), 9, 2, M95KOS_DAT_REG_ADR}
        << QStringLiteral(
               "Ответ не на отправленную команду пропущен: функция 03, регистр 0108, смещение 2, запись 1");
    QTest::newRow("data group of another record")
        << QList<int>{int(K::WrongRecord), 13, 1, M95KOS_DAT_REG_ADR}
        << QStringLiteral(
               "Ответ не на отправленную команду пропущен: функция 03, регистр 0108, смещение 2, запись 3");
    QTest::newRow("metadata of the next record while record 3 was asked for")
        << QList<int>{int(K::WrongRecord), 14, 1, M95KOS_SYS_REG_ADR}
        << QStringLiteral(
               "Ответ не на отправленную команду пропущен: функция 03, регистр 0104, смещение 0, запись 4");
    QTest::newRow("metadata reply not at offset 0")
        << QList<int>{int(K::WrongOffset), 17, 2, M95KOS_SYS_REG_ADR}
        << QStringLiteral(
               "Ответ не на отправленную команду пропущен: функция 03, регистр 0104, смещение 1, запись 4");
}

void TestMemoryDownload::faultsOnTheWay() {
    QFETCH(QList<int>, fault);
    QFETCH(QString, line);
    const VirtualScenario clean = memoryOf(5, 12);
    VirtualScenario s = clean;
    s.faults.append(VirtualFault{VirtualFault::Kind(fault[0]), fault[1], fault[2], fault[3]});
    OpsFixture f;
    QVERIFY(f.connect(s));
    f.ops.download().ActionDownloadDataExecute();
    QVERIFY(f.waitIdle());

    QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Приём данных завершён"));
    QCOMPARE(f.memory(), cleanDownload(clean));
    QCOMPARE(f.memory().size(), 5);
    QCOMPARE(storedRecords(f.session), qint64(5));
    QVERIFY(f.prompter.shown().isEmpty());
    if (!line.isEmpty()) {
        QVERIFY(f.memoHas(line));
        QVERIFY(f.logHas(line));
    }
}

void TestMemoryDownload::cancelDuringGroup2OfRecord7() {
    // Group 2 of record 7 is request 8 + 6 × 3 + 2 = 28; its reply is lost, so the request stays
    // in flight until the resend.
    VirtualScenario s = memoryOf(9, 12);
    s.faults.append(VirtualFault{VirtualFault::Kind::Drop, 28, 1, -1});
    OpsFixture f(300);
    QVERIFY(f.connect(s));
    f.ops.download().ActionDownloadDataExecute();
    QTRY_COMPARE(f.controller->requestCount(), 28);
    QCOMPARE(f.ops.download().cursor().currentRecord, 7);
    QCOMPARE(f.ops.download().cursor().currentGroup, 2);

    f.ops.download().ActionCancelDataLoadingExecute();
    QCOMPARE(f.session.prgState(), PSLoadData); // nothing happens before the next reply
    QVERIFY(f.waitIdle());
    QCOMPARE(f.session.prgState(), PSConnected);
    QCOMPARE(f.memory().size(), 6);
    QCOMPARE(f.memory().last().MeasNum, quint32(6));
    QCOMPARE(storedRecords(f.session), qint64(6));
    QCOMPARE(f.progress().LabelExecution(), QStringLiteral("Принято записей 7"));
    QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Приём данных отменён"));
    QVERIFY(!f.session.CancelRequested);
    QVERIFY(!f.progress().bar().visible);
    QVERIFY(f.session.isActionEnabled(ActionId::ActionDownloadData));
    // The reply was lost, so the resend tick ended the download: nothing more goes out.
    const int requests = f.controller->requestCount();
    QTest::qWait(100);
    QCOMPARE(f.controller->requestCount(), requests);
}

void TestMemoryDownload::interruptionKeepsWhatArrived_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("finalState");
    QTest::addColumn<QString>("box");

    // Request 20 is the metadata of record 5.
    QTest::newRow("unplugged") << int(VirtualFault::Kind::Unplug) << 1 << int(PSNotConnected)
                               << QStringLiteral("Прибор отключен, выполнение команды прервано.");
    QTest::newRow("ten error replies in a row")
        << int(VirtualFault::Kind::Error) << 10 << int(PSConnected)
        << QStringLiteral("Прибор вернул код ошибки 4, выполнение команды прервано.");
}

void TestMemoryDownload::interruptionKeepsWhatArrived() {
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, finalState);
    QFETCH(QString, box);
    VirtualScenario s = memoryOf(8, 12);
    s.faults.append(VirtualFault{VirtualFault::Kind(kind), 20, count, -1});
    OpsFixture f;
    QVERIFY(f.connect(s));
    f.ops.download().ActionDownloadDataExecute();
    QTRY_VERIFY(!f.ops.download().running());
    QTRY_COMPARE(int(f.session.prgState()), finalState);

    QVERIFY(!f.session.store()->isConnected());
    QCOMPARE(f.memory().size(), 4);
    QCOMPARE(storedRecords(f.session), qint64(4));
    QCOMPARE(f.session.data().memoryGrid().gridRecords(), 4);
    QCOMPARE(f.progress().LabelExecution(), QStringLiteral("Принято записей 4"));
    QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Приём данных прерван"));
    QVERIFY(!f.progress().bar().visible);
    QVERIFY2(f.shownTexts().contains(box), qPrintable(f.shownTexts().join(u'|')));
    QVERIFY(!f.session.isActionEnabled(ActionId::ActionCancelDataLoading));
}

// Selecting a chain while the download runs shows that chain's table and leaves the download
// running: it completes with every record.
void TestMemoryDownload::chainSelectedDuringDownload() {
    OpsFixture f(300);
    VirtualScenario s = memoryOf(6, 12);
    s.faults.append(
        VirtualFault{VirtualFault::Kind::Drop, 8 + 18 + 3 + 1, 1, -1}); // record 2 of the second run
    QVERIFY(f.connect(s));
    f.ops.download().ActionDownloadDataExecute();
    QVERIFY(f.waitIdle());
    f.prompter.enqueue(Prompter::No); // the first run's records may go
    f.ops.download().ActionDownloadDataExecute();
    QTRY_COMPARE(f.controller->requestCount(), 8 + 18 + 3 + 1);

    f.session.chains().StringGridChainsSelectCell(2);
    QCOMPARE(f.session.prgState(), PSLoadData);
    QVERIFY(f.ops.download().running());
    QVERIFY(f.session.isActionEnabled(ActionId::ActionCancelDataLoading));
    QVERIFY(!f.session.isActionEnabled(ActionId::ActionDownloadData));
    QVERIFY(f.waitIdle());
    QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Приём данных завершён"));
    QCOMPARE(f.memory().size(), 6); // the second run's records, each once
    QVERIFY(f.session.isActionEnabled(ActionId::ActionDownloadData));
}

// A store that can no longer take records would fail for every record that follows: the download
// ends at the first failure with its message, keeping what it has.
void TestMemoryDownload::storeFailureEndsTheDownload() {
    VirtualScenario s = memoryOf(6, 4);
    s.faults.append(VirtualFault{VirtualFault::Kind::Drop, 12, 1, -1}); // record 3's metadata
    OpsFixture f(300);
    QVERIFY(f.connect(s));
    f.ops.download().ActionDownloadDataExecute();
    QTRY_COMPARE(f.controller->requestCount(), 12);
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(f.session.store()->path()).constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "DROP TABLE RawMeasData", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    QTRY_VERIFY(!f.ops.download().running());
    QCOMPARE(f.session.prgState(), PSConnected);
    QVERIFY(!f.prompter.shown().isEmpty());
    QCOMPARE(f.prompter.shown().first().icon, Prompter::Icon::Error);
    QCOMPARE(f.memory().size(), 3); // the third is in the list and the grid, not in the store
    QCOMPARE(f.session.data().memoryGrid().gridRecords(), 3);
    QCOMPARE(f.progress().LabelExecution(), QStringLiteral("Принято записей 3"));
    QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Приём данных прерван"));
    QCOMPARE(f.controller->requestCount(), 14); // 12 lost, 13 its resend, 14 the group; nothing after
    QVERIFY(f.session.isActionEnabled(ActionId::ActionDownloadData));
}

// A slow controller answers both a request and its resend. The second copy of a record's last
// group must neither complete that record again nor make the download skip the next record.
void TestMemoryDownload::lateDuplicateReplyIsPassedOver() {
    VirtualScenario s = memoryOf(2, 4);
    s.faults.append(VirtualFault{VirtualFault::Kind::Drop, 8, 1000000, -1}); // the test answers
    OpsFixture f(60000);
    QVERIFY(f.connect(s));
    const auto reply = [&](quint16 reg, quint8 offset, const QByteArray &data, quint32 record) {
        f.link.intake().HandleReply(ReplyBytes(CMD_READ, reg, offset, data, record));
    };
    f.ops.download().ActionDownloadDataExecute();
    reply(M95KOS_SYS_REG_ADR, 0, RecordEncoder::Metadata(s.records[0]), 1);
    const QByteArray lastGroup = RecordEncoder::Group(s.records[0], 1);
    reply(M95KOS_DAT_REG_ADR, 1, lastGroup, 1);
    QCOMPARE(f.memory().size(), 1);
    QCOMPARE(f.controller->requestCount(), 10); // the metadata of record 2 is in flight

    f.link.module().TimerResendIfNoAnswer().stop(); // as the incoming report stops it
    reply(M95KOS_DAT_REG_ADR, 1, lastGroup, 1);
    QCOMPARE(f.memory().size(), 1);
    QCOMPARE(f.controller->requestCount(), 10);
    QCOMPARE(f.ops.download().cursor().currentRecord, 2);
    QVERIFY(f.link.module().TimerResendIfNoAnswer().isActive()); // record 2 is still asked for

    reply(M95KOS_SYS_REG_ADR, 0, RecordEncoder::Metadata(s.records[1]), 2);
    reply(M95KOS_DAT_REG_ADR, 1, RecordEncoder::Group(s.records[1], 1), 2);
    QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Приём данных завершён"));
    QCOMPARE(f.memory().size(), 2);
    QCOMPARE(f.memory()[0].SensorData.size(), 4);
    QCOMPARE(f.memory()[1].MeasNum, quint32(2));
}

void TestMemoryDownload::refusals_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("refuseFirstWrite");
    QTest::addColumn<QString>("box");

    QTest::newRow("empty memory") << 0 << false << QStringLiteral("Нет данных в памяти прибора!");
    QTest::newRow("first request cannot be sent")
        << 3 << true << QStringLiteral("Ошибка при посылке команды чтения метаданных записи № 1");
}

void TestMemoryDownload::refusals() {
    QFETCH(int, records);
    QFETCH(bool, refuseFirstWrite);
    QFETCH(QString, box);
    VirtualScenario s = memoryOf(records, 4);
    if (refuseFirstWrite)
        s.faults.append(VirtualFault{VirtualFault::Kind::RefuseWrite, 8, 1, -1});
    OpsFixture f;
    QVERIFY(f.connect(s));
    f.ops.download().ActionDownloadDataExecute();

    QCOMPARE(f.prompter.lastText(), box);
    QCOMPARE(f.session.prgState(), PSConnected);
    QCOMPARE(f.controller->requestCount(), 7);
    QVERIFY(f.memory().isEmpty());
    QVERIFY(!f.ops.download().running());
    QVERIFY(!f.session.store()->isConnected());
    if (refuseFirstWrite)
        QVERIFY(f.memoHas(QStringLiteral("RunCommand(M95KOS_SYS_REG_ADR) - ") + box));
}

QTEST_MAIN(TestMemoryDownload)
#include "test_memory_download.moc"

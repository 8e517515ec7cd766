/*
 * Checks the controller commands of the operations layer against the virtual controller, using
 * OpsFixture. It covers the six clock bytes, a clock sync with its read-back, the timed
 * measurement and erase waits with their progress bar, refusals that send nothing, and a failed
 * follow-up request after a write. Each test builds a quick VirtualScenario, adjusts it and
 * connects the fixture. It then calls an Action...Execute method and checks the program state that
 * follows. After waiting for idle, it checks the final state, the last request, the labels and the
 * controller's counters. TickMs is the timer step passed to setWaits, so every wait here is a
 * whole number of ticks.
 */
#include "OpsFixture.h"

// Clock sync, measurement and erase against the virtual controller, with shortened waits.
class TestControllerCommands : public QObject {
    Q_OBJECT

    static constexpr int TickMs = 10;

private slots:
    void clockBytes_data();
    void clockBytes();
    void clockSync();
    void longCommand_data();
    void longCommand();
    void refusals_data();
    void refusals();
    void requestAfterTheWriteCannotBeSent_data();
    void requestAfterTheWriteCannotBeSent();
};

// Each row pairs a local time with six expected bytes: the year as its last two digits, then
// month, day, hour, minute and second. The 2099 row shows the year byte is 99 and not a full year.
void TestControllerCommands::clockBytes_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QList<int>>("bytes");

    QTest::newRow("5 March 2031 07:08:09")
        << QDateTime(QDate(2031, 3, 5), QTime(7, 8, 9)) << QList<int>{31, 3, 5, 7, 8, 9};
    QTest::newRow("last second of 2099")
        << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)) << QList<int>{99, 12, 31, 23, 59, 59};
}

void TestControllerCommands::clockBytes() {
    QFETCH(QDateTime, time);
    QFETCH(QList<int>, bytes);
    // The fixed-size array is copied into a QList<int> so that QCOMPARE can compare it with the
    // data column.
    const std::array<quint8, 6> b = ControllerCommands::ClockBytes(time);
    QCOMPARE((QList<int>{b[0], b[1], b[2], b[3], b[4], b[5]}), bytes);
}

// The clock is written year first, read back day first and shown; the state returns to idle.
void TestControllerCommands::clockSync() {
    // One fixed instant is given to the readout, the commands and the controller. This keeps the
    // time written, the time read back and the shown label equal whatever the real clock says.
    const QDateTime pc(QDate(2031, 3, 5), QTime(7, 8, 9));
    VirtualScenario s = OpsFixture::quick();
    s.clockOffsetSeconds = -3600; // an hour behind before the sync
    OpsFixture f;
    // The readout and the commands get the clock before connecting. The controller's clock is set
    // after connect, which is where the test first uses f.controller.
    f.link.readout().setNow([pc] { return pc; });
    f.ops.commands().setNow([pc] { return pc; });
    QVERIFY(f.connect(s));
    f.controller->setNow([pc] { return pc; });
    // With the controller an hour behind, the identity marks the date and time red after connect.
    // The sync must clear this flag, which is checked at the end.
    QVERIFY(f.link.identity().texts().dateTimeRed);

    f.ops.commands().ActionPcTimeSyncExecute();
    // The state is already PSSetTime when Execute returns, and the write request has already been
    // sent, so lastRequest can be read at once.
    QCOMPARE(f.session.prgState(), PSSetTime);
    const QByteArray write = f.controller->lastRequest();
    // Bytes 6 to 11 of the raw write request carry the clock payload. For example, 0x1F is 31, the
    // year byte, and the rest follow in the same year-first order as in clockBytes_data.
    QCOMPARE(write.mid(6, 6), QByteArray("\x1F\x03\x05\x07\x08\x09", 6));
    QVERIFY(f.waitIdle());

    QCOMPARE(f.session.prgState(), PSConnected);
    // After idle, the last request is a read of DEVICE_TIME_DATE_REG. This is the read-back that
    // follows the write and fills the label below.
    QCOMPARE(f.lastRequest().command, CMD_READ);
    QCOMPARE(f.lastRequest().reg, DEVICE_TIME_DATE_REG);
    // The read-back is shown day first, with dots, and the same text lands in the module's
    // DevDateTime.
    QCOMPARE(f.link.identity().texts().LabelDevDateTime, QStringLiteral("Дата, время: 05.03.2031 07:08:09"));
    QCOMPARE(f.link.module().Orvex2HidDevice().DevDateTime, QStringLiteral("05.03.2031 07:08:09"));
    QVERIFY(!f.link.identity().texts().dateTimeRed);
}

void TestControllerCommands::longCommand_data() {
    QTest::addColumn<bool>("erase");
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("done");
    QTest::addColumn<int>("countAfter");

    // The demo holds 12 records; a measurement adds one, an erase empties the memory.
    QTest::newRow("measurement") << false << QStringLiteral("Выполнение замера...")
                                 << QStringLiteral("Замер выполнен") << 13;
    QTest::newRow("erase") << true << QStringLiteral("Стирание памяти...") << QStringLiteral("Данные удалены")
                           << 0;
}

void TestControllerCommands::longCommand() {
    QFETCH(bool, erase);
    QFETCH(QString, waiting);
    QFETCH(QString, done);
    QFETCH(int, countAfter);
    // The measurement wait is 7 ticks (70 ms) and the erase wait is 20 ticks (200 ms). Both are
    // short enough for the test to wait through.
    const int measurementWait = 7 * TickMs, eraseWait = 20 * TickMs;
    VirtualScenario s = OpsFixture::quick();
    s.measurementMs = 20; // stored well within the shortened wait
    OpsFixture f;
    f.ops.commands().setWaits(TickMs, measurementWait, eraseWait);
    QVERIFY(f.connect(s));
    QStringList statuses;
    int highestPosition = 0;
    // Collects each non-empty status text in order, skipping consecutive repeats. It also tracks
    // the highest bar position seen, which is checked after idle.
    QObject::connect(&f.progress(), &OperationProgress::changed, [&] {
        const QString text = f.progress().JvLabelProgressStatus();
        if (!text.isEmpty() && (statuses.isEmpty() || statuses.last() != text))
            statuses.append(text);
        highestPosition = std::max(highestPosition, f.progress().bar().position);
    });

    if (erase) {
        f.ops.commands().ActionClearDeviceDataExecute();
        // The erase goes through the prompter's deletion question before the state becomes
        // PSClearMem.
        QCOMPARE(f.prompter.lastText(),
                 QStringLiteral("Вы действительно хотите удалить все сохранённые данные из памяти прибора?"));
        QCOMPARE(f.session.prgState(), PSClearMem);
    } else {
        f.ops.commands().ActionStartMeasExecute();
        QCOMPARE(f.session.prgState(), PSStartMeasure);
    }
    // The long-command timer may start later than Execute returns, so QTRY polls until it is
    // active.
    QTRY_VERIFY(f.ops.commands().TimerLongCmdDelay().isActive());
    QVERIFY(f.progress().bar().visible);
    // The bar's maximum is the whole wait in milliseconds, and each timer tick moves it by TickMs.
    QCOMPARE(f.progress().bar().maximum, erase ? eraseWait : measurementWait);
    QCOMPARE(f.progress().bar().step, TickMs);
    QVERIFY(f.waitIdle());

    QCOMPARE(f.session.prgState(), PSConnected);
    // Once the wait ends, the record count is read again, so REC_COUNT_REG is the last register
    // asked for.
    QCOMPARE(f.lastRequest().reg, REC_COUNT_REG);
    // Exactly two statuses are expected: the waiting text, then the done text. No other status may
    // appear in between.
    QCOMPARE(statuses, (QStringList{waiting, done}));
    // The bar fills in 6 or 19 steps, then hides when the count arrives.
    QCOMPARE(highestPosition, (erase ? eraseWait : measurementWait) - TickMs);
    QVERIFY(!f.progress().bar().visible);
    QVERIFY(f.progress().LabelExecution().isEmpty());
    // The demo's 12 records become 13 after a measurement, or 0 after an erase. The module count
    // and the label both follow the count read back.
    QCOMPARE(f.link.module().Orvex2HidDevice().DevMeasCount, quint32(countAfter));
    QCOMPARE(f.link.identity().texts().LabelDevMeasCount,
             QStringLiteral("Записей в памяти: %1").arg(countAfter));
    // The same action is enabled again once the command has finished.
    QVERIFY(f.session.isActionEnabled(erase ? ActionId::ActionClearDeviceData : ActionId::ActionStartMeas));

    // The next download follows the new memory size.
    if (countAfter > 0) {
        // The download's received-records label must show the new count, so the download reads the
        // size that the command left.
        f.ops.download().ActionDownloadDataExecute();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.progress().LabelExecution(), QStringLiteral("Принято записей %1").arg(countAfter));
    }
}

void TestControllerCommands::refusals_data() {
    // The command column selects the action. The mode column is the controller mode; the row names
    // give 2 as radio-logger mode. The box column is the expected prompter text.
    QTest::addColumn<int>("command"); // 0 measurement, 1 erase, 2 chain polling
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("box");

    const QString radio =
        QStringLiteral("ОРВЕКС2 находится в режиме работы с радиологгерами, переключите в режим "
                       "работы с термокосой, отключив от ПК!");
    QTest::newRow("measurement in radio-logger mode") << 0 << 2 << radio;
    QTest::newRow("polling in radio-logger mode") << 2 << 2 << radio;
    QTest::newRow("erase answered No")
        << 1 << 3
        << QStringLiteral("Вы действительно хотите удалить все сохранённые данные из памяти прибора?");
}

void TestControllerCommands::refusals() {
    QFETCH(int, command);
    QFETCH(int, mode);
    QFETCH(QString, box);
    VirtualScenario s = OpsFixture::quick();
    s.mode = quint8(mode);
    OpsFixture f;
    QVERIFY(f.connect(s));
    // A No answer is queued for every row. In the erase row it answers the deletion question.
    f.prompter.enqueue(Prompter::No);
    if (command == 0)
        f.ops.commands().ActionStartMeasExecute();
    else if (command == 1)
        f.ops.commands().ActionClearDeviceDataExecute();
    else
        f.ops.polling().ActionStartChainPollingExecute();

    QCOMPARE(f.prompter.lastText(), box);
    QCOMPARE(f.session.prgState(), PSConnected);
    // The 30 ms pause gives any stray request time to go out. Seven is the number of requests the
    // connect takes, so nothing more was sent, and the record count stays at 12.
    QTest::qWait(30);
    QCOMPARE(f.controller->requestCount(), 7);
    QCOMPARE(f.controller->recordCount(), 12);
}

void TestControllerCommands::requestAfterTheWriteCannotBeSent_data() {
    // The text column names the read that is refused after the write in each case.
    QTest::addColumn<int>("command"); // 0 clock sync, 1 measurement, 2 erase
    QTest::addColumn<QString>("text");

    const QString count =
        QStringLiteral("Ошибка при посылке команды чтения количества записей в архиве устройства");
    QTest::newRow("clock read-back") << 0
                                     << QStringLiteral(
                                            "Ошибка при посылке команды чтения времени и даты из устройства");
    QTest::newRow("record count after a measurement") << 1 << count;
    QTest::newRow("record count after an erase") << 2 << count;
}

// The write went through but the request after it cannot be sent: nothing is in flight, so the
// program returns to idle with the reason in the status bar.
void TestControllerCommands::requestAfterTheWriteCannotBeSent() {
    QFETCH(int, command);
    QFETCH(QString, text);
    VirtualScenario s = OpsFixture::quick();
    // RefuseWrite at request 9, once. The connect takes 7 requests and the command's write is
    // request 8, so request 9 is the read that follows the write.
    s.faults.append(VirtualFault{VirtualFault::Kind::RefuseWrite, 9, 1, -1});
    OpsFixture f;
    // The measurement and erase waits are cut to 3 ticks so those rows reach their failing read
    // quickly.
    f.ops.commands().setWaits(TickMs, 3 * TickMs, 3 * TickMs);
    QVERIFY(f.connect(s));
    if (command == 0)
        f.ops.commands().ActionPcTimeSyncExecute();
    else if (command == 1)
        f.ops.commands().ActionStartMeasExecute();
    else
        f.ops.commands().ActionClearDeviceDataExecute();
    // Execute moves the state away from PSConnected before the failure brings it back.
    QVERIFY(f.session.prgState() != PSConnected);
    QVERIFY(f.waitIdle());

    QCOMPARE(f.session.prgState(), PSConnected);
    // The reason appears in status panel 1 and in the log, and the bar and timer are left stopped.
    QCOMPARE(f.session.statusText(1), text);
    QVERIFY(f.logHas(text));
    QVERIFY(!f.progress().bar().visible);
    QVERIFY(!f.ops.commands().TimerLongCmdDelay().isActive());
    // Eight requests: seven from the connect plus the write. The refused ninth is not counted.
    QCOMPARE(f.controller->requestCount(), 8);
}

QTEST_MAIN(TestControllerCommands)
#include "test_controller_commands.moc"

/*
 * Connects a virtual controller through LinkFixture with a scenario from LinkFixture::quick(),
 * altered per data row, waits for PSConnected, then checks the identity labels, the
 * TOrvex2HidDevice fields, the status text and the log lines the readout leaves. The mode byte
 * test keeps one fixture for two connections in a row. The clock tests pin both the readout and
 * the controller to fixedNow, so the measured difference is exactly the scenario's offset; one of
 * them calls ClockCheck directly with a hand-built reply. The last test makes one request of the
 * readout fail and then connects again.
 */
#include "common/LinkFixture.h"
#include "device/Registers.h"

// The identity readout against the virtual controller.
class TestConnectionReadout : public QObject {
    Q_OBJECT

    static QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)); }

private slots:
    void fullReadout_data();
    void fullReadout();
    void modeByte_data();
    void modeByte();
    void clockCheck_data();
    void clockCheck();
    void clockWithImpossibleDate();
    void requestThatCannotBeSent();
};

void TestConnectionReadout::fullReadout_data() {
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("serial");
    QTest::addColumn<int>("hw");
    QTest::addColumn<int>("sw");
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("labels"); // type, serial, hw, sw, count

    // Version 0x010A shows as 1.10: the high byte is the major number and the low byte, 10, the
    // minor one; serial 42 is padded to five digits.
    QTest::newRow("demo controller") << 0x0105 << 42 << 2 << 0x010A << 12
                                     << QStringList{"Устройство: ОРВЕКС2", "Серийный №: 00042",
                                                    "Аппаратная версия: 2", "Версия ПО: 1.10",
                                                    "Записей в памяти: 12"};
    // 0x0105 gives 1.05, so a minor number below ten gets a leading zero; 65535 fills all five
    // digits and hardware version 17 is shown in decimal.
    QTest::newRow("largest serial, minor version 5, empty memory")
        << 0x0105 << 65535 << 17 << 0x0105 << 0
        << QStringList{"Устройство: ОРВЕКС2", "Серийный №: 65535", "Аппаратная версия: 17", "Версия ПО: 1.05",
                       "Записей в памяти: 0"};
    // Type 0x0104 has no name, so the label ends after the colon, yet the readout still reaches
    // PSConnected.
    QTest::newRow("another device type is not refused")
        << 0x0104 << 7 << 1 << 0x0200 << 1
        << QStringList{"Устройство: ", "Серийный №: 00007", "Аппаратная версия: 1", "Версия ПО: 2.00",
                       "Записей в памяти: 1"};
}

void TestConnectionReadout::fullReadout() {
    QFETCH(int, deviceType);
    QFETCH(int, serial);
    QFETCH(int, hw);
    QFETCH(int, sw);
    QFETCH(int, records);
    QFETCH(QStringList, labels);
    VirtualScenario s = LinkFixture::quick();
    s.deviceType = quint16(deviceType);
    s.serialNumber = quint16(serial);
    s.hwVersion = quint8(hw);
    s.swVersion = quint16(sw);
    // Keeps only the first `records` entries, so the count the controller reports is the row's
    // value.
    s.records = s.records.mid(0, records);
    LinkFixture f;
    f.connect(s);
    // QTRY_COMPARE runs the event loop until the asynchronous readout finishes or the Qt Test
    // timeout runs out.
    QTRY_COMPARE(f.session.prgState(), PSConnected);

    const IdentityPanel::Texts &t = f.labels();
    QCOMPARE((QStringList{t.LabelDevType, t.LabelDevSerialNum, t.LabelDevHwVersion, t.LabelDevSwVersion,
                          t.LabelDevMeasCount}),
             labels);
    // The clock here follows the real time, so only the prefix is checked; with no offset set it
    // must not be marked red.
    QVERIFY(t.LabelDevDateTime.startsWith(QStringLiteral("Дата, время: ")));
    QVERIFY(!t.dateTimeRed);
    QCOMPARE(f.session.statusText(0), QStringLiteral("Подключен"));
    const TOrvex2HidDevice &d = f.device();
    QCOMPARE(int(d.DevType), deviceType);
    QCOMPARE(int(d.DevSerialNum), serial);
    QCOMPARE(int(d.DevSwVersion), sw);
    QCOMPARE(int(d.DevMeasCount), records);
    // The scenario from quick() yields mode 3.
    QCOMPARE(d.DevMode, quint8(3));
    QCOMPARE(d.UsbProductName, QStringLiteral("ORVEX2-USB"));
    QVERIFY(f.session.isActionEnabled(ActionId::ActionDownloadData));
    QVERIFY(f.logHas(QStringLiteral("SetConnection: читаем конфигурацию устройства")));
    QVERIFY(f.logHas(QStringLiteral("Changing state from PSInit to PSConnected")));
}

void TestConnectionReadout::modeByte_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("expected");
    QTest::newRow("radio loggers") << 3 << 2 << 2;
    QTest::newRow("chain") << 2 << 3 << 3;
    // Only 2 and 3 are taken from the controller; 5 leaves DevMode as the earlier readout set it,
    // or 0 when nothing was read before.
    QTest::newRow("5 keeps the previous mode") << 2 << 5 << 2;
    QTest::newRow("5 at the first connection") << 5 << 5 << 0;
}

// Two connections in a row, so the second sees what the first left in DevMode.
void TestConnectionReadout::modeByte() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, expected);
    LinkFixture f;
    VirtualScenario s = LinkFixture::quick();
    s.mode = quint8(first);
    VirtualOrvex2 *c = f.connect(s);
    QTRY_COMPARE(f.session.prgState(), PSConnected);
    f.backend.unplug(c);
    s.mode = quint8(second);
    // The new controller is found and read without any connect call, as PSConnected shows.
    f.backend.addController(s);
    QTRY_COMPARE(f.session.prgState(), PSConnected);
    QCOMPARE(int(f.device().DevMode), expected);
}

void TestConnectionReadout::clockCheck_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("red");
    QTest::newRow("same time") << 0 << false;
    QTest::newRow("30 s ahead") << 30 << false;
    QTest::newRow("30 s behind") << -30 << false;
    // The tolerance is 30 seconds either way: 30 s ahead or behind is not marked, 31 s is.
    QTest::newRow("31 s ahead") << 31 << true;
    QTest::newRow("31 s behind") << -31 << true;
}

void TestConnectionReadout::clockCheck() {
    QFETCH(int, offset);
    QFETCH(bool, red);
    VirtualScenario s = LinkFixture::quick();
    s.clockOffsetSeconds = offset;
    LinkFixture f;
    f.link.readout().setNow(fixedNow);
    VirtualOrvex2 *c = f.connect(s);
    // With the readout and the controller on the same fixedNow, the device clock is fixedNow plus
    // the offset, so the difference below is exactly offset * 1000 ms.
    c->setNow(fixedNow);
    QTRY_COMPARE(f.session.prgState(), PSConnected);
    const QString shown =
        QStringLiteral("%1").arg(fixedNow().addSecs(offset).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    QCOMPARE(f.labels().LabelDevDateTime, QStringLiteral("Дата, время: ") + shown);
    QCOMPARE(f.device().DevDateTime, shown);
    QCOMPARE(f.labels().dateTimeRed, red);
    // The warning reaches the memo once when the clock is marked, never otherwise.
    QCOMPARE(f.memoCount(QStringLiteral("Время на устройстве не соответствует текущему времени!")),
             red ? 1 : 0);
    QCOMPARE(f.logHas(QStringLiteral("Время на устройстве не соответствует текущему времени!")), red);
    QCOMPARE(*f.link.readout().clockDifferenceMs(), offset * 1000);
}

// A clock that holds 30 February is shown as it is, marked wrong, and the readout goes on.
void TestConnectionReadout::clockWithImpossibleDate() {
    LinkFixture f;
    DeviceReply r;
    r.ReplyRegAddr = DEVICE_TIME_DATE_REG;
    // Bytes 6 to 11 of the reply hold day, month, two-digit year, hour, minute and second, as the
    // expected label shows.
    const quint8 clock[] = {30, 2, 24, 9, 5, 0};
    std::copy(std::begin(clock), std::end(clock), r.bytes.begin() + 6);
    // ClockCheck is handed the reply directly, with no controller connected and no request sent.
    f.link.readout().ClockCheck(r);
    QCOMPARE(f.labels().LabelDevDateTime, QStringLiteral("Дата, время: 30.02.2024 09:05:00"));
    QVERIFY(f.labels().dateTimeRed);
    // A date that cannot exist yields no difference at all rather than a number.
    QVERIFY(!f.link.readout().clockDifferenceMs());
    QCOMPARE(f.memoCount(QStringLiteral("Время на устройстве не соответствует текущему времени!")), 1);
}

// The serial number request cannot be written: the readout ends with a message, the controller
// stays attached, and "Подключить" reads it again.
void TestConnectionReadout::requestThatCannotBeSent() {
    VirtualScenario s = LinkFixture::quick();
    // A RefuseWrite fault on the second request, once; per the expected message that request is
    // the serial number read.
    s.faults.append({VirtualFault::Kind::RefuseWrite, 2, 1, -1, 0, -1});
    LinkFixture f;
    f.connect(s);
    const QString text = QStringLiteral("Ошибка при посылке команды чтения серийного номера устройства");
    QTRY_COMPARE(f.prompter.lastText(), text);
    // The session goes back to PSNotConnected while the device stays attached, so Подключить is
    // offered.
    QCOMPARE(f.session.prgState(), PSNotConnected);
    QVERIFY(f.logHas(text));
    QVERIFY(f.device().attached());
    QVERIFY(f.session.isActionEnabled(ActionId::ActionConnect));

    // The one-time fault is used up, so this readout goes through.
    f.link.connection().ActionConnectExecute();
    QTRY_COMPARE(f.session.prgState(), PSConnected);
    QCOMPARE(f.labels().LabelDevSerialNum, QStringLiteral("Серийный №: 00042"));
}

QTEST_GUILESS_MAIN(TestConnectionReadout)
#include "test_connection_readout.moc"

/*
 * Exercises the link layer (the frame builder, RunCommand, the reply intake and device attachment)
 * through LinkFixture, mostly against virtual controllers on the fixture's backend and once
 * against a hand-written HidBackendDevice. Most tests let the seven-request readout finish first,
 * then either send commands and read back what the controller received, or set a state, send the
 * request a canned reply answers with askFor and hand the padded report to HandleReply. Faults
 * appended to a scenario drop, refuse, corrupt or answer with errors from a given request on,
 * which drives the resend timer, the error counters and the abort paths. Unplug and plug-in tests
 * check which state, labels and actions remain.
 */
#include "common/LinkFixture.h"
#include "device/Registers.h"

#include <QRegularExpression>
#include <QSignalSpy>

// The sender, the reply intake and attachment, driven through the virtual controller.
class TestDeviceLink : public QObject {
    Q_OBJECT

    // Connects the demo controller and waits until the readout has finished.
    static VirtualOrvex2 *connected(LinkFixture &f, VirtualScenario s = LinkFixture::quick()) {
        VirtualOrvex2 *c = f.connect(s);
        // QTRY_COMPARE returns from the enclosing function when it fails, which a function
        // returning a pointer cannot do, so it runs inside a void lambda; the failure is still
        // recorded and the pointer is returned.
        [&] { QTRY_COMPARE(f.session.prgState(), PSConnected); }();
        return c;
    }

    // Pads a reply to the 64 bytes of an input report, the form in which the controller's reports
    // arrive.
    static QByteArray reportOf(const QByteArray &bytes) { return bytes.leftJustified(64, '\0'); }

    // The demo controller connected, answering nothing after the readout: each reply here is one
    // the test hands in.
    static VirtualOrvex2 *connectedAndMute(LinkFixture &f) {
        VirtualScenario s = LinkFixture::quick();
        // Drop from the eighth request on, the first after the seven of the readout, for far more
        // requests than any test makes.
        s.faults.append({VirtualFault::Kind::Drop, 8, 1000000, -1, 0, -1});
        return connected(f, s);
    }

    // Sends the request the reply answers (function, register, offset and record number as its
    // header has them), so that it is the request in flight.
    static void askFor(LinkFixture &f, const QByteArray &reply) {
        // The register is big-endian in bytes 3 and 4; 01 08 gives 0x0108.
        const quint16 reg = quint16(quint8(reply[3]) << 8 | quint8(reply[4]));
        quint32 record = NoRecordNumber;
        // Only record registers carry a record number, big-endian in bytes 6 to 9 (00 00 00 01
        // gives record 1); shorter replies keep NoRecordNumber.
        if (IsRecordRegister(reg) && reply.size() >= 10)
            record = quint32(quint8(reply[6])) << 24 | quint32(quint8(reply[7])) << 16 |
                     quint32(quint8(reply[8])) << 8 | quint8(reply[9]);
        // Any function other than a write, error and not-ready replies included, is matched with a
        // read request.
        const quint8 command = quint8(reply[1]) == CMD_WRITE ? CMD_WRITE : CMD_READ;
        QVERIFY(f.module().RunCommand(command, reg, quint8(reply[5]), CommandData{}, record));
        f.module().TimerResendIfNoAnswer().stop(); // as the arrival of the reply does
    }

private slots:
    void frames_data();
    void frames();
    void runCommandLogsWhatItSends();
    void reportLength_data();
    void reportLength();
    void runCommandFailures();
    void partialWriteIsNotSent();
    void acceptance_data();
    void acceptance();
    void recordCountStepEndsInConnected();
    void errorCodeTexts_data();
    void errorCodeTexts();
    void errorReplyDetails();
    void tenErrorRepliesInARow_data();
    void tenErrorRepliesInARow();
    void resendOnSilence_data();
    void resendOnSilence();
    void fiveFailedResendsShowTheMessage();
    void longInputReportIsCut();
    void attachment_data();
    void attachment();
    void unplugOtherController();
    void plugInWhileFileShown_data();
    void plugInWhileFileShown();
    void unplugWhileIdle();
    void unplugDuringReadout();
    void unplugDuringOperationEndsIt();
};

void TestDeviceLink::frames_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("offset");
    QTest::addColumn<quint32>("record");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected"); // the rest of the 65 bytes is 0

    // junk fills the data for rows whose register takes none, so any of it leaking into the frame
    // would show as AA bytes.
    const QByteArray junk(64, char(0xAA));
    QByteArray markers;
    // markers holds 1 to 64, so the expected frame shows exactly which bytes are copied.
    for (int i = 0; i < 64; ++i)
        markers += char(i + 1);
    // A register read without a record number leaves the record bytes zero and copies no data.
    QTest::newRow("read DEVICE_TYPE_REG")
        << 3 << 0x0000 << 0 << NoRecordNumber << junk << hex("01 00 03 00 00 00 00 00 00 00");
    QTest::newRow("read metadata, record 1")
        << 3 << 0x0104 << 0 << 1u << junk << hex("01 00 03 01 04 00 00 00 00 01");
    // Layout: 01 00, command, register high and low byte, offset, then the record number in four
    // big-endian bytes; 300 is 00 00 01 2C.
    QTest::newRow("read data, record 300, group 2")
        << 3 << 0x0108 << 2 << 300u << junk << hex("01 00 03 01 08 02 00 00 01 2C");
    QTest::newRow("write ERASE_M95 carries no data")
        << 0x16 << 0x0017 << 0 << NoRecordNumber << junk << hex("01 00 16 00 17 00 00 00 00 00");
    QTest::newRow("write START_MEAS carries no data")
        << 0x16 << 0x0013 << 0 << NoRecordNumber << junk << hex("01 00 16 00 13");
    // The clock register copies six data bytes after the offset; the trailing FF FF stay out.
    QTest::newRow("write clock") << 0x16 << 0x0115 << 0 << NoRecordNumber << hex("1F 03 05 07 08 09 FF FF")
                                 << hex("01 00 16 01 15 00 1F 03 05 07 08 09");
    // This register takes no data, so only the four record bytes are filled.
    QTest::newRow("read of a size-0 register with a record")
        << 3 << 0x010C << 0 << 7u << junk << hex("01 00 03 01 0C 00 00 00 00 07");
    QTest::newRow("write MARKERS_LIST copies 50 bytes")
        << 0x16 << 0x0016 << 3 << NoRecordNumber << markers << hex("01 00 16 00 16 03") + markers.left(50);
    // NoRecordNumber is 0xFFFFFFFF, so the record bytes stay zero as in a row without one.
    QTest::newRow("record 0xFFFFFFFF means none")
        << 3 << 0x0108 << 1 << 0xFFFFFFFFu << junk << hex("01 00 03 01 08 01");
}

void TestDeviceLink::frames() {
    QFETCH(int, command);
    QFETCH(int, reg);
    QFETCH(int, offset);
    QFETCH(quint32, record);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    CommandData d{};
    // At most 64 input bytes fit into CommandData; shorter input leaves the rest zero.
    std::copy_n(data.constBegin(), std::min<qsizetype>(64, data.size()), d.begin());
    const CommandFrame frame = BuildCommandFrame(quint8(command), quint16(reg), quint8(offset), d, record);
    // Compared as hex text so a mismatch prints readable bytes; the expectation is padded with
    // zeros to the whole frame.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(frame.data()), CommandFrameSize).toHex(' '),
             expected.leftJustified(CommandFrameSize, '\0').toHex(' '));
}

void TestDeviceLink::runCommandLogsWhatItSends() {
    LinkFixture f;
    VirtualOrvex2 *c = connected(f);
    CommandData data{};
    data.fill(0x55);
    QVERIFY(f.module().RunCommand(CMD_READ, CURRDATA_SYS_REG_ADR, 0, data, 7));
    // Register 268 is 0x010C, and 32 below is 0x0020, matching the bytes in the Sending lines.
    QVERIFY(f.logHas(QStringLiteral(
        "RunCommand: cmd = 3; reg addr = 268; offset = 0; RecNo = 7; PrgState = PSConnected")));
    QVERIFY(f.logHas(QStringLiteral("PrgState=PSConnected :: Sending: 01 00 03 01 0C 00 ")));
    QVERIFY(f.logHas(QStringLiteral("TimerResendIfNoAnswer.Enabled = -1")));
    QCOMPARE(f.module().LastCommand().reg, CURRDATA_SYS_REG_ADR);
    QCOMPARE(f.module().LastCommand().recordNumber, 7u);
    // LastCommand keeps the data passed in, even for a register whose frame carries none.
    QCOMPARE(f.module().LastCommand().data, data);
    QCOMPARE(c->lastRequest().left(10), hex("01 00 03 01 0C 00 00 00 00 07"));

    QVERIFY(f.module().RunCommand(CMD_READ, REC_COUNT_REG, 0, data, NoRecordNumber));
    QVERIFY(f.logHas(QStringLiteral(
        "RunCommand: cmd = 3; reg addr = 32; offset = 0; RecNo = 4294967295; PrgState = PSConnected")));
    QVERIFY(f.logHas(QStringLiteral("PrgState=PSConnected :: Sending: 01 00 03 00 20 00 00 00 00 00 ")));
}

void TestDeviceLink::reportLength_data() {
    QTest::addColumn<int>("declared");
    // The output report length the device declares decides how much goes out: the frame padded
    // with zeros when longer, cut when shorter.
    QTest::newRow("the frame exactly") << 65;
    QTest::newRow("longer than the frame: zeros after it") << 80;
    QTest::newRow("shorter: the frame is cut") << 33;
}

void TestDeviceLink::reportLength() {
    QFETCH(int, declared);
    VirtualScenario s = LinkFixture::quick();
    s.outputReportLength = declared;
    LinkFixture f;
    VirtualOrvex2 *c = connected(f, s);
    CommandData data{};
    data.fill(0x77);
    QVERIFY(f.module().RunCommand(CMD_WRITE, MARKERS_LIST, 1, data, NoRecordNumber));
    const QByteArray sent = c->lastRequest();
    QCOMPARE(sent.size(), declared);
    const CommandFrame frame = BuildCommandFrame(CMD_WRITE, MARKERS_LIST, 1, data, NoRecordNumber);
    const QByteArray whole = QByteArray(reinterpret_cast<const char *>(frame.data()), CommandFrameSize);
    // leftJustified with truncation covers both cases, padding to 80 or cutting to 33.
    QCOMPARE(sent, whole.leftJustified(declared, '\0', true));
}

void TestDeviceLink::runCommandFailures() {
    LinkFixture f;
    CommandData data{};
    QVERIFY(!f.module().RunCommand(CMD_READ, DEVICE_TYPE_REG, 0, data, NoRecordNumber)); // nothing attached

    VirtualScenario s = LinkFixture::quick();
    // The eighth request, the first after the readout, has its write refused once.
    s.faults.append({VirtualFault::Kind::RefuseWrite, 8, 1, -1, 0, -1});
    connected(f, s);
    const LastCommandInfo before = f.module().LastCommand();
    QVERIFY(!f.module().RunCommand(CMD_READ, SERIAL_NUM_REG, 0, data, NoRecordNumber));
    // ToWrite 65 is the whole frame and nothing was written.
    QVERIFY(f.logHas(QStringLiteral("RunCommand: ToWrite = 65; Written = 0")));
    // A failed send leaves the last command as it was and starts no resend timer, so nothing is
    // sent again.
    QCOMPARE(f.module().LastCommand().reg, before.reg);
    QVERIFY(!f.module().TimerResendIfNoAnswer().isActive());
}

// A write that takes only part of the report did not send the command.
void TestDeviceLink::partialWriteIsNotSent() {
    // A minimal device that identifies as the controller and whose write reports success with only
    // part of the report written.
    struct ShortWrite : HidBackendDevice {
        quint16 vendorId() const override { return Orvex2VendorId; }
        quint16 productId() const override { return Orvex2ProductId; }
        quint16 releaseNumber() const override { return 0; }
        QString manufacturer() const override { return QString::fromUtf16(Orvex2Manufacturer); }
        QString product() const override { return QStringLiteral("ORVEX2-X"); }
        QString serialNumber() const override { return QString(); }
        int outputReportLength() const override { return 65; }
        // Reports success, but 10 of the 65 bytes.
        bool write(const QByteArray &, int *written) override {
            *written = 10;
            return true;
        }
    } device;
    LinkFixture f;
    // The device is set by hand, with neither enumeration nor readout.
    f.device().HidDevice = &device;
    f.device().Connected = true;
    QVERIFY(!f.module().RunCommand(CMD_READ, SERIAL_NUM_REG, 0, CommandData{}, NoRecordNumber));
    QVERIFY(f.logHas(QStringLiteral("RunCommand: ToWrite = 65; Written = 10")));
    // No command was ever recorded, so the last register is still zero.
    QCOMPARE(f.module().LastCommand().reg, quint16(0));
    QVERIFY(!f.module().TimerResendIfNoAnswer().isActive());
    // The fixture is left with no device, as it began.
    f.device().HidDevice = nullptr;
    f.device().Connected = false;
}

void TestDeviceLink::acceptance_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("notReady");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("box"); // the operation ends with it instead of going on

    const QString nak = QStringLiteral("Команда записи в прибор по адресу 115 не выполнена!");
    // Byte 0 is the length L: the same record count reply is taken with 11 and dropped with 12.
    QTest::newRow("record count, L = 11")
        << hex("0B 03 04 00 20 00 00 00 00 05") << true << 0x20 << 0 << false << QString() << QString();
    QTest::newRow("record count, L = 12")
        << hex("0C 03 04 00 20 00 00 00 00 05") << false << 0 << 0 << false << QString() << QString();
    QTest::newRow("write ack with N = 1 by the first rule")
        << hex("08 16 01 01 15 03 00") << true << 0x115 << 3 << false << QString() << QString();
    // Byte 2 is zero and the last byte 00 where the carried-out row has 01, so the write to 0x115
    // failed; the message shows the register in hex as 115 and ends the operation.
    QTest::newRow("write ack not carried out")
        << hex("08 16 00 01 15 00 00") << false << 0x115 << 9 << false << nak << nak;
    QTest::newRow("write ack carried out")
        << hex("08 16 00 00 13 00 01") << true << 0x13 << 9 << false << QString() << QString();
    // Function 0xE3 marks a not-ready answer; it still reaches the branch, with ReplyNotReady set.
    QTest::newRow("not ready") << hex("0B E3 00 01 0C 00 00 00 00 00") << true << 0x10C << 0 << true
                               << QString() << QString();
    // A record register reply needs the record number in bytes 6 to 9 ahead of its data: with L =
    // 15 it is taken, record 1 and data starting 0x11; with L = 11 it is dropped.
    QTest::newRow("record register with its record number")
        << hex("0F 03 04 01 08 02 00 00 00 01 11 22 33 44") << true << 0x108 << 2 << false << QString()
        << QString();
    QTest::newRow("record register without the record number")
        << hex("0B 03 04 01 08 02 00 00 00 01") << false << 0 << 0 << false << QString() << QString();
    // A function code the intake does not know is dropped.
    QTest::newRow("unknown function")
        << hex("07 05 00 00 00 00") << false << 0 << 0 << false << QString() << QString();
}

void TestDeviceLink::acceptance() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    QFETCH(int, reg);
    QFETCH(int, offset);
    QFETCH(bool, notReady);
    QFETCH(QString, memo);
    QFETCH(QString, box);
    LinkFixture f;
    connectedAndMute(f);
    QList<DeviceReply> seen;
    // This handler stands in for the operation's branch in PSLoadData and keeps every reply it
    // gets.
    f.link.intake().setStateHandler(PSLoadData, [&](const DeviceReply &r) { seen.append(r); });
    f.session.SetPrgState(PSLoadData);
    // An earlier reply leaves offset 9, which a write acknowledgement keeps.
    askFor(f, hex("08 03 01 00 04 09 02"));
    f.link.intake().HandleReply(reportOf(hex("08 03 01 00 04 09 02")));
    // Only the reply under test is counted.
    seen.clear();

    askFor(f, reply);
    f.link.intake().HandleReply(reportOf(reply));
    QCOMPARE(seen.size(), accepted ? 1 : 0);
    QVERIFY(f.logHas(QStringLiteral("SequentialOrvex2ErrorCount сброшен (значение было 0)")));
    // A dropped reply counts as none: the last command goes out again after the interval.
    QCOMPARE(f.module().TimerResendIfNoAnswer().isActive(), !accepted && box.isEmpty());
    if (!box.isEmpty()) {
        // A write the controller did not carry out ends the operation; it is never done.
        QCOMPARE(f.prompter.lastText(), box);
        QCOMPARE(f.memoCount(memo), 1);
        // The refused write returns the session to PSConnected.
        QCOMPARE(f.session.prgState(), PSConnected);
    }
    if (!accepted)
        return;
    QCOMPARE(int(seen[0].ReplyRegAddr), reg);
    QCOMPARE(int(seen[0].ReplyOffset), offset);
    QCOMPARE(seen[0].ReplyNotReady, notReady);
    if (!memo.isEmpty())
        QCOMPARE(f.memoCount(memo), 1);
    // The failure text reaches Memo2 only for the write the controller did not carry out.
    QCOMPARE(f.session.Memo2().lines().filter(QStringLiteral("не выполнена!")).size(),
             memo.isEmpty() ? 0 : 1);
    if (reg == M95KOS_DAT_REG_ADR) {
        QCOMPARE(seen[0].recordNumber, 1u);
        QCOMPARE(seen[0].dataByte(0), quint8(0x11));
    }
}

void TestDeviceLink::recordCountStepEndsInConnected() {
    LinkFixture f;
    connected(f);
    QSignalSpy done(&f.link.readout(), &ConnectionReadout::recordCountRead);
    f.session.SetPrgState(PSClearMem);
    // The record count bytes 00 00 01 03 give 259.
    askFor(f, hex("0B 03 04 00 20 00 00 00 01 03"));
    f.link.intake().HandleReply(reportOf(hex("0B 03 04 00 20 00 00 00 01 03")));
    // The record count step ends in PSConnected from whatever state it ran in, and reports that
    // earlier state through recordCountRead.
    QCOMPARE(f.session.prgState(), PSConnected);
    QCOMPARE(f.device().DevMeasCount, 259u);
    QCOMPARE(f.labels().LabelDevMeasCount, QStringLiteral("Записей в памяти: 259"));
    QCOMPARE(done.size(), 1);
    QCOMPARE(done[0][0].value<PrgState>(), PSClearMem);
}

void TestDeviceLink::errorCodeTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << QStringLiteral(": Принятая функция не поддерживается");
    QTest::newRow("2") << 2 << QStringLiteral(": Недопустимый адрес регистра");
    QTest::newRow("3") << 3 << QStringLiteral(": Некорректное значение данных");
    QTest::newRow("4") << 4 << QStringLiteral(": Невозможно выполнить команду");
    QTest::newRow("5") << 5 << QStringLiteral(": Недопустимый адрес EEPROM");
    QTest::newRow("6") << 6 << QStringLiteral(": Недопустимый формат команды");
    // Codes 6 and 7 share one text; codes without a text, such as 9 and 0, still overwrite the
    // status line with an empty one.
    QTest::newRow("7") << 7 << QStringLiteral(": Недопустимый формат команды");
    QTest::newRow("8") << 8 << QStringLiteral(": Опрос термокосы еще не завершен");
    QTest::newRow("9 has no text") << 9 << QString();
    QTest::newRow("0 has no text") << 0 << QString();
}

void TestDeviceLink::errorCodeTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    LinkFixture f;
    // An earlier status text, so that a code with no text visibly replaces it.
    f.session.setStatusText(1, QStringLiteral("old"));
    f.link.intake().ShowDeviceError(quint8(code));
    const QString shown = f.session.statusText(1);
    QCOMPARE(f.session.Memo2().last(), shown);
    QCOMPARE(f.log().last(), shown);
    if (text.isEmpty()) {
        QCOMPARE(shown, QString());
        return;
    }
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d")).match(shown).hasMatch(),
             qPrintable(shown));
    // The text follows an eight-character hh:mm:ss time stamp.
    QCOMPARE(shown.mid(8), text);
}

void TestDeviceLink::errorReplyDetails() {
    LinkFixture f;
    VirtualOrvex2 *c = connectedAndMute(f);
    f.session.SetPrgState(PSLoadData);
    askFor(f, hex("0B 03 04 00 20 00 00 00 01 03"));
    const int before = c->requestCount();
    // Function 0x0E with code 2 and register 01 20: the status shows the code's text, the log the
    // register, and the last request goes out again.
    f.link.intake().HandleReply(reportOf(hex("06 0E 02 01 20")));
    QVERIFY(f.session.statusText(1).endsWith(QStringLiteral(": Недопустимый адрес регистра")));
    QVERIFY(f.logHas(QStringLiteral("_адрес регистра: 01 20")));
    QVERIFY(f.logHas(QStringLiteral("SequentialOrvex2ErrorCount = 1; Прибор вернул код ошибки 2. Повторная "
                                    "посылка последней команды...")));
    QCOMPARE(
        f.memoCount(QStringLiteral("Прибор вернул код ошибки 2. Повторная посылка последней команды...")), 1);
    QCOMPARE(c->requestCount(), before + 1); // the last request went out again

    // Code 1 about function 0x16, logged in decimal as 22; the count reaches 2 because no good
    // reply came in between.
    f.link.intake().HandleReply(reportOf(hex("05 0E 01 16")));
    QCOMPARE(f.memoCount(QStringLiteral("_код функции: 22")), 1);
    QCOMPARE(f.link.intake().SequentialOrvex2ErrorCount(), 2);
}

void TestDeviceLink::tenErrorRepliesInARow_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("after");
    QTest::newRow("during the readout: back to where Подключить works") << int(PSInit) << int(PSNotConnected);
    QTest::newRow("during an operation: back to idle") << int(PSLoadData) << int(PSConnected);
}

void TestDeviceLink::tenErrorRepliesInARow() {
    QFETCH(int, state);
    QFETCH(int, after);
    VirtualScenario s = LinkFixture::quick();
    // From the eighth request on, ten replies in a row carry error code 4.
    s.faults.append({VirtualFault::Kind::Error, 8, 10, -1, 4, -1});
    LinkFixture f;
    VirtualOrvex2 *c = connected(f, s);
    // The readout takes seven requests, so the fault begins with the request sent below.
    QCOMPARE(c->requestCount(), 7);
    int branchCalls = 0;
    f.link.intake().setStateHandler(PrgState(state), [&](const DeviceReply &) { ++branchCalls; });
    QSignalSpy aborted(&f.link.connection(), &DeviceConnection::operationAborted);
    f.session.SetPrgState(PrgState(state));
    QVERIFY(f.module().RunCommand(CMD_READ, M95KOS_SYS_REG_ADR, 0, CommandData{}, 1));

    const QString limit = QStringLiteral(
        "Лимит ответов о повторяющейся ошибке от прибора превышен. SequentialOrvex2ErrorCount = 10; "
        "Прибор вернул код ошибки 4");
    QTRY_VERIFY(f.logHas(limit));
    // Waits several resend intervals so that a stray resend would have been counted.
    QTest::qWait(5 * LinkFixture::FastResendMs);
    // Each of the first nine errors triggers a resend; the tenth hits the limit and nothing more
    // goes out.
    QCOMPARE(c->requestCount(), 8 + 9); // the request and nine resends
    QCOMPARE(branchCalls, 0);
    QVERIFY(!f.module().TimerResendIfNoAnswer().isActive());
    QCOMPARE(f.prompter.lastText(),
             QStringLiteral("Прибор вернул код ошибки 4, выполнение команды прервано."));
    // From the readout the session falls back to PSNotConnected, from an operation to PSConnected.
    QCOMPARE(int(f.session.prgState()), after);
    QCOMPARE(aborted.size(), 1);
    QVERIFY(f.device().attached());

    // A good reply afterwards resets the counter and logs its old value, 10.
    f.link.intake().HandleReply(reportOf(hex("08 03 01 00 04 00 02")));
    QVERIFY(f.logHas(QStringLiteral("SequentialOrvex2ErrorCount сброшен (значение было 10)")));
}

void TestDeviceLink::resendOnSilence_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("no reply") << int(VirtualFault::Kind::Drop);
    QTest::newRow("a reply of the wrong length") << int(VirtualFault::Kind::Malformed);
}

// The first request of the readout gets no usable reply; it goes out again and the readout ends.
void TestDeviceLink::resendOnSilence() {
    QFETCH(int, fault);
    VirtualScenario s = LinkFixture::quick();
    // The fault hits only the first request of the readout, which goes out again.
    s.faults.append({VirtualFault::Kind(fault), 1, 1, -1, 0, -1});
    LinkFixture f;
    VirtualOrvex2 *c = connected(f, s);
    // Seven readout requests plus the one resend.
    QCOMPARE(c->requestCount(), 8);
    QVERIFY(f.logHas(QStringLiteral("Ответ не был получен. Повторная посылка последней команды...")));
    QCOMPARE(f.memoCount(QStringLiteral("Ответ не был получен. Повторная посылка последней команды...")), 1);
    QCOMPARE(f.link.intake().ResendFailCount(), 0);
}

void TestDeviceLink::fiveFailedResendsShowTheMessage() {
    VirtualScenario s = LinkFixture::quick();
    s.faults.append({VirtualFault::Kind::Drop, 8, 1, -1, 0, -1});
    // The request after the readout gets no answer, and from the ninth request on every write is
    // refused, so each resend fails.
    s.faults.append({VirtualFault::Kind::RefuseWrite, 9, 1000, -1, 0, -1});
    LinkFixture f;
    connected(f, s);
    f.session.SetPrgState(PSLoadData);
    QVERIFY(f.module().RunCommand(CMD_READ, M95KOS_SYS_REG_ADR, 0, CommandData{}, 1));
    QTRY_COMPARE(f.prompter.lastText(),
                 QStringLiteral("Ответ не получен. Ошибка при повторной посылке команды!"));
    // Each of the five failed resends is written to the memo, while the box appears only once.
    QCOMPARE(f.memoCount(QStringLiteral("Ответ не был получен. Ошибка при повторной посылке команды!")), 5);
    QVERIFY(!f.module().TimerResendIfNoAnswer().isActive());
    QCOMPARE(f.prompter.shown().size(), 1);
    // The operation ends there: idle again, nothing waits, the count starts over.
    QCOMPARE(f.session.prgState(), PSConnected);
    QVERIFY(!f.module().RequestInFlight());
    QCOMPARE(f.link.intake().ResendFailCount(), 0);
}

void TestDeviceLink::longInputReportIsCut() {
    LinkFixture f;
    connected(f);
    QByteArray longReport;
    for (int i = 0; i < 100; ++i)
        longReport += char(i);
    // A 100-byte input report: the receive buffer keeps its first 64 bytes.
    f.module().HidCtlDeviceData(f.device().HidDevice, 1, longReport);
    const ReceiveBufferBytes &b = f.module().ReceiveBuffer();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size())), longReport.left(64));
}

void TestDeviceLink::attachment_data() {
    QTest::addColumn<QStringList>("devices"); // vendor|product|manufacturer|product string|serial
    QTest::addColumn<QString>("attachedSerial");
    // Vendor 1155 and product 22352 in decimal with the exact manufacturer and product strings;
    // each row appends its own serial.
    const QString ok = QStringLiteral("1155|22352|Brenn.Kelmar.Norland|ORVEX2-USB|");
    QTest::newRow("the controller") << QStringList{ok + "A"} << QStringLiteral("A");
    // The manufacturer is compared with case, so this one is not attached.
    QTest::newRow("manufacturer differs in case")
        << QStringList{"1155|22352|brenn.kelmar.norland|ORVEX2-USB|A"} << QString();
    QTest::newRow("product without the hyphen")
        << QStringList{"1155|22352|Brenn.Kelmar.Norland|ORVEX2|A"} << QString();
    QTest::newRow("other product id")
        << QStringList{"1155|22353|Brenn.Kelmar.Norland|ORVEX2-USB|A"} << QString();
    // With two matching devices the first in the list is attached.
    QTest::newRow("two controllers: the first") << QStringList{ok + "A", ok + "B"} << QStringLiteral("A");
    // A device that does not match, earlier in the list, is passed over.
    QTest::newRow("a foreign device first")
        << QStringList{"1133|49271|Logi|Mouse|M", ok + "B"} << QStringLiteral("B");
}

void TestDeviceLink::attachment() {
    QFETCH(QStringList, devices);
    QFETCH(QString, attachedSerial);
    LinkFixture f;
    for (const QString &d : devices) {
        const QStringList p = d.split(u'|');
        VirtualScenario s = LinkFixture::quick();
        s.vendorId = quint16(p[0].toInt());
        s.productId = quint16(p[1].toInt());
        s.manufacturer = p[2];
        s.product = p[3];
        s.serialString = p[4];
        f.backend.addController(s);
    }
    f.link.start();
    if (attachedSerial.isEmpty()) {
        // Nothing is expected to happen, so the test waits a little before checking that no device
        // was attached.
        QTest::qWait(20);
        QVERIFY(!f.device().attached());
        QCOMPARE(f.session.prgState(), PSNotConnected);
        return;
    }
    QTRY_COMPARE(f.session.prgState(), PSConnected);
    QCOMPARE(f.device().UsbSerialNumber, attachedSerial);
    QCOMPARE(f.session.statusText(0), QStringLiteral("Подключен"));
}

void TestDeviceLink::unplugOtherController() {
    LinkFixture f;
    f.backend.addController(LinkFixture::quick());
    VirtualOrvex2 *second = f.backend.addController(LinkFixture::quick());
    f.link.start();
    QTRY_COMPARE(f.session.prgState(), PSConnected);
    // Unplugging a controller other than the attached one leaves the connection alone and only
    // logs the handler's name.
    f.backend.unplug(second);
    QCOMPARE(f.session.prgState(), PSConnected);
    QVERIFY(f.device().attached());
    QCOMPARE(f.session.Memo2().last(), QStringLiteral("In function \"HidCtlDeviceChange\""));
}

void TestDeviceLink::plugInWhileFileShown_data() {
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("yes: the readout starts") << true;
    QTest::newRow("no: the file's data stay") << false;
}

void TestDeviceLink::plugInWhileFileShown() {
    QFETCH(bool, answerYes);
    LinkFixture f;
    f.link.start();
    f.session.SetPrgState(PSOpenFile);
    // The answer is queued before the controller appears, because the question comes while the
    // plug-in is handled.
    f.prompter.enqueue(answerYes ? Prompter::Yes : Prompter::No);
    f.backend.addController(LinkFixture::quick());
    QTRY_COMPARE(f.prompter.shown().size(), 1);
    QCOMPARE(
        f.prompter.lastText(),
        QStringLiteral(
            "Было подключено устройство, выполнить соединение (текущие данные программы будут очищены)?"));
    if (answerYes) {
        QTRY_COMPARE(f.session.prgState(), PSConnected);
        return;
    }
    QTest::qWait(20);
    QCOMPARE(f.session.prgState(), PSOpenFile);
    QVERIFY(f.device().attached());
    // With the device held, setting PSOpenFile again keeps Подключить off.
    f.session.SetPrgState(PSOpenFile);
    QVERIFY(!f.session.isActionEnabled(ActionId::ActionConnect));
    // Unplugged again, it is given back; the file's data stay and "Подключить" comes back.
    f.backend.unplug(f.backend.findChild<VirtualOrvex2 *>());
    QVERIFY(!f.device().attached());
    QCOMPARE(f.session.prgState(), PSOpenFile);
    QVERIFY(f.session.isActionEnabled(ActionId::ActionConnect));
}

void TestDeviceLink::unplugWhileIdle() {
    LinkFixture f;
    VirtualOrvex2 *c = connected(f);
    const IdentityPanel::Texts shown = f.labels();
    f.backend.unplug(c);
    QCOMPARE(f.session.prgState(), PSNotConnected);
    QCOMPARE(f.session.statusText(0), QStringLiteral("Отключен"));
    QVERIFY(!f.device().attached());
    // The labels keep the values of the last readout after the unplug.
    QCOMPARE(f.labels().LabelDevSerialNum, shown.LabelDevSerialNum);
    QVERIFY(f.prompter.shown().isEmpty());
    QVERIFY(f.session.isActionEnabled(ActionId::ActionConnect));

    f.backend.plugIn(c); // found again without any command
    QTRY_COMPARE(f.session.prgState(), PSConnected);
    QVERIFY(f.device().attached());
}

void TestDeviceLink::unplugDuringReadout() {
    VirtualScenario s = LinkFixture::quick();
    // Unplugs the controller at the third request; the test plugs nothing back in, so the fault
    // itself returns the controller.
    s.faults.append({VirtualFault::Kind::Unplug, 3, 1, -1, 0, 50});
    LinkFixture f;
    f.connect(s);
    QTRY_COMPARE(f.prompter.lastText(), QStringLiteral("Прибор отключен, выполнение команды прервано."));
    QCOMPARE(f.session.prgState(), PSNotConnected);
    QVERIFY(!f.device().attached());
    QVERIFY(!f.module().TimerResendIfNoAnswer().isActive());
    // Plugged in again, it is found and read.
    QTRY_COMPARE(f.session.prgState(), PSConnected);
    QCOMPARE(f.labels().LabelDevSwVersion, QStringLiteral("Версия ПО: 1.10"));
}

void TestDeviceLink::unplugDuringOperationEndsIt() {
    LinkFixture f;
    VirtualOrvex2 *c = connected(f);
    QSignalSpy aborted(&f.link.connection(), &DeviceConnection::operationAborted);
    f.session.SetPrgState(PSLoadData);
    QVERIFY(f.module().RunCommand(CMD_READ, M95KOS_SYS_REG_ADR, 0, CommandData{}, 1));
    f.backend.unplug(c);
    // operationAborted fires during the unplug and carries the state the operation was in.
    QCOMPARE(aborted.size(), 1);
    QCOMPARE(aborted[0][0].value<PrgState>(), PSLoadData);
    QCOMPARE(f.session.prgState(), PSNotConnected);
    QVERIFY(!f.module().TimerResendIfNoAnswer().isActive());
    QTest::qWait(20); // the reply in flight reaches no branch
    QCOMPARE(f.session.prgState(), PSNotConnected);
}

QTEST_GUILESS_MAIN(TestDeviceLink)
#include "test_device_link.moc"

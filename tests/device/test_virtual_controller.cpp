/*
 * These tests drive a simulated controller, VirtualOrvex2, by passing 65-byte request frames to
 * handleRequest and comparing the 64-byte replies byte for byte with hex strings. They also check
 * the record bytes RecordEncoder produces, fault injection from a scenario, the reading of
 * scenario JSON and the JSON examples in the documentation. handleRequest returns an optional
 * reply, and an empty optional means no reply was sent. Most tests build a fresh controller from
 * the demo scenario with its latency set to zero.
 */
#include "device/RecordEncoder.h"
#include "device/Registers.h"
#include "device/VirtualOrvex2.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <cmath>
#include <cstring>

namespace {

// Spaces are removed before decoding, so "09 03 02" gives three bytes.
QByteArray hex(const char *text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Builds a frame in this layout: byte 0 is 1, byte 2 is the command, bytes 3–4 are the register
// high byte first, byte 5 is the offset and bytes 6–9 are the record number, most significant byte
// first. For example, register 0x010C with record 13 gives 01 0C at bytes 3–4 and 00 00 00 0D at
// bytes 6–9.
QByteArray request(quint8 command, quint16 reg, quint8 offset = 0, quint32 record = 0,
                   const QByteArray &data = {}) {
    QByteArray f(65, '\0');
    f[0] = 1;
    f[2] = char(command);
    f[3] = char(reg >> 8);
    f[4] = char(reg & 0xFF);
    f[5] = char(offset);
    // Step i takes bits 24−8i upward, so record 0x01020304 gives 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        f[6 + i] = char(record >> (8 * (3 - i)));
    // Data overwrites from byte 6 and replaces the record bytes. A 6-byte clock fills bytes 6–11
    // and a 50-byte marker packet fills bytes 6–55, so the frame stays 65 bytes long.
    if (!data.isEmpty())
        f.replace(6, data.size(), data);
    return f;
}

// Only the latency is zeroed. Other timings keep their demo values, so tests that depend on them
// set them explicitly.
VirtualScenario quiet() {
    VirtualScenario s = VirtualScenario::Demo();
    s.latencyMs = 0;
    return s;
}

} // namespace

// The virtual controller's replies and record bytes, and its scenario files.
class TestVirtualController : public QObject {
    Q_OBJECT
private slots:
    void metadataLayout();
    void groupLayout();
    void labelCodes_data();
    void labelCodes();
    void registerReplies_data();
    void registerReplies();
    void storedRecords();
    void chainReadingTakesTime_data();
    void chainReadingTakesTime();
    void measurementEraseAndClock();
    void markersRoundTrip();
    void faults_data();
    void faults();
    void refusedWriteChangesNothing_data();
    void refusedWriteChangesNothing();
    void lateReplyComesAfterItsDelay();
    void demoScenario();
    void scenarioFiles_data();
    void scenarioFiles();
    void documentedScenariosAreValid();
};

// Byte 6 holds the reading count for a chain (0x11 = 17) and the sensor count for a logger (09).
// Bytes 7–16 hold the label codes and bytes 17–22 hold the time with the year minus 2000. The
// impossible 30 February is written as is.
void TestVirtualController::metadataLayout() {
    VirtualRecord chain;
    chain.tkNum = 0x1234;
    chain.tkType = 2;
    chain.label = QStringLiteral("ПС 12");
    chain.time = {2024, 2, 30, 23, 59, 58};
    chain.readings = QList<VirtualReading>(17);
    // Byte order is mixed: tkNum 0x1234 is stored low byte first as 34 12, and the logger's length
    // of 2000 is D0 07 00 00.
    QCOMPARE(RecordEncoder::Metadata(chain).toHex(' '),
             hex("84 00 00 00 34 12 11 0E 10 40 5F 60 40 40 40 40 40 18 02 1E 17 3B 3A 02 52 00 00 00 00 00")
                 .toHex(' '));

    VirtualRecord logger;
    logger.logger = true;
    logger.tkNum = 5;
    logger.errCode = 3;
    logger.vcc = 0x016D;
    logger.measPeriod = 6;
    logger.measCount = 0x0102;
    logger.sensorCount = 9;
    logger.length = 2000;
    const QByteArray m = RecordEncoder::Metadata(logger);
    QCOMPARE(m.left(7).toHex(' '), hex("D0 07 00 00 05 00 09").toHex(' '));
    // In a logger, vcc 0x016D and measCount 0x0102 are stored high byte first. Byte 24 holds
    // errCode, where the chain record carries 0x52, and scenarioFiles refuses a logger errCode of
    // 82.
    QCOMPARE(m.mid(24).toHex(' '), hex("03 01 6D 06 01 02").toHex(' '));
}

// A chain reading takes 6 bytes: the sensor byte, a little-endian float and a zero byte. Groups
// hold up to 8 readings, so 17 readings make 3 groups with 48 bytes in group 1 and one reading in
// group 3.
void TestVirtualController::groupLayout() {
    VirtualRecord chain;
    chain.tkType = 1;
    for (int i = 0; i < 17; ++i)
        chain.readings.append({i + 1, 1.5, false});
    chain.readings[16] = {255, -2.0, false};
    chain.readings[8].noValue = true;
    QCOMPARE(RecordEncoder::GroupCount(chain), 3);
    QCOMPARE(RecordEncoder::Group(chain, 1).size(), 48);
    QCOMPARE(RecordEncoder::Group(chain, 1).left(6).toHex(' '), hex("01 00 00 C0 3F 00").toHex(' '));
    QCOMPARE(RecordEncoder::Group(chain, 3).toHex(' '), hex("FF 00 00 00 C0 00").toHex(' '));
    // Reading 9, which is marked noValue, opens group 2, so bytes 1–4 of that group are its float.
    const QByteArray nan = RecordEncoder::Group(chain, 2).mid(1, 4);
    float value;
    std::memcpy(&value, nan.constData(), 4);
    QVERIFY(std::isnan(value));
    QVERIFY(RecordEncoder::Group(chain, 4).isEmpty());

    VirtualRecord logger;
    logger.logger = true;
    logger.readings = {{0x0102, -2.0, false}};
    // A logger reading stores -2.0 as FF 38, which is -200 high byte first (hundredths of a
    // degree), followed by position 0x0102.
    QCOMPARE(RecordEncoder::Group(logger, 1).toHex(' '), hex("00 FF 38 01 02 00").toHex(' '));
}

// Labels always yield ten codes. Short texts are padded with 0x40 and long ones are cut.
// Characters without a code become 0x40. Latin capitals run consecutively from A = 0x1F, so Z =
// 0x1F + 25 = 0x38.
void TestVirtualController::labelCodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("codes");
    QTest::newRow("Cyrillic capitals and digits")
        << QStringLiteral("ПС 12") << hex("0E 10 40 5F 60 40 40 40 40 40");
    QTest::newRow("Latin, punctuation")
        << QStringLiteral("AZ:-/<@x~") << hex("1F 38 51 4D 4F 52 56 5C 57 40");
    QTest::newRow("small letters, Й and ё are blanks")
        << QStringLiteral("аЙёbЯ") << hex("40 40 40 40 1E 40 40 40 40 40");
    QTest::newRow("signs") << QStringLiteral("•¤Ґ§Є№") << hex("59 5D 5B 3B 58 5A 40 40 40 40");
    QTest::newRow("cut at ten") << QStringLiteral("ABCDEFGHIJKL") << hex("1F 20 21 22 23 24 25 26 27 28");
}

void TestVirtualController::labelCodes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, codes);
    QCOMPARE(RecordEncoder::Label(text).toHex(' '), codes.toHex(' '));
}

// An error reply has 0x0E in byte 1 followed by a code. Code 1 is an unknown function, with the
// function echoed. Code 2 is an unknown register, with the register echoed. Code 3 is a record,
// group, marker packet or clock value out of range.
void TestVirtualController::registerReplies_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // the rest of the 64 bytes is 0

    QTest::newRow("device type") << request(3, DEVICE_TYPE_REG) << hex("09 03 02 00 00 00 01 05");
    QTest::newRow("serial") << request(3, SERIAL_NUM_REG) << hex("09 03 02 00 02 00 00 2A");
    QTest::newRow("hardware") << request(3, HW_VERSION_REG) << hex("08 03 01 00 04 00 02");
    QTest::newRow("software") << request(3, SW_VERSION_REG) << hex("09 03 02 00 05 00 01 0A");
    QTest::newRow("mode") << request(3, DEVICE_MODE_REG) << hex("08 03 01 01 14 00 03");
    QTest::newRow("record count") << request(3, REC_COUNT_REG) << hex("0B 03 04 00 20 00 00 00 00 0C");
    QTest::newRow("unknown register") << request(3, 0x0300) << hex("06 0E 02 03 00");
    QTest::newRow("unknown function") << request(0x05, DEVICE_TYPE_REG) << hex("05 0E 01 05");
    // Records are numbered from 1, and the demo holds 12, so 0 and 13 are both refused.
    QTest::newRow("record 0") << request(3, M95KOS_SYS_REG_ADR, 0, 0) << hex("04 0E 03");
    QTest::newRow("record beyond the count") << request(3, M95KOS_SYS_REG_ADR, 0, 13) << hex("04 0E 03");
    QTest::newRow("group beyond the record") << request(3, M95KOS_DAT_REG_ADR, 3, 1) << hex("04 0E 03");
    // Marker packets 0 to 3 are read and written in markersRoundTrip, and packet 4 is refused.
    QTest::newRow("marker packet 4") << request(3, MARKERS_LIST, 4) << hex("04 0E 03");
    // A write acknowledgement echoes command 16 and the register. Its last byte is 01 when the
    // write was carried out and 00 under WriteNak.
    QTest::newRow("write acknowledgement") << request(0x16, ERASE_M95) << hex("08 16 00 00 17 00 01");
    QTest::newRow("impossible clock write")
        << request(0x16, DEVICE_TIME_DATE_REG, 0, 0, hex("18 02 1E 00 00 00")) << hex("04 0E 03");
}

void TestVirtualController::registerReplies() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    VirtualOrvex2 c(quiet());
    const auto answer = c.handleRequest(request);
    QVERIFY(answer);
    QCOMPARE(answer->toHex(' '), reply.leftJustified(64, '\0').toHex(' '));
}

// In a data reply, byte 2 is the payload size, bytes 3–9 echo the register, offset and record, and
// the payload starts at byte 10. Metadata gives 0x1E = 30 bytes. Group 2 of the third record gives
// only 0x0C = 12 bytes, which is two readings.
void TestVirtualController::storedRecords() {
    VirtualOrvex2 c(quiet());
    const VirtualRecord &third = c.records()[2];
    const auto meta = c.handleRequest(request(3, M95KOS_SYS_REG_ADR, 0, 3));
    QCOMPARE(meta->left(10).toHex(' '), hex("29 03 1E 01 04 00 00 00 00 03").toHex(' '));
    QCOMPARE(meta->mid(10, 30), RecordEncoder::Metadata(third));
    const auto group = c.handleRequest(request(3, M95KOS_DAT_REG_ADR, 2, 3));
    QCOMPARE(group->left(10).toHex(' '),
             hex("17 03 0C 01 08 02 00 00 00 03").toHex(' ')); // readings 9 and 10
    QCOMPARE(group->mid(10, 12), RecordEncoder::Group(third, 2));
}

void TestVirtualController::chainReadingTakesTime_data() {
    QTest::addColumn<bool>("error8");
    QTest::addColumn<QByteArray>("notReady");
    QTest::newRow("not-ready code") << false << hex("0B E3 00 01 0C 00 00 00 00 00");
    QTest::newRow("error 8") << true << hex("04 0E 08");
}

// The first current-data request starts a 60 ms chain reading and gets the not-ready answer. After
// an 80 ms sleep, longer than the reading takes, the data is ready. The record field of the
// request carries the cycle number.
void TestVirtualController::chainReadingTakesTime() {
    QFETCH(bool, error8);
    QFETCH(QByteArray, notReady);
    VirtualScenario s = quiet();
    s.chainReadingMs = 60;
    s.notReadyAsError8 = error8;
    VirtualOrvex2 c(s);
    QCOMPARE(c.handleRequest(request(3, CURRDATA_SYS_REG_ADR, 0, 1))->toHex(' '),
             notReady.leftJustified(64, '\0').toHex(' '));
    QThread::msleep(80);
    const auto meta = c.handleRequest(request(3, CURRDATA_SYS_REG_ADR, 0, 1));
    QCOMPARE(meta->left(10).toHex(' '), hex("29 03 1E 01 0C 00 00 00 00 00").toHex(' '));
    // Byte 16 of the reply is metadata byte 6, the sensor count.
    QCOMPARE(quint8(meta->at(16)), quint8(12)); // sensors of the chain
    const auto group = c.handleRequest(request(3, CURRDATA_DAT_REG_ADR, 2, 1));
    // 0x18 = 24 bytes is four readings, since 12 sensors leave 12 − 8 = 4 for group 2.
    QCOMPARE(group->left(10).toHex(' '), hex("23 03 18 01 10 02 00 00 00 00").toHex(' '));
    // The next cycle starts a new reading.
    QCOMPARE(c.handleRequest(request(3, CURRDATA_SYS_REG_ADR, 0, 2))->left(3), notReady.left(3));
}

// With measurementMs set to 0, a measurement start adds its record at once. The count goes from 12
// to 13 (0x0D), and the new record's time comes from the clock set through setNow.
void TestVirtualController::measurementEraseAndClock() {
    VirtualScenario s = quiet();
    s.measurementMs = 0;
    VirtualOrvex2 c(s);
    const QDateTime now(QDate(2031, 3, 5), QTime(7, 8, 9));
    c.setNow([now] { return now; });
    QCOMPARE(c.handleRequest(request(0x16, START_MEAS))->left(8), hex("08 16 00 00 13 00 01 00"));
    QCOMPARE(c.handleRequest(request(3, REC_COUNT_REG))->mid(6, 4), hex("00 00 00 0D"));
    QCOMPARE(c.records().last().time.year, 2031);
    c.handleRequest(request(0x16, ERASE_M95));
    QCOMPARE(c.handleRequest(request(3, REC_COUNT_REG))->mid(6, 4), hex("00 00 00 00"));
    // Written year first, read day first.
    c.handleRequest(request(0x16, DEVICE_TIME_DATE_REG, 0, 0, hex("1F 03 05 08 09 0A")));
    // The year is written as 0x1F = 31 and read back in the third byte.
    QCOMPARE(c.handleRequest(request(3, DEVICE_TIME_DATE_REG))->mid(6, 6), hex("05 03 1F 08 09 0A"));

    s.mode = 2;
    VirtualOrvex2 loggers(s);
    // In a scenario with mode 2, a measurement start is refused with code 4.
    QCOMPARE(loggers.handleRequest(request(0x16, START_MEAS))->left(3), hex("04 0E 04"));
}

void TestVirtualController::markersRoundTrip() {
    VirtualOrvex2 c(quiet());
    QCOMPARE(c.handleRequest(request(3, MARKERS_LIST, 0))->mid(6, 10),
             RecordEncoder::Label(QStringLiteral("ОПОРА 1")));
    // A full 50-byte packet of 0x21 is written to packet 3, and it must come back unchanged with
    // payload size 0x32 = 50.
    const QByteArray packet(50, char(0x21));
    QCOMPARE(c.handleRequest(request(0x16, MARKERS_LIST, 3, 0, packet))->left(7),
             hex("08 16 00 00 16 03 01"));
    const auto back = c.handleRequest(request(3, MARKERS_LIST, 3));
    QCOMPARE(back->left(6), hex("39 03 32 00 16 03"));
    QCOMPARE(back->mid(6, 50), packet);
}

void TestVirtualController::faults_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // empty: no reply
    using K = VirtualFault::Kind;
    // The fault strikes only the second request. The same request is sent three times, so the
    // first and third replies show normal behaviour.
    const QByteArray meta = request(3, M95KOS_SYS_REG_ADR, 0, 1);
    QTest::newRow("error") << int(K::Error) << request(3, SERIAL_NUM_REG) << hex("04 0E 04");
    QTest::newRow("drop") << int(K::Drop) << request(3, SERIAL_NUM_REG) << QByteArray();
    QTest::newRow("malformed") << int(K::Malformed) << request(3, SERIAL_NUM_REG)
                               << hex("0A 03 02 00 02 00 00 2A");
    // Record 1 was asked for, and the reply names record 2.
    QTest::newRow("wrong record") << int(K::WrongRecord) << meta << hex("29 03 1E 01 04 00 00 00 00 02");
    QTest::newRow("wrong offset") << int(K::WrongOffset) << request(3, M95KOS_DAT_REG_ADR, 1, 1)
                                  << hex("3B 03 30 01 08 02 00 00 00 01");
    QTest::newRow("write not carried out")
        << int(K::WriteNak) << request(0x16, ERASE_M95) << hex("08 16 00 00 17 00 00");
    QTest::newRow("unplug") << int(K::Unplug) << request(3, SERIAL_NUM_REG) << QByteArray();
}

void TestVirtualController::faults() {
    QFETCH(int, kind);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    VirtualScenario s = quiet();
    s.faults.append({VirtualFault::Kind(kind), 2, 1, -1, 4, -1});
    VirtualOrvex2 c(s);
    int unplugs = 0;
    // unplugRequested is counted so the test can check it is emitted only for the Unplug fault.
    connect(&c, &VirtualOrvex2::unplugRequested, this, [&] { ++unplugs; });
    QVERIFY(c.handleRequest(request)); // request 1 is answered normally
    const auto faulty = c.handleRequest(request);
    QCOMPARE(faulty.has_value(), !reply.isEmpty());
    if (faulty)
        QCOMPARE(faulty->left(reply.size()).toHex(' '), reply.toHex(' '));
    QCOMPARE(unplugs, VirtualFault::Kind(kind) == VirtualFault::Kind::Unplug ? 1 : 0);
    const auto after = c.handleRequest(request);
    QVERIFY(after); // the fault was used up
    QCOMPARE(quint8(after->at(1)) == REPLY_ERROR, false);
}

void TestVirtualController::refusedWriteChangesNothing_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<QByteArray>("reply");
    using K = VirtualFault::Kind;
    const QByteArray clock = request(0x16, DEVICE_TIME_DATE_REG, 0, 0, hex("1F 03 05 07 08 09"));
    const QByteArray markers = request(0x16, MARKERS_LIST, 1, 0, QByteArray(50, 0x41));
    QTest::newRow("erase not carried out")
        << int(K::WriteNak) << request(0x16, ERASE_M95) << hex("08 16 00 00 17 00 00");
    // The acknowledgement echoes the clock register, and its final 00 reports that the write was
    // not carried out.
    QTest::newRow("clock not carried out") << int(K::WriteNak) << clock << hex("08 16 00 01 15 00 00");
    QTest::newRow("markers not carried out") << int(K::WriteNak) << markers << hex("08 16 00 00 16 01 00");
    QTest::newRow("erase refused") << int(K::Refuse) << request(0x16, ERASE_M95) << hex("04 0E 04");
    QTest::newRow("clock refused") << int(K::Refuse) << clock << hex("04 0E 04");
    QTest::newRow("markers refused") << int(K::Refuse) << markers << hex("04 0E 04");
}

// A write answered "not done" or with an error changes nothing on the controller; a refusal of
// writes lets reads through without using itself up.
void TestVirtualController::refusedWriteChangesNothing() {
    QFETCH(int, kind);
    QFETCH(QByteArray, write);
    QFETCH(QByteArray, reply);
    VirtualScenario s = quiet();
    s.faults.append({VirtualFault::Kind(kind), 1, 1, -1, 4, -1});
    VirtualOrvex2 c(s);
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));
    c.setNow([now] { return now; });
    const QDateTime clockBefore = c.clock();
    const QByteArray packetBefore = c.markerPacket(1);
    // The read sent before the write must come back as a normal read reply, with the read command
    // in byte 1.
    if (VirtualFault::Kind(kind) == VirtualFault::Kind::Refuse)
        QVERIFY(c.handleRequest(request(3, REC_COUNT_REG))->at(1) == char(CMD_READ));
    const auto answer = c.handleRequest(write);
    QVERIFY(answer);
    QCOMPARE(answer->left(reply.size()).toHex(' '), reply.toHex(' '));
    // The demo scenario holds 12 records, so any change to the count would show that the erase was
    // carried out.
    QCOMPARE(c.recordCount(), 12);
    QCOMPARE(c.clock(), clockBefore);
    QCOMPARE(c.markerPacket(1), packetBefore);
}

// The late reply is carried back after its own delay, the others after the latency.
void TestVirtualController::lateReplyComesAfterItsDelay() {
    VirtualScenario s = quiet();
    s.latencyMs = 3;
    VirtualFault late{VirtualFault::Kind::Late, 2, 1, SERIAL_NUM_REG};
    late.delayMs = 1600;
    s.faults.append(late);
    VirtualOrvex2 c(s);
    QVERIFY(c.handleRequest(request(3, SERIAL_NUM_REG)));
    // replyDelayMs reports the delay of the most recent reply. Only the second request, which the
    // Late fault targets, reports its own 1600 ms.
    QCOMPARE(c.replyDelayMs(), 3);
    QVERIFY(c.handleRequest(request(3, SERIAL_NUM_REG)));
    QCOMPARE(c.replyDelayMs(), 1600);
    QVERIFY(c.handleRequest(request(3, SERIAL_NUM_REG)));
    QCOMPARE(c.replyDelayMs(), 3);
}

void TestVirtualController::demoScenario() {
    const VirtualScenario s = VirtualScenario::Demo();
    QCOMPARE(s.records.size(), 12);
    QSet<int> kinds;
    int loggers = 0, impossible = 0, rejected = 0;
    for (const VirtualRecord &r : s.records) {
        kinds.insert(r.tkType);
        loggers += r.logger;
        // This counts the records dated 30 February, a date the controller still stores.
        impossible += r.time.month == 2 && r.time.day == 30;
        // A sensorCount of 0 marks the record counted as rejected.
        rejected += r.sensorCount == 0;
    }
    QCOMPARE(kinds, (QSet<int>{0, 1, 2, 3}));
    QCOMPARE(loggers, 1);
    QCOMPARE(impossible, 1);
    QCOMPARE(rejected, 1);
    QCOMPARE(s.markers.size(), 20);
}

void TestVirtualController::scenarioFiles_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // empty: read
    // The logger profile's count, from and to produce three readings ending at 1.0. The file names
    // only two markers, yet the scenario holds 20.
    QTest::newRow("everything") << QByteArray(R"({
        "usb": {"serial": "X-1", "outputReportLength": 65},
        "identity": {"serialNumber": 7, "swVersion": "0x0203", "mode": 2, "clockOffsetSeconds": -120},
        "timing": {"latencyMs": 0, "notReady": "error8"},
        "records": [
          {"type": "chain", "tkType": 1, "tkNum": 12, "label": "SKV-1", "time": "2024-02-30 10:00:00",
           "sensors": [[5, -1.5], [10, null]]},
          {"type": "logger", "label": "L1", "errCode": 2, "vcc": 365, "profile": {"count": 3, "from": -4, "to": 1}}
        ],
        "markers": ["A", "B"],
        "faults": [{"type": "error", "code": 8, "at": 2, "count": 3, "register": "0x010C"},
                   {"type": "unplug", "at": 20, "replugAfterMs": 1000}]
      })") << QString();
    // Each error message starts with the path of the faulty item, such as records[0] or faults[0].
    QTest::newRow("not JSON") << QByteArray("{") << QStringLiteral("not valid JSON");
    QTest::newRow("unknown fault") << QByteArray(R"({"faults": [{"type": "explode"}]})")
                                   << QStringLiteral("faults[0]: unknown fault type");
    QTest::newRow("bad time") << QByteArray(R"({"records": [{"time": "yesterday"}]})")
                              << QStringLiteral("records[0]: \"time\"");
    QTest::newRow("number out of range")
        << QByteArray(R"({"identity": {"mode": 300}})") << QStringLiteral("identity: \"mode\"");
    QTest::newRow("logger error code 0x52")
        << QByteArray(R"({"records": [{"type": "logger", "errCode": 82}]})")
        << QStringLiteral("records[0]: a logger's");
}

void TestVirtualController::scenarioFiles() {
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString message;
    const auto s = VirtualScenario::fromJson(json, &message);
    // Error rows check only the start of the message, so wording after the path may change.
    if (!error.isEmpty()) {
        QVERIFY(!s);
        QVERIFY2(message.startsWith(error), qPrintable(message));
        return;
    }
    QVERIFY2(s, qPrintable(message));
    QCOMPARE(s->serialString, QStringLiteral("X-1"));
    QCOMPARE(s->swVersion, quint16(0x0203));
    QCOMPARE(s->clockOffsetSeconds, qint64(-120));
    QVERIFY(s->notReadyAsError8);
    QCOMPARE(s->records.size(), 2);
    QCOMPARE(s->records[0].time.day, 30);
    QVERIFY(s->records[0].readings[1].noValue);
    QCOMPARE(s->records[1].readings.size(), 3);
    QCOMPARE(s->records[1].readings[2].temperature, 1.0);
    QCOMPARE(s->markers.size(), 20);
    QCOMPARE(s->faults.size(), 2);
    QCOMPARE(s->faults[0].reg, 0x010C);
    QCOMPARE(s->faults[1].replugAfterMs, 1000);
}

// Every JSON example of the scenario documentation reads without error.
void TestVirtualController::documentedScenariosAreValid() {
    QFile doc(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../docs/virtual-controller.md"));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    // The lazy .*? ends each match at its own closing fence. DotMatchesEverythingOption lets a
    // match span newlines.
    static const QRegularExpression block(QStringLiteral("```json\\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    int examples = 0;
    // examples is incremented after each block that is read.
    for (auto it = block.globalMatch(text); it.hasNext(); ++examples) {
        QString error;
        const QString json = it.next().captured(1);
        QVERIFY2(VirtualScenario::fromJson(json.toUtf8(), &error),
                 qPrintable(error + QStringLiteral("\n") + json));
    }
    // Adding or removing a JSON example in the documentation requires changing this count.
    QCOMPARE(examples, 12);
}

// This main runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestVirtualController)
#include "test_virtual_controller.moc"

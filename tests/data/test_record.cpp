/*
 * Tests record decoding for the controller: the character table both ways, record metadata
 * acceptance and fields, dates, splitting readings into groups, decoding one sensor group, and the
 * text dump of a record. Metadata bytes come from Fixtures::Metadata, whose defaults decode as
 * record 9 or 5, chain 17, eight sensors, the label "ПС 12     " and a date on 15.03.2024. Each
 * test sends its log through log(), so diagnostics collect in m_memo, which init clears before
 * every test.
 */
#include "RecordFixtures.h"
#include "data/DeviceCharset.h"
#include "data/RecordDecoder.h"
#include "util/Cp1251Codec.h"

#include <QtTest>
#include <cmath>
#include <cstring>

using Fixtures::Metadata;

namespace {

// The controller's characters of the codes 0x00..0x68, in code order.
const QString DecodedCharacters = QStringLiteral("АБВГДЕЖЗИ"
                                                 "КЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                 "©®§^v›‹"
                                                 " !\"#$%&'()*+,-./"
                                                 "\\:<=>?@~Є•№Ґx¤0123456789:");
// Characters that can be read but are written as a space.
const QString ReadOnlyCharacters = QStringLiteral("©®^v›‹");

// Copies the float's raw bytes in host order to build sensor entries by hand; the expected decodes
// assume a little-endian host.
QByteArray floatBytes(float v) {
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4); // little-endian host
    return b;
}

} // namespace

// QtTest class for decoding. m_log is the event log behind every RecordLog built by log().
class TestRecord : public QObject {
    Q_OBJECT
    EventLog m_log;
    DiagnosticList m_memo;
    // A fresh RecordLog per call with a comma decimal, so expected memo and dump texts use "," for
    // numbers.
    RecordLog log() { return RecordLog{m_log, m_memo, FormatSettings::with(u',', u'.')}; }

private slots:
    // QtTest runs init before each test function and each data row, so memo checks see only that
    // run's lines.
    void init() { m_memo = DiagnosticList(); }

    void decodingTable();
    void encodingTable();
    void labelRoundTrip();

    void metadataAcceptance_data();
    void metadataAcceptance();
    void metadataFields_data();
    void metadataFields();
    void impossibleDate_data();
    void impossibleDate();

    void groupPlan_data();
    void groupPlan();
    void sensorGroup_data();
    void sensorGroup();
    void shortGroupTakesCompleteEntriesOnly();
    void recordDump();
};

void TestRecord::decodingTable() {
    QCOMPARE(DecodedCharacters.size(), 0x69);
    for (int code = 0; code < 256; ++code) {
        // The table's 0x69 characters cover codes 0x00 to 0x68; every higher code decodes to a
        // space.
        const QChar expected = code < 0x69 ? DecodedCharacters[code] : QChar(u' ');
        QVERIFY2(DeviceCharToAnsi(quint8(code)) == expected, qPrintable(QString::number(code, 16)));
    }
}

void TestRecord::encodingTable() {
    for (int byte = 0; byte < 256; ++byte) {
        const QChar ch = Cp1251::toUnicode(quint8(byte));
        const qsizetype index = DecodedCharacters.indexOf(ch);
        // Characters missing from the table, or in ReadOnlyCharacters, encode as 0x40, the code of
        // the table's space. indexOf finds the first match, so a character listed twice gets its
        // lower code.
        const int expected = (index >= 0 && !ReadOnlyCharacters.contains(ch)) ? int(index) : 0x40;
        QVERIFY2(AnsiCharToDevice(ch) == expected, qPrintable(QStringLiteral("byte %1").arg(byte, 0, 16)));
    }
    // Characters outside code page 1251 fall back to 0x40 as well.
    QCOMPARE(AnsiCharToDevice(QChar(0x4E2D)), quint8(0x40)); // outside the code page
    QCOMPARE(AnsiCharToDevice(u'?'), quint8(0x55));
    // The table has no lowercase letters, no Й and no ё, so these become spaces too.
    QCOMPARE(AnsiCharToDevice(u'ё'), quint8(0x40));
    QCOMPARE(AnsiCharToDevice(u'Й'), quint8(0x40));
    QCOMPARE(AnsiCharToDevice(u'п'), quint8(0x40));
}

// A ten-code label decodes to a padded string and encodes back to the same codes.
void TestRecord::labelRoundTrip() {
    const QByteArray codes = QByteArray::fromHex("0e10405f604040404040");
    const QString text = DeviceTextToAnsi(codes);
    QCOMPARE(text, QStringLiteral("ПС 12     "));
    QCOMPARE(AnsiTextToDevice(text), codes);
    // ':' sits at two codes: both decode to ':', and encoding picks the lower code, 0x51, so this
    // pair does not round-trip.
    QCOMPARE(DeviceTextToAnsi(QByteArray::fromHex("5168")), QStringLiteral("::"));
    QCOMPARE(AnsiTextToDevice(QStringLiteral("::")), QByteArray::fromHex("5151"));
}

// DataSize is recordLength minus replyCount. An accepted record needs 1 ≤ DataSize ≤ 1000 and 1 ≤
// SensorCount ≤ 102.
void TestRecord::metadataAcceptance_data() {
    QTest::addColumn<quint32>("recordLength");
    QTest::addColumn<int>("replyCount");
    QTest::addColumn<int>("sensorCount");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<quint32>("dataSize");
    QTest::newRow("DataSize 0") << 30u << 30 << 8 << false << 0u;
    QTest::newRow("DataSize 1000") << 1030u << 30 << 8 << true << 1000u;
    QTest::newRow("DataSize 1001") << 1031u << 30 << 8 << false << 1001u;
    // 10 − 30 wraps in unsigned arithmetic to 0xFFFFFFEC, far above 1000, so it is rejected.
    QTest::newRow("wrapped") << 10u << 30 << 8 << false << 0xFFFFFFECu;
    QTest::newRow("SensorCount 0") << 78u << 30 << 0 << false << 48u;
    QTest::newRow("SensorCount 102") << 78u << 30 << 102 << true << 48u;
    QTest::newRow("SensorCount 103") << 78u << 30 << 103 << false << 48u;
    // Five bytes is too few for one reading, yet the metadata is accepted.
    QTest::newRow("DataSize 5, no reading") << 35u << 30 << 1 << true << 5u;
}

void TestRecord::metadataAcceptance() {
    QFETCH(quint32, recordLength);
    QFETCH(int, replyCount);
    QFETCH(int, sensorCount);
    QFETCH(bool, accepted);
    QFETCH(quint32, dataSize);
    Metadata m;
    m.recordLength = recordLength;
    m.sensorCount = quint8(sensorCount);
    TOrvex2DataRec r;
    // A stale reading placed beforehand shows whether acceptance empties SensorData.
    r.SensorData.append(TSensorReading{});
    QCOMPARE(
        DecodeRecordMetadata(m.bytes(), quint8(replyCount), 5, r, log(), QStringLiteral("Опрос косы - ")),
        accepted);
    // DataSize is stored even when the record is rejected.
    QCOMPARE(r.DataSize, dataSize);
    if (accepted) {
        QVERIFY(r.SensorData.isEmpty());
        QVERIFY(m_memo.lines().isEmpty());
    } else {
        // A rejection writes one memo line: the caller's prefix, then the record number, chain
        // number, sensor count and label.
        QCOMPARE(m_memo.last(), QStringLiteral("Опрос косы - = некорректные данные == Запись № 5, коса № 17, "
                                               "датчиков: %1, метка косы: ПС 12     ")
                                    .arg(sensorCount));
    }
}

void TestRecord::metadataFields_data() {
    QTest::addColumn<quint8>("marker");
    QTest::addColumn<quint8>("recordType");
    QTest::addColumn<quint8>("errCode");
    QTest::addColumn<quint16>("vcc");
    QTest::addColumn<quint16>("count");
    // The marker byte decides the record type: 0x52 gives a chain record, 0x07 a logger record.
    QTest::newRow("chain") << quint8(0x52) << ChainRecordType << quint8(0) << quint16(0) << quint16(0);
    QTest::newRow("logger") << quint8(0x07) << LoggerRecordType << quint8(7) << quint16(0x0A1B)
                            << quint16(0x0102);
}

void TestRecord::metadataFields() {
    QFETCH(quint8, marker);
    QFETCH(quint8, recordType);
    QFETCH(quint8, errCode);
    QFETCH(quint16, vcc);
    QFETCH(quint16, count);
    Metadata m;
    m.tkNum = 0x1234;
    m.tkType = 2;
    m.marker = marker;
    m.vcc = 0x0A1B;
    m.count = 0x0102;
    TOrvex2DataRec r;
    // With the default record length and replyCount 30, DataSize is 48.
    QVERIFY(DecodeRecordMetadata(m.bytes(), 30, 0x01020304, r, log()));
    QCOMPARE(r.MeasNum, 0x01020304u);
    QCOMPARE(r.DataSize, 48u);
    QCOMPARE(r.TkNum, quint16(0x1234));
    QCOMPARE(r.SensorCount, quint8(8));
    QCOMPARE(r.TkType, quint8(2));
    QCOMPARE(r.RecordType, recordType);
    QCOMPARE(r.LTkLabel, QStringLiteral("ПС 12     "));
    QCOMPARE(r.MeasTime, MeasDateTime(QDate(2024, 3, 15), QTime(10, 5, 0)));
    QCOMPARE(r.LErrCode, errCode);
    // Voltage, period and measurement count are set in both rows, but a chain record reads them as
    // zero; only logger records take them.
    QCOMPARE(r.LVcc, vcc);
    QCOMPARE(r.LMeasPeriod, quint8(recordType == LoggerRecordType ? 6 : 0));
    QCOMPARE(r.LMeasCount, count);
}

// Dates and the limits of the time of day; an impossible one keeps the record with
// InvalidMeasTime and logs the raw numbers.
void TestRecord::impossibleDate_data() {
    // Year, chain and label come from the Metadata defaults.
    QTest::addColumn<QList<int>>("date"); // month, day, hour, minute, second
    QTest::addColumn<QString>("shown");   // the date line's text; empty for a possible date
    QTest::newRow("30 February") << QList<int>{2, 30, 10, 5, 7} << "30.2.2024 10:5:7";
    QTest::newRow("last second of a day") << QList<int>{3, 15, 23, 59, 59} << "";
    QTest::newRow("hour 24") << QList<int>{3, 15, 24, 0, 0} << "15.3.2024 24:0:0";
    QTest::newRow("minute 60") << QList<int>{3, 15, 0, 60, 0} << "15.3.2024 0:60:0";
    QTest::newRow("second 60") << QList<int>{3, 15, 0, 0, 60} << "15.3.2024 0:0:60";
}

void TestRecord::impossibleDate() {
    QFETCH(QList<int>, date);
    QFETCH(QString, shown);
    Metadata m;
    m.month = quint8(date[0]);
    m.day = quint8(date[1]);
    m.hour = quint8(date[2]);
    m.minute = quint8(date[3]);
    m.second = quint8(date[4]);
    TOrvex2DataRec r;
    // Even an impossible date keeps the record accepted.
    QVERIFY(DecodeRecordMetadata(m.bytes(), 30, 9, r, log()));
    if (shown.isEmpty()) {
        QCOMPARE(r.MeasTime, MeasDateTime(QDate(2024, date[0], date[1]), QTime(date[2], date[3], date[4])));
        QVERIFY(m_memo.lines().isEmpty());
        return;
    }
    // The memo line shows the raw day, month, year and time without zero padding, then the usual
    // record summary.
    QCOMPARE(r.MeasTime, InvalidMeasTime());
    QCOMPARE(m_memo.last(), "= некорректная дата/время " + shown +
                                " == Запись № 9, коса № 17, датчиков: 8, метка косы: ПС 12     ");
}

// Each reading takes 6 bytes and a group holds at most 8, so readings = DataSize / 6 rounded down
// and groups = readings / 8 rounded up.
void TestRecord::groupPlan_data() {
    QTest::addColumn<quint32>("dataSize");
    QTest::addColumn<int>("readings");
    QTest::addColumn<QList<int>>("entries");
    QTest::newRow("n = 0") << 5u << 0 << QList<int>{};
    QTest::newRow("n = 1") << 6u << 1 << QList<int>{1};
    QTest::newRow("n = 16") << 96u << 16 << QList<int>{8, 8};
    QTest::newRow("n = 17") << 102u << 17 << QList<int>{8, 8, 1};
    // 1000 / 6 = 166 readings with 4 bytes left over, so 20 full groups and a last group of 6.
    QTest::newRow("DataSize 1000") << 1000u << 166 << QList<int>{8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
                                                                 8, 8, 8, 8, 8, 8, 8, 8, 8, 6};
}

void TestRecord::groupPlan() {
    QFETCH(quint32, dataSize);
    QFETCH(int, readings);
    QFETCH(QList<int>, entries);
    const GroupPlan plan = GroupPlan::forDataSize(dataSize);
    QCOMPARE(plan.readings, readings);
    QCOMPARE(plan.groups, entries.size());
    QList<int> got;
    // entriesInGroup counts groups from 1.
    for (int g = 1; g <= plan.groups; ++g)
        got.append(plan.entriesInGroup(g));
    QCOMPARE(got, entries);
}

// Every entry is 6 bytes: a distance byte, the float value and one further byte. The distance's
// scale depends on the record's TkType and type.
void TestRecord::sensorGroup_data() {
    QTest::addColumn<bool>("logger");
    QTest::addColumn<int>("tkType");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("distance");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("memoLine");
    const QByteArray t21 = floatBytes(21.5f);
    // TkType 0 scales the distance byte by 100: 3 gives 300.
    QTest::newRow("TkType 0") << false << 0 << (QByteArray("\x03", 1) + t21 + '\0') << 300 << 21.5f
                              << QString();
    // TkType 1 scales by 10 (255 gives 2550), TkType 2 by 100 (255 gives 25500).
    QTest::newRow("TkType 1, 255") << false << 1 << (QByteArray("\xFF", 1) + t21 + '\0') << 2550 << 21.5f
                                   << QString();
    QTest::newRow("TkType 2, 255") << false << 2 << (QByteArray("\xFF", 1) + t21 + '\0') << 25500 << 21.5f
                                   << QString();
    // A value that is not finite becomes NoValueTemperature and logs the sensor, record and group
    // numbers.
    QTest::newRow("NaN") << false << 0 << QByteArray::fromHex("010000c07f00") << 100 << NoValueTemperature
                         << QStringLiteral("Ошибка некорректные данные датчика № 0 записи № 5 группа № 2");
    QTest::newRow("infinity") << false << 0 << QByteArray::fromHex("010000807f00") << 100
                              << NoValueTemperature
                              << QStringLiteral(
                                     "Ошибка некорректные данные датчика № 0 записи № 5 группа № 2");
    QTest::newRow("logger -2.00") << true << 1 << QByteArray::fromHex("00ff38ff6a00") << -150 << -2.0f
                                  << QString();
}

void TestRecord::sensorGroup() {
    QFETCH(bool, logger);
    QFETCH(int, tkType);
    QFETCH(QByteArray, entry);
    QFETCH(int, distance);
    QFETCH(float, value);
    QFETCH(QString, memoLine);
    TOrvex2DataRec r;
    r.MeasNum = 5;
    r.RecordType = logger ? LoggerRecordType : ChainRecordType;
    r.TkType = quint8(tkType);
    // The existing reading checks that decoding appends after it and leaves it as it was.
    r.SensorData.append(TSensorReading{7, 1.0f});
    // Two copies of one entry as group 2 with two entries; the call returns the count decoded, and
    // SensorData[2] is the second copy.
    QCOMPARE(DecodeSensorGroup(entry + entry, r, 2, 2, log()), 2);
    QCOMPARE(r.SensorData.size(), 3);
    QCOMPARE(r.SensorData[0], (TSensorReading{7, 1.0f}));
    QCOMPARE(r.SensorData[2].SensorDistance, qint16(distance));
    QCOMPARE(r.SensorData[2].SensorVal, value);
    if (memoLine.isEmpty())
        QVERIFY(m_memo.lines().isEmpty());
    else
        QCOMPARE(m_memo.lines().first(), memoLine);
}

void TestRecord::shortGroupTakesCompleteEntriesOnly() {
    TOrvex2DataRec r;
    // 22 bytes hold three whole 6-byte entries. The last 4 bytes are ignored, and only 3 of the 8
    // expected entries are decoded.
    QCOMPARE(DecodeSensorGroup(QByteArray(6 * 3 + 4, '\0'), r, 8, 1, log()), 3);
    QCOMPARE(r.SensorData.size(), 3);
}

void TestRecord::recordDump() {
    QTemporaryDir dir;
    // The dump is read back from xData.txt by a relative path, so the test works inside the
    // temporary directory and restores the old directory afterwards.
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EventLog enabled(dir.filePath("x.log"), true, FormatSettings::with(u',', u'.'));
    // A fixed clock makes every line's time stamp predictable.
    enabled.setClock([] { return QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6)); });
    const RecordLog dumpLog{enabled, m_memo, FormatSettings::with(u',', u'.')};
    TOrvex2DataRec chain = Fixtures::record(5, 0, 1);
    // 21.3f has no exact float form; the dump prints it widened, with all its digits, as
    // "21,2999992370605".
    chain.SensorData[0].SensorVal = 21.3f;
    TOrvex2DataRec logger = Fixtures::record(6, 1, 1, true);
    logger.SensorData[0].SensorVal = -2.5f;
    WriteRecordDump(chain, dumpLog, QStringLiteral("Опрос косы - "));
    WriteRecordDump(logger, dumpLog);
    QFile f(QStringLiteral("xData.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The directory is restored before any QCOMPARE, since a failed comparison returns from the
    // test at once.
    QDir::setCurrent(oldCwd);
    // Every dump line starts with this stamp. Only the first call passes a prefix, and the logger
    // header adds error code, voltage, period and count.
    const QString stamp = QStringLiteral("02.01.2024 03:04:05.006: ");
    QCOMPARE(lines,
             (QStringList{
                 stamp + "Опрос косы - === Запись № 5, коса № 105, датчиков: 1, метка косы: КОСА-5    ",
                 stamp + "15.03.2024 10:05:05",
                 stamp + "Id=100, T=21,2999992370605; ",
                 stamp + "=== Запись № 6, коса № 106, датчиков: 1, логгер: ЛОГГЕР 6  , Код ошибки: 3, "
                         "Напряжение: 365, Период изм: 6, Кол-во измерений в логгере: 1234",
                 stamp + "15.03.2024 10:05:06",
                 stamp + "Id=10, T=-2; ",
             }));
}

QTEST_GUILESS_MAIN(TestRecord)
#include "test_record.moc"

#include "common/LinkFixture.h"
#include "data/ChainTables.h"
#include "data/ExcelExport.h"
#include "data/MeasurementStore.h"
#include "device/Registers.h"
#include "device/VirtualOrvex2.h"
#include "graph/GraphLines.h"
#include "util/DateTimeText.h"

#include <QTemporaryDir>
#include <QtTest>

// Measurement times and the controller's clock are wall-clock values. This executable runs under
// several time zones (UTC, Europe/Berlin, America/New_York): a measurement taken in an hour the
// zone skips or repeats keeps its date, readings, graph points and export there too.
class TestWallClock : public QObject {
    Q_OBJECT
private slots:
    void measurementTable_data();
    void measurementTable();
    void dayCountsShowTheirWallClock_data();
    void dayCountsShowTheirWallClock();
    void controllerClockReadAsItShows_data();
    void controllerClockReadAsItShows();
    void virtualControllerKeepsTheTimeWritten_data();
    void virtualControllerKeepsTheTimeWritten();
};

namespace {

void addTimes() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::newRow("Central Europe skips 02:00-03:00") << QDate(2024, 3, 31) << QTime(2, 30, 0);
    QTest::newRow("US East skips 02:00-03:00") << QDate(2024, 3, 10) << QTime(2, 30, 0);
    QTest::newRow("Central Europe repeats 02:00-03:00") << QDate(2024, 10, 27) << QTime(2, 30, 0);
    QTest::newRow("US East repeats 01:00-02:00") << QDate(2024, 11, 3) << QTime(1, 30, 0);
    QTest::newRow("an ordinary hour") << QDate(2024, 3, 15) << QTime(10, 5, 0);
}

// The day count of a wall-clock time worked out by hand: whole days since 1899-12-30 and the
// time of day as a fraction.
double dayCount(const QDate &date, const QTime &time) {
    return double(QDate(1899, 12, 30).daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

void TestWallClock::measurementTable_data() {
    addTimes();
}

void TestWallClock::measurementTable() {
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QTemporaryDir dir;
    const FormatSettings fs = FormatSettings::with(u',', u'.');
    MeasurementStore store(dir.filePath("ORVEX2.dat"), fs);
    store.CreateStore();
    GraphLineLists lines;
    ChainTables tables(lines, fs);
    tables.setStore(&store);
    TOrvex2DataRec r;
    r.MeasNum = 1;
    r.LTkLabel = QStringLiteral("K1");
    r.MeasTime = MeasDateTime(date, time);
    r.SensorData = {TSensorReading{100, 20.5f}, TSensorReading{200, -1.25f}};
    r.SensorCount = 2;
    store.StoreRecord(r);

    const QString text =
        date.toString(QStringLiteral("dd.MM.yyyy ")) + time.toString(QStringLiteral("hh:mm:ss"));
    tables.setView(ChainTables::ByTime);
    tables.FillChainsGrid();
    QCOMPARE(tables.measGrid().cell(1, 1), text);
    QCOMPARE(tables.measGrid().cell(3, 1), QStringLiteral("№1: 20,50"));
    QCOMPARE(tables.measGrid().cell(4, 1), QStringLiteral("№2: -1,25"));
    QCOMPARE(lines.LinesByTime.size(), 2);
    lines.BuildPoints();
    QCOMPARE(lines.LinesByTime[0].Points, QList<QPointF>{QPointF(dayCount(date, time), 20.5)});

    ExportSource source;
    source.page = ExportSource::Page::StructuredData;
    source.memoryRecordsEmpty = false;
    source.chainsGrid = &tables.chainsGrid();
    source.measGrid = &tables.measGrid();
    source.selectedChain = tables.SelectedChain();
    QCOMPARE(CheckExport(source), ExportCheck::Go);
    TBiffWriter workbook;
    BuildWorkbook(workbook, source);
    QVERIFY(workbook.buffer().contains(text.toLatin1()));

    tables.setView(ChainTables::BySensor);
    tables.FillChainsGrid();
    QCOMPARE(tables.measGrid().cell(1, 1), text);
    QCOMPARE(lines.LinesBySensor.size(), 1);
    QCOMPARE(lines.LinesBySensor[0].Caption, text);
    lines.BuildPoints();
    QCOMPARE(lines.LinesBySensor[0].Points.size(), 2);
}

// The time axis and the cursor's position text turn day counts back into the time they stand for.
void TestWallClock::dayCountsShowTheirWallClock_data() {
    addTimes();
}

void TestWallClock::dayCountsShowTheirWallClock() {
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    const FormatSettings fs = FormatSettings::with(u',', u'/');
    const QString expected =
        date.toString(QStringLiteral("dd/MM/yyyy ")) + time.toString(QStringLiteral("hh:mm:ss"));
    QCOMPARE(FormatDateTimePattern(QStringLiteral("dd/mm/yyyy hh:nn:ss"),
                                   DaysToDateTime(dayCount(date, time)), fs),
             expected);
    QCOMPARE(DateTimeToDays(MeasDateTime(date, time)), dayCount(date, time));
}

// The controller's clock is compared with the PC's clock as both read: one that shows 01:59:59
// when the PC shows 03:00:10 is an hour off, even on the night the PC's zone skips from 02:00 to
// 03:00 and the two moments are 11 seconds apart.
void TestWallClock::controllerClockReadAsItShows_data() {
    QTest::addColumn<QDateTime>("pc");
    QTest::addColumn<QList<int>>("controller"); // day, month, year - 2000, hour, minute, second
    QTest::addColumn<qint64>("differenceMs");
    const QDateTime afterBerlinSkip(QDate(2024, 3, 31), QTime(3, 0, 10));
    const QDateTime afterNewYorkSkip(QDate(2024, 3, 10), QTime(3, 0, 10));
    QTest::newRow("before the Central Europe skip")
        << afterBerlinSkip << QList<int>{31, 3, 24, 1, 59, 59} << -3611000LL;
    QTest::newRow("before the US East skip")
        << afterNewYorkSkip << QList<int>{10, 3, 24, 1, 59, 59} << -3611000LL;
    QTest::newRow("inside the skipped hour")
        << afterBerlinSkip << QList<int>{31, 3, 24, 2, 30, 0} << -1810000LL;
    QTest::newRow("same reading") << afterNewYorkSkip << QList<int>{10, 3, 24, 3, 0, 10} << 0LL;
}

void TestWallClock::controllerClockReadAsItShows() {
    QFETCH(QDateTime, pc);
    QFETCH(QList<int>, controller);
    QFETCH(qint64, differenceMs);
    LinkFixture f;
    f.link.readout().setNow([pc] { return pc; });
    DeviceReply reply;
    reply.ReplyRegAddr = DEVICE_TIME_DATE_REG;
    for (int i = 0; i < 6; ++i)
        reply.bytes[6 + i] = quint8(controller[i]);
    f.link.readout().ClockCheck(reply);
    QVERIFY(f.link.readout().clockDifferenceMs());
    QCOMPARE(*f.link.readout().clockDifferenceMs(), differenceMs);
    QCOMPARE(f.labels().dateTimeRed, differenceMs != 0);
}

// The virtual controller's clock is set to any wall-clock time, one the PC's zone skips too, and
// reads it back as written while the PC's clock stands still.
void TestWallClock::virtualControllerKeepsTheTimeWritten_data() {
    addTimes();
}

void TestWallClock::virtualControllerKeepsTheTimeWritten() {
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    VirtualScenario s = VirtualScenario::Demo();
    s.latencyMs = 0;
    VirtualOrvex2 controller(s);
    const QDateTime pc(QDate(2024, 3, 31), QTime(3, 10, 0));
    controller.setNow([pc] { return pc; });
    const auto frame = [](quint8 command, const QByteArray &data) {
        QByteArray f(65, '\0');
        f[0] = 1;
        f[2] = char(command);
        f[3] = char(DEVICE_TIME_DATE_REG >> 8);
        f[4] = char(DEVICE_TIME_DATE_REG & 0xFF);
        f.replace(6, data.size(), data);
        return f;
    };
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray b;
        for (int v : values)
            b.append(char(v));
        return b;
    };
    const QByteArray written =
        bytes({date.year() - 2000, date.month(), date.day(), time.hour(), time.minute(), time.second()});
    const auto ack = controller.handleRequest(frame(0x16, written));
    QVERIFY(ack);
    QCOMPARE(quint8(ack->at(1)), quint8(0x16)); // not an error reply
    const auto read = controller.handleRequest(frame(3, QByteArray()));
    QVERIFY(read);
    const QByteArray shown =
        bytes({date.day(), date.month(), date.year() - 2000, time.hour(), time.minute(), time.second()});
    QCOMPARE(read->mid(6, 6).toHex(' '), shown.toHex(' '));
}

QTEST_GUILESS_MAIN(TestWallClock)
#include "test_wallclock.moc"

/*
 * Exercises the reading and saving of controller data files end to end. Fixture records are turned
 * into file lines and written to a temporary path, then read back through a harness that collects
 * the records, the prompts shown, the resets and a log of read errors. The tests pin the exact
 * text written, the CRC and the running signature, and the header and per-block parsing rules.
 * They separate faults that drop one block from faults that end the reading as damaged, and show
 * how the signature state decides whether records may be saved later. Independent fixture files
 * fix the byte-exact format in both decimal separators and the time-of-day limits.
 */
#include "DataFileFixtures.h"
#include "data/DataFileWriter.h"
#include "data/SqliteDatabase.h"
#include "data/TextCrc16.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using namespace Fixtures;
using Outcome = DataFileReadResult::Outcome;

namespace {

// Both settings pass a point as the second argument and differ only in the decimal separator, so a
// test can write with one and read with the other.
const FormatSettings Comma = FormatSettings::with(u',', u'.');
const FormatSettings Point = FormatSettings::with(u'.', u'.');

// The records of a file as the reader rebuilds them: DataSize is not kept in files, nor the chain
// number of a record whose TkType is 0.
QList<TOrvex2DataRec> asReadBack(QList<TOrvex2DataRec> records) {
    // The list arrives by value, so the caller's records keep their DataSize and TkNum.
    for (TOrvex2DataRec &r : records) {
        r.DataSize = 0;
        if (r.TkType == 0)
            r.TkNum = 0;
    }
    return records;
}

// A file of a good first record and a second record whose lines are changed by the test.
QStringList twoRecordLines(bool logger, int tkType = 0) {
    // Written without a signature, so every read of a changed variant ends with the
    // missing-signature question. The first record has two readings and the second has three, at
    // positions 100 to 300 for tkType 0.
    return fileLines({record(1, quint8(tkType), 2, logger), record(2, quint8(tkType), 3, logger)}, Comma,
                     false);
}
// These are zero-based indexes of the second block's position and value lines: the six header
// lines and the first block's three lines come before them.
constexpr int SecondPosition = 9, SecondValue = 10;

// The controller and the records of the independent fixtures chain-logger-comma.ox2 and
// chain-logger-point.ox2, as make_fixtures.py describes them: a chain record at 02:30 on
// 31.03.2024 and a logger record at 02:15 on 10.03.2024, hours that Central Europe and the US
// East skip.
const DataFileIdentity FixtureIdentity{2, 0x0107, 7};

// The logger's TkType and the DataSize of both records stay at their defaults, and the exact
// comparison in independentFixturesRead requires the reader to rebuild them the same way.
QList<TOrvex2DataRec> fixtureRecords() {
    TOrvex2DataRec chain;
    chain.MeasNum = 12;
    chain.TkType = 1;
    chain.TkNum = 17;
    chain.SensorCount = 3;
    chain.LTkLabel = QStringLiteral("СКВ-12    ");
    chain.MeasTime = MeasDateTime(QDate(2024, 3, 31), QTime(2, 30, 0));
    chain.SensorData = {reading(50, -1.25f), reading(150, 0.5f), reading(250, 12.75f)};
    TOrvex2DataRec logger;
    logger.RecordType = LoggerRecordType;
    logger.MeasNum = 13;
    logger.SensorCount = 2;
    logger.LTkLabel = QStringLiteral("ЛОГГЕР 3  ");
    logger.MeasTime = MeasDateTime(QDate(2024, 3, 10), QTime(2, 15, 0));
    logger.LErrCode = 4;
    logger.LVcc = 365;
    logger.LMeasPeriod = 6;
    logger.LMeasCount = 120;
    logger.SensorData = {reading(100, 21.5f), reading(200, -0.25f)};
    return {chain, logger};
}

// The comma fixture's lines: the header, the chain block (lines 6 to 8), the logger block, the
// blank line and the signature.
QStringList fixtureLines() {
    return readLines(independentFixture(QStringLiteral("chain-logger-comma.ox2")));
}
// QString::replace changes every occurrence of from within that one line.
QStringList changedFixtureLines(int line, const QString &from, const QString &to) {
    QStringList lines = fixtureLines();
    lines[line].replace(from, to);
    return lines;
}

} // namespace

// Each slot that has a _data twin runs once per row added there, and its values are fetched by
// column name.
class TestDataFile : public QObject {
    Q_OBJECT
private slots:
    void crc();
    void exactLines();
    void roundTrip_data();
    void roundTrip();
    void header_data();
    void header();
    void blockChecks_data();
    void blockChecks();
    void damagedFiles_data();
    void damagedFiles();
    void signatures_data();
    void signatures();
    void everyChangedLineChangesTheSignature();
    void commaWrittenPointRead();
    void independentFixturesRead_data();
    void independentFixturesRead();
    void independentFixturesWritten_data();
    void independentFixturesWritten();
    void timeLimitsFixture();
    void savingFollowsTheRecords_data();
    void savingFollowsTheRecords();
    void failedCommitIsAFailedOpen();
    void openingLeftToTheImplementer();
    void cancelDisconnectAndStoreFailure();
    void progressIsPacedOverTheFile();
    void saving();
};

void TestDataFile::crc() {
    QCOMPARE(TextCrc16("123456789"), quint16(0x374B));
    QCOMPARE(Crc16Text(TextCrc16("123456789")), QStringLiteral("374B"));
    // The checksum is written as four upper-case hex digits padded with zeros, so 0x0A becomes
    // 000A.
    QCOMPARE(Crc16Text(0x0A), QStringLiteral("000A"));
    // Against the standard's bit-by-bit description (shift right, 0xA001 when the bit out is 1,
    // start 0xFFFF; the result's low byte comes first) over every length up to 40 and every split
    // into two pieces, so each way through a multi-byte step and its tail is taken.
    const auto bitwise = [](const QByteArray &bytes) {
        quint16 r = 0xFFFF;
        for (const char c : bytes) {
            r ^= quint8(c);
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 1) ? quint16((r >> 1) ^ 0xA001) : quint16(r >> 1);
        }
        // Swapping the register's two bytes puts the low byte first in the returned value, which
        // is the form TextCrc16 is compared in.
        return quint16((r << 8) | (r >> 8));
    };
    QByteArray bytes;
    // Lengths run from 0 to 40, so the checksum of the empty array is checked as well.
    for (int n = 0; n <= 40; ++n) {
        QCOMPARE(TextCrc16(bytes), bitwise(bytes));
        for (int split = 0; split <= n; ++split) {
            // A fresh register for each split checks that two pieces fed in order give the same
            // value as the whole. This includes an empty first piece when split is 0 and an empty
            // second piece when split is n.
            Crc16Register crc;
            crc.add(QByteArrayView(bytes).first(split));
            crc.add(QByteArrayView(bytes).sliced(split));
            QCOMPARE(crc.value(), bitwise(bytes));
        }
        // The byte is appended after the checks for length n. The char conversion wraps the sum
        // modulo 256.
        bytes.append(char(0xC1 + 37 * n)); // Cyrillic letters and digits alike
    }
}

void TestDataFile::exactLines() {
    // The chain of tkType 3 shows its number 17 after the label and N дат. with positions 100 and
    // 200. The logger of tkType 1 shows L, м with a position of 10.
    TOrvex2DataRec chain = record(7, 3, 2);
    chain.TkNum = 17;
    TOrvex2DataRec logger = record(8, 1, 1, true);
    // Unsigned, so after the six header lines there are exactly the two three-line blocks, each
    // closed by a line holding one tab.
    const QStringList lines = fileLines({chain, logger}, Comma, false);
    QCOMPARE(
        lines.mid(0, 6),
        (QStringList{"Файл данных портативного контроллера цифровых датчиков ОРВЕКС-2",
                     "Аппаратная версия: 3; версия ПО: 1.05; серийный №: 00042",
                     "Сохранен 09.12.2024 г. в 14:03:07", " ",
                     "Предупреждение: Внесение изменений приведет к нарушению электронной подписи", " "}));
    // Worked values: the logger's LVcc of 365 is written as 3,65В with the comma setting, its
    // chain number is TkNum 108, and the times end in the record numbers as seconds, 07 and 08.
    QCOMPARE(lines.mid(6),
             (QStringList{"N7   \t15.03.2024\tкоса:\"КОСА-7    \"; №17\t\t\tN дат.\t100\t200\t",
                          "\t10:05:07\tдатчиков:2\t\t\t\t\tT, °C\t-5,25\t-4,75\t", "\t",
                          "N8 \t15.03.2024\tлоггер: \"ЛОГГЕР 8  \"; коса №108\t\tL, м\t10\t",
                          "\t10:05:08\tдатч.:1; ош.:3; U:3,65В; пер.:6ч; зам.:1234\tT, °C\t-5,25\t", "\t"}));
}

void TestDataFile::roundTrip_data() {
    QTest::addColumn<bool>("point");
    QTest::newRow("comma") << false;
    QTest::newRow("point") << true;
}

void TestDataFile::roundTrip() {
    QFETCH(bool, point);
    const FormatSettings fs = point ? Point : Comma;
    QList<TOrvex2DataRec> records{record(1, 4, 2)}; // no unit of its own, first in the file
    quint32 n = 1;
    // Adds eight records numbered 2 to 9: a chain and a logger for each tkType from 0 to 3, each
    // with tkType + 1 readings. Record 10, with tkType 255, makes ten in all.
    for (int tkType = 0; tkType <= 3; ++tkType)
        for (bool logger : {false, true})
            records.append(record(++n, quint8(tkType), tkType + 1, logger));
    records.append(record(++n, 255, 1));
    // records[2] is logger record 3. Its label holds the characters that precede the chain number
    // in a chain line, and the read-back comparison shows the label is not cut at them.
    records[2].LTkLabel = QStringLiteral("A\"; №1 : x"); // ten characters that hold the number marker
    // A negative position on chain record 4 must survive the round trip.
    records[3].SensorData[0].SensorDistance = -150;
    // An invalid time on logger record 5 must read back as the same invalid value.
    records[4].MeasTime = InvalidMeasTime();
    // Logger record 7 gets a voltage other than the default 365.
    records[6].LVcc = 435;
    ReadHarness h(fs);
    ScriptedPrompter prompter;
    // Saving a list of records under a controller identity asks no question.
    QVERIFY(SaveDataFile(h.path(), records, Identity, fs, prompter, SavedAt));
    QVERIFY(prompter.shown().isEmpty());
    const DataFileReadResult result = h.read();
    QCOMPARE(result.outcome, Outcome::Opened);
    QCOMPARE(result.signature, SignatureState::Valid);
    QCOMPARE(result.identity, Identity);
    QCOMPARE(result.processedBlocks, records.size());
    QCOMPARE(h.records, asReadBack(records));
    QVERIFY(h.state.FileOpened && h.state.SignatureValid && !h.state.FileReadInProgress);
    QVERIFY(h.prompter.shown().isEmpty());
    // A successful open makes one reset; a rejected header makes none and a refused signature
    // makes two.
    QCOMPARE(h.resets, 1);
    QCOMPARE(h.count, quint64(records.size()));
    QCOMPARE(h.memo.last(), QStringLiteral("countAddDataRecord = %1").arg(records.size()));
    // The last log entry belongs to record 10, whose single reading gives the length 1.
    QCOMPARE(h.readErrors().last(),
             QStringLiteral("Record #10; Length(CurrDataRec.SensorData) = 1; countAddDataRecord = 10"));
    // The labels come from the identity read from the header: hardware version 3, software 1.05,
    // and serial 42 padded to 00042.
    const IdentityLabels labels = IdentityLabels::fromFile(result.identity);
    QCOMPARE(
        (QStringList{labels.LabelDevType, labels.LabelDevSerialNum, labels.LabelDevHwVersion,
                     labels.LabelDevSwVersion}),
        (QStringList{"Устройство: ОРВЕКС2", "Серийный №: 00042", "Аппаратная версия: 3", "Версия ПО: 1.05"}));
}

void TestDataFile::header_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("title with more") << 0 << DataFileFormat::Title + " (копия)" << true;
    QTest::newRow("title shorter") << 0 << DataFileFormat::Title.chopped(1) << false;
    QTest::newRow("warning with more") << 4 << DataFileFormat::Warning + "!" << true;
    QTest::newRow("warning other") << 4 << "Предупреждение" << false;
    QTest::newRow("no software version") << 1 << "Аппаратная версия: 3; серийный №: 00042" << false;
    QTest::newRow("version without point")
        << 1 << "Аппаратная версия: 3; версия ПО: 105; серийный №: 00042" << false;
    QTest::newRow("serial not a number")
        << 1 << "Аппаратная версия: 3; версия ПО: 1.05; серийный №: 4x" << false;
    QTest::newRow("line 3") << 2 << "Записан 09.12.2024" << false;
    QTest::newRow("lines 4 and 6 any") << 3 << "что угодно" << true;
}

void TestDataFile::header() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    ReadHarness h;
    QStringList lines = fileLines({record(1, 0, 1)}, Comma, false);
    lines[line] = text;
    writeLines(h.path(), lines);
    const DataFileReadResult result = h.read();
    QCOMPARE(result.headerGood, accepted);
    // A rejected header stops before any reset, so the program's data stays as it was.
    if (!accepted) {
        QCOMPARE(result.outcome, Outcome::NotDataFile);
        QCOMPARE(h.prompter.lastText(), "Файл " + h.path() + "\r\nне является файлом данных или поврежден");
        QCOMPARE(h.prompter.shown().last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(h.resets, 0);
    }
}

void TestDataFile::blockChecks_data() {
    QTest::addColumn<bool>("logger");
    QTest::addColumn<int>("tkType");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("errors");
    // Each row replaces from with to in the second block's position line P or value line V, in an
    // unsigned two-record file.
    const int P = SecondPosition, V = SecondValue;
    QTest::newRow("value line without tab") << false << 0 << V << "\t10:05"
                                            << "10:05" << QStringList{"s1<>\"N\""};
    QTest::newRow("time length") << false << 0 << V << "10:05:02"
                                 << "10:05:2" << QStringList{"s2 Tab symbol not found"};
    QTest::newRow("time format") << false << 0 << V << "10:05:02"
                                 << "10-05-02" << QStringList{"s2 wrong time format"};
    QTest::newRow("hour") << false << 0 << V << "10:05:02"
                          << "1x:05:02" << QStringList{"s2 wrong anHour val"};
    QTest::newRow("minute") << false << 0 << V << "10:05:02"
                            << "10:x5:02" << QStringList{"s2 wrong aMinute val"};
    QTest::newRow("second") << false << 0 << V << "10:05:02"
                            << "10:05:x2" << QStringList{"s2 wrong aSecond val"};
    // A time of day that does not exist drops the block like one that is no number.
    QTest::newRow("hour 25") << false << 0 << V << "10:05:02"
                             << "25:05:02" << QStringList{"s2 wrong anHour val"};
    QTest::newRow("hour 24") << false << 0 << V << "10:05:02"
                             << "24:00:00" << QStringList{"s2 wrong anHour val"};
    QTest::newRow("hour -1") << false << 0 << V << "10:05:02"
                             << "-1:05:02" << QStringList{"s2 wrong anHour val"};
    QTest::newRow("minute 60") << false << 0 << V << "10:05:02"
                               << "10:60:02" << QStringList{"s2 wrong aMinute val"};
    QTest::newRow("second 60") << false << 0 << V << "10:05:02"
                               << "10:05:60" << QStringList{"s2 wrong aSecond val"};
    // A record number followed by other characters, or by 256 blanks, leaves no tab where the
    // reader looks for one.
    QTest::newRow("record number") << false << 0 << P << "N2\t"
                                   << "N2x\t" << QStringList{"s1 Tab symbol not found"};
    QTest::newRow("256 blanks") << false << 0 << P << "N2\t"
                                << "N2" + QString(256, u' ') + "\t" << QStringList{"s1 Tab symbol not found"};
    // Date faults of form or digits drop only the block. A well-formed but impossible date ends
    // the reading instead, as damagedFiles shows.
    QTest::newRow("date format") << false << 0 << P << "15.03.2024"
                                 << "15/03/2024" << QStringList{"s1 wrong дата замера"};
    QTest::newRow("day") << false << 0 << P << "15.03.2024"
                         << "x5.03.2024" << QStringList{"s1 wrong aSecond val"};
    QTest::newRow("month") << false << 0 << P << "15.03.2024"
                           << "15.x3.2024" << QStringList{"s1 wrong aMonth val"};
    QTest::newRow("year") << false << 0 << P << "15.03.2024"
                          << "15.03.x024" << QStringList{"s1 wrong aYear val"};
    // Cutting the line right after its identification field leaves neither the following tabs nor
    // the positions.
    QTest::newRow("no tab after identification")
        << false << 0 << P << "---\t\t\tN дат.\t100\t200\t300\t"
        << "---" << QStringList{"s1 (Copy(s1, 1, 9) <> \"метка:   \""};
    // A broken marker before the chain number is reported with the record's padded label.
    QTest::newRow("chain number marker")
        << false << 0 << P << "\"; №"
        << "\" №" << QStringList{"Invalid chain number for chain: КОСА-2    "};
    QTest::newRow("logger number marker")
        << true << 0 << P << "\"; коса №"
        << "\" коса №" << QStringList{"Invalid chain number for logger: ЛОГГЕР 2  "};
    // With tkType 1 the chain number is kept and written, here 102 for record 2.
    QTest::newRow("chain number no integer")
        << false << 1 << P << "№102"
        << "№1x2" << QStringList{"Invalid chain number for chain: КОСА-2    "};
    // The logger parameter text needs at least 30 characters, and the chain's at least 10, before
    // its fields are parsed.
    QTest::newRow("logger parameters short")
        << true << 0 << V << "датч.:3; ош.:3; U:3,65В; пер.:6ч; зам.:1234"
        << "датч.:3" << QStringList{"s2 длина строки параметров логгера < 30"};
    QTest::newRow("logger sensor count") << true << 0 << V << "датч.:3"
                                         << "датч.:x" << QStringList{"s2 \"количество датчиков\""};
    QTest::newRow("logger error code") << true << 0 << V << "ош.:3"
                                       << "ош.:x" << QStringList{"s2 \"LoggerErrCode\""};
    QTest::newRow("logger voltage") << true << 0 << V << "U:3,65"
                                    << "U:3,6x" << QStringList{"s2 \"LoggerVcc\""};
    QTest::newRow("logger period") << true << 0 << V << "пер.:6ч"
                                   << "пер.:xч" << QStringList{"s2 \"LoggerMeasPeriod\""};
    QTest::newRow("logger count") << true << 0 << V << "зам.:1234"
                                  << "зам.:12x4" << QStringList{"s2 \"LoggerMeasCount\""};
    QTest::newRow("chain parameters short") << false << 0 << V << "датчиков:3"
                                            << "дат" << QStringList{"s2 длина строки параметров косы < 10"};
    QTest::newRow("chain sensor count") << false << 0 << V << "датчиков:3"
                                        << "датчиков:x" << QStringList{"s2 \"количество датчиков\""};
    // The sensor count must fit a byte, so 256 is rejected in the same way as a non-number.
    QTest::newRow("sensor count above 255") << false << 0 << V << "датчиков:3"
                                            << "датчиков:256" << QStringList{"s2 \"количество датчиков\""};
    QTest::newRow("position unit") << false << 0 << P << "N дат."
                                   << "M дат." << QStringList{"s2 \"N дат./L, м\""};
    QTest::newRow("value unit") << false << 0 << V << "T, °C"
                                << "T, C" << QStringList{"s2 \"T, °C\""};
    // A bad field reports how many readings were parsed before it, here 1, followed by a second
    // entry holding the rest of the line from the bad field on.
    QTest::newRow("distance")
        << false << 0 << P << "\t200\t"
        << "\t2x0\t"
        << QStringList{
               "s1 \"номера/расстояния датчиков - goto parceNextRecord\"; Length(CurrDataRec.SensorData) = 1",
               "2x0\t300\t"};
    QTest::newRow("temperature")
        << false << 0 << V << "\t-4,75\t"
        << "\t-4,7x\t"
        << QStringList{
               "s2 \"значения температуры - goto parceNextRecord\"; Length(CurrDataRec.SensorData) = 1",
               "-4,7x\t-4,25\t"};
    // Without the tab after the last value, two of the three readings are in when the block is
    // dropped.
    QTest::newRow("temperature without tab")
        << false << 0 << V << "\t-4,25\t"
        << "\t-4,25"
        << QStringList{
               "s2 \"значения температуры - goto parceNextRecord\"; Length(CurrDataRec.SensorData) = 2"};
}

void TestDataFile::blockChecks() {
    QFETCH(bool, logger);
    QFETCH(int, tkType);
    QFETCH(int, line);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, errors);
    ReadHarness h;
    QStringList lines = twoRecordLines(logger, tkType);
    // Guards the row itself: a from text absent from the line would let the test pass without
    // anything being changed.
    QVERIFY2(lines[line].contains(from), qPrintable(lines[line]));
    lines[line].replace(from, to);
    writeLines(h.path(), lines);
    const DataFileReadResult result = h.read();
    QCOMPARE(result.outcome, Outcome::Opened); // after the missing-signature question
    QCOMPARE(result.signature, SignatureState::Missing);
    // The first record is kept; the changed block is neither added nor counted as processed.
    QCOMPARE(h.records.size(), 1);
    QCOMPARE(result.processedBlocks, 1);
    // The entries after the first must match the row's messages exactly and in order.
    QCOMPARE(h.readErrors().mid(1), errors);
}

void TestDataFile::damagedFiles_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // An impossible calendar date, a year of 0 or -1, or an empty block line each end the whole
    // reading, unlike the block-level faults in blockChecks.
    QTest::newRow("30 February") << SecondPosition << "15.03.2024"
                                 << "30.02.2024";
    QTest::newRow("year 0") << SecondPosition << "15.03.2024"
                            << "15.03.0000";
    QTest::newRow("year -1") << SecondPosition << "15.03.2024"
                             << "15.03.-001";
    QTest::newRow("empty position line") << SecondPosition << "*"
                                         << "";
    QTest::newRow("empty value line") << SecondValue << "*"
                                      << "";
}

void TestDataFile::damagedFiles() {
    QFETCH(int, line);
    QFETCH(QString, from);
    QFETCH(QString, to);
    ReadHarness h;
    QStringList lines = twoRecordLines(false);
    // A from of * marks rows that replace the whole line rather than part of it.
    if (from == "*")
        lines[line] = to;
    else
        lines[line].replace(from, to);
    writeLines(h.path(), lines);
    const DataFileReadResult result = h.read();
    QCOMPARE(result.outcome, Outcome::Damaged);
    QCOMPARE(h.prompter.lastText(), "Файл " + h.path() + "\r\nне является файлом данных или поврежден");
    QCOMPARE(h.records.size(), 1); // what was read before stays
    // A damaged reading leaves the file marked as not opened and the reading as finished.
    QVERIFY(!h.state.FileOpened && !h.state.FileReadInProgress);
}

void TestDataFile::signatures_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("signature");
    // Each row gives how the file is changed, the answer queued for the signature question, and
    // the expected outcome and signature state.
    QTest::newRow("valid") << "" << int(Prompter::Yes) << int(Outcome::Opened) << int(SignatureState::Valid);
    QTest::newRow("lower case") << "lower" << int(Prompter::Yes) << int(Outcome::Opened)
                                << int(SignatureState::Invalid);
    QTest::newRow("no signature, go on")
        << "unsigned" << int(Prompter::Yes) << int(Outcome::Opened) << int(SignatureState::Missing);
    QTest::newRow("no signature, refused")
        << "unsigned" << int(Prompter::No) << int(Outcome::Refused) << int(SignatureState::Missing);
    QTest::newRow("blank line only") << "blank" << int(Prompter::Yes) << int(Outcome::Opened)
                                     << int(SignatureState::Missing);
    // A signed file with no block keeps a valid signature but reports that it holds no data.
    QTest::newRow("no block") << "empty" << int(Prompter::Yes) << int(Outcome::NoData)
                              << int(SignatureState::Valid);
    QTest::newRow("blocks of other letters")
        << "letters" << int(Prompter::Yes) << int(Outcome::Opened) << int(SignatureState::Valid);
    QTest::newRow("only other letters")
        << "only letters" << int(Prompter::Yes) << int(Outcome::Opened) << int(SignatureState::Valid);
    // A file with no lines fails the header check before its signature is looked at.
    QTest::newRow("empty file") << "nothing" << int(Prompter::Yes) << int(Outcome::NotDataFile)
                                << int(SignatureState::Missing);
}

void TestDataFile::signatures() {
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(int, outcome);
    QFETCH(int, signature);
    ReadHarness h;
    QList<TOrvex2DataRec> records{record(1, 0, 2), record(2, 1, 1, true)};
    if (change == "empty")
        records.clear();
    // Only the unsigned and blank variants are written without a signature.
    QStringList lines = fileLines(records, Comma, change != "unsigned" && change != "blank");
    if (change == "lower") {
        // Lower-casing must change the signature line, or the invalid case would test nothing.
        QVERIFY2(lines.last() != lines.last().toLower(), "the fixture's signature needs a letter");
        lines.last() = lines.last().toLower();
    }
    if (change == "blank")
        lines.append(" ");
    // The first line of each block is made to start with a character other than N: X in the first
    // block, and n or 1 in the second. The two blocks follow the lines of an empty unsigned file,
    // a blank line is added, and the signature is recomputed so that it stays valid.
    if (change.endsWith("letters")) {
        lines[6][0] = u'X';
        lines[9][0] = change == "letters" ? u'n' : u'1';
        lines = fileLines({}, Comma, false) + lines.mid(6, 6);
        lines.append(" ");
        QString s;
        // Each line's CP1251 bytes extend the signature of the lines before it, starting from an
        // empty string and including the blank line.
        for (const QString &l : lines)
            s = NextSignature(Cp1251::encode(l), s);
        lines.append(s);
    }
    if (change == "nothing")
        lines.clear();
    writeLines(h.path(), lines);
    h.prompter.enqueue(Prompter::Button(answer));
    const DataFileReadResult result = h.read();
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(int(result.signature), signature);
    QCOMPARE(h.state.SignatureValid, signature == int(SignatureState::Valid));
    // The missing-signature question, with Yes and No buttons, is also asked for an invalid
    // signature. A file rejected by its header never reaches it.
    if (signature != int(SignatureState::Valid) && outcome != int(Outcome::NotDataFile)) {
        QCOMPARE(h.prompter.shown().last().text,
                 "Файл " + h.path() +
                     "\r\nне имеет электронной подписи!\r\nДанные не имеют юридической "
                     "силы.\r\nВсе равно продолжить?");
        QCOMPARE(h.prompter.shown().last().buttons, Prompter::Buttons(Prompter::Yes) | Prompter::No);
    }
    // Refusing undoes the load: a second reset, no records and no opened file.
    if (outcome == int(Outcome::Refused)) {
        QCOMPARE(h.resets, 2);
        QVERIFY(h.records.isEmpty());
        QVERIFY(!h.state.FileOpened);
    }
    if (outcome == int(Outcome::NoData))
        QCOMPARE(h.prompter.lastText(), "Файл " + h.path() + "\r\nне содержит данных");
    // Both blocks with odd first letters still count as processed, but only the block starting
    // with n yields a record.
    if (change.endsWith("letters")) {
        QCOMPARE(result.processedBlocks, 2);
        QCOMPARE(h.records.size(), change == "letters" ? 1 : 0); // "n" is read like "N"
    }
}

void TestDataFile::everyChangedLineChangesTheSignature() {
    // Signed, so the last line is the signature and every other line feeds it.
    const QStringList lines = fileLines({record(1, 0, 2), record(2, 2, 1, true)}, Comma);
    // Feeds the lines as CP1251 with CRLF endings through the signed reader, stopping before the
    // signature line, and returns the running signature.
    auto signatureOf = [](const QStringList &ls) {
        QByteArray bytes;
        for (const QString &l : ls)
            bytes += Cp1251::encode(l) + "\r\n";
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        SignedLineReader in(buffer);
        for (qsizetype i = 0; i + 1 < ls.size(); ++i)
            in.ReadSignedLine();
        return in.RunningSignature();
    };
    // Before any change is tried, this confirms that the reader's running signature equals the
    // written one.
    QCOMPARE(signatureOf(lines), lines.last());
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // Changing the first and the last character shows that both ends of every line count
        // toward the signature. For one-character lines, such as the tab and blank lines, both
        // positions are the same.
        for (qsizetype at : {qsizetype(0), lines[i].size() - 1}) {
            QStringList changed = lines;
            // A 7 becomes 8 and any other character becomes 7, so the character always differs
            // from before.
            changed[i][at] = changed[i][at] == u'7' ? u'8' : u'7';
            // The message names the changed line counting from 1.
            QVERIFY2(signatureOf(changed) != lines.last(), qPrintable(QStringLiteral("line %1").arg(i + 1)));
        }
    }
}

// A file saved where the decimal separator is a comma opens where it is a point: every record,
// every reading.
void TestDataFile::commaWrittenPointRead() {
    ReadHarness h(Point);
    const QList<TOrvex2DataRec> records{record(1, 0, 2), record(2, 0, 2, true)};
    writeLines(h.path(), fileLines(records, Comma));
    const DataFileReadResult result = h.read();
    QCOMPARE(result.outcome, Outcome::Opened);
    QCOMPARE(result.signature, SignatureState::Valid);
    // Reading comma values under the point setting must give the same floats in every record and
    // reading.
    QCOMPARE(h.records, asReadBack(records));
}

void TestDataFile::independentFixturesRead_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("pointSystem");
    QTest::newRow("comma file, comma system") << "chain-logger-comma.ox2" << false;
    QTest::newRow("comma file, point system") << "chain-logger-comma.ox2" << true;
    QTest::newRow("point file, point system") << "chain-logger-point.ox2" << true;
    QTest::newRow("point file, comma system") << "chain-logger-point.ox2" << false;
}

void TestDataFile::independentFixturesRead() {
    QFETCH(QString, fixture);
    QFETCH(bool, pointSystem);
    ReadHarness h(pointSystem ? Point : Comma);
    // Reads the fixture path directly instead of a file the harness wrote, so the reader is
    // checked against text produced independently.
    const DataFileReadResult result = ReadDataFile(independentFixture(fixture), h.context);
    QCOMPARE(result.outcome, Outcome::Opened);
    QCOMPARE(result.signature, SignatureState::Valid);
    QCOMPARE(result.identity, FixtureIdentity);
    QCOMPARE(result.processedBlocks, 2);
    // Exact equality shows that the 02:30 and 02:15 times come back unchanged.
    QCOMPARE(h.records, fixtureRecords());
    // A valid signature means no question is asked.
    QVERIFY(h.prompter.shown().isEmpty());
}

void TestDataFile::independentFixturesWritten_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("time");
    QTest::newRow("comma") << "chain-logger-comma.ox2" << QChar(u',') << QChar(u':');
    QTest::newRow("point") << "chain-logger-point.ox2" << QChar(u'.') << QChar(u':');
    // Times are written with a colon whatever the system's time separator.
    QTest::newRow("comma, time separator '.'") << "chain-logger-comma.ox2" << QChar(u',') << QChar(u'.');
    QTest::newRow("point, time separator '-'") << "chain-logger-point.ox2" << QChar(u'.') << QChar(u'-');
}

void TestDataFile::independentFixturesWritten() {
    QFETCH(QString, fixture);
    QFETCH(QChar, decimal);
    QFETCH(QChar, time);
    // The rows vary only the decimal and time separators; the second argument stays a point.
    const FormatSettings fs = FormatSettings::with(decimal, u'.', time);
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    const QString name = dir.filePath("written.ox2");
    QVERIFY(SaveDataFile(name, fixtureRecords(), FixtureIdentity, fs, prompter, SavedAt));
    const QByteArray written = fileBytes(name), expected = fileBytes(independentFixture(fixture));
    // An empty expected file would make the comparisons below meaningless, so it fails here first.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(Cp1251::decode(written), Cp1251::decode(expected)); // shows the first difference
    // The byte comparison catches any difference that survives decoding unseen.
    QCOMPARE(written, expected);
}

// Records at the limits of the time of day: 23:59:59 is read, 24:00:00, 23:60:00 and 23:59:60
// are dropped, and the signature over all four blocks is valid.
void TestDataFile::timeLimitsFixture() {
    ReadHarness h;
    const DataFileReadResult result = ReadDataFile(independentFixture("time-limits.ox2"), h.context);
    QCOMPARE(result.outcome, Outcome::Opened);
    QCOMPARE(result.signature, SignatureState::Valid);
    // Dropped blocks do not count as processed: of the four, only the 23:59:59 block does.
    QCOMPARE(result.processedBlocks, 1);
    QCOMPARE(h.records.size(), 1);
    QCOMPARE(h.records[0].MeasTime, MeasDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    // After the kept record's entry comes one message per dropped block, in file order: hour 24,
    // minute 60 and second 60.
    QCOMPARE(h.readErrors(),
             (QStringList{"Record #1; Length(CurrDataRec.SensorData) = 1; countAddDataRecord = 1",
                          "s2 wrong anHour val", "s2 wrong aMinute val", "s2 wrong aSecond val"}));
}

// Records taken from a file whose reading did not end with a valid signature are never saved
// as a signed file; records of a signed file are, with the identity of the file's controller.
void TestDataFile::savingFollowsTheRecords_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("saved");
    const QStringList signedLines = fixtureLines();
    // Dropping the last two lines removes the blank line and the signature.
    const QStringList unsignedLines = signedLines.mid(0, signedLines.size() - 2);
    // A value edited, then a block with an impossible date added: the reading ends as damaged
    // with the edited records in the program.
    QStringList damaged = changedFixtureLines(7, "12,75", "22,75");
    // The chain position line is copied with 30 February and inserted at index 12, after the
    // logger block, together with the edited value line and a closing tab line.
    QString impossible = damaged[6];
    impossible.replace("31.03.2024", "30.02.2024");
    damaged.insert(12, impossible);
    damaged.insert(13, damaged[7]);
    damaged.insert(14, "\t");
    QTest::newRow("signed") << signedLines << "" << int(Outcome::Opened) << true;
    // An edited value breaks the signature, yet the reading still ends as opened.
    QTest::newRow("signature wrong") << changedFixtureLines(7, "12,75", "22,75") << "" << int(Outcome::Opened)
                                     << false;
    QTest::newRow("unsigned") << unsignedLines << "" << int(Outcome::Opened) << false;
    QTest::newRow("damaged") << damaged << "" << int(Outcome::Damaged) << false;
    // Cancelling after the first block leaves records in the program, but no valid signature.
    QTest::newRow("cancelled") << signedLines << "cancel" << int(Outcome::Cancelled) << false;
    QTest::newRow("store commit failed")
        << signedLines << "commit fails" << int(Outcome::StoreFailed) << false;
}

void TestDataFile::savingFollowsTheRecords() {
    QFETCH(QStringList, lines);
    QFETCH(QString, how);
    QFETCH(int, outcome);
    QFETCH(bool, saved);
    ReadHarness h;
    writeLines(h.path(), lines);
    // The cancel flag is set once the first block is processed, so the reading stops with that
    // record loaded.
    if (how == "cancel")
        h.context.blockProcessed = [&h](int blocks) { h.cancel = blocks == 1; };
    if (how == "commit fails")
        h.context.commitRecords = [] { return QStringLiteral("disk I/O error"); };
    QCOMPARE(int(h.read().outcome), outcome);
    // Every row leaves records behind, so any refusal below comes from their origin and not from
    // an empty list.
    QVERIFY(!h.records.isEmpty());

    ScriptedPrompter prompter;
    const QString copy = h.path("copy.ox2");
    // h.origin carries what the reading learned: the controller identity and whether the records
    // may be saved signed.
    const QString written = SaveDataFileAccepted(copy, h.records, h.origin, Comma, prompter);
    QCOMPARE(written.isEmpty(), !saved);
    QCOMPARE(QFile::exists(copy), saved);
    if (saved) {
        // The header names the fixture's controller, not Identity: hardware version 2, software
        // 0x0107 written as 1.07, and serial 7 written as 00007.
        QCOMPARE(readLines(copy)[1],
                 QStringLiteral("Аппаратная версия: 2; версия ПО: 1.07; серийный №: 00007"));
        return;
    }
    // The refusal text breaks its line with a bare \n, unlike the reading prompts, which use \r\n.
    QCOMPARE(prompter.lastText(), QStringLiteral("Данные не имеют юридической силы.\nСохранение запрещено"));
    QCOMPARE(prompter.shown().last().caption, QStringLiteral("Внимание!"));
}

// The store cannot commit the file's records: the reading reports the store's error and no
// opened file, asks nothing more, and counts the file as not opened.
void TestDataFile::failedCommitIsAFailedOpen() {
    ReadHarness h;
    writeLines(h.path(), fileLines({record(1, 0, 1)}, Comma, false));
    // Counting the calls shows the store is asked to commit exactly once.
    int commits = 0;
    h.context.commitRecords = [&commits] {
        ++commits;
        return QStringLiteral("database is locked");
    };
    const DataFileReadResult result = h.read();
    QCOMPARE(result.outcome, Outcome::StoreFailed);
    QCOMPARE(commits, 1);
    QCOMPARE(h.prompter.shown().size(), 1); // no missing-signature question after it
    QCOMPARE(h.prompter.lastText(), QStringLiteral("database is locked"));
    // The store error is shown under the program caption rather than the warning caption.
    QCOMPARE(h.prompter.shown().last().caption, QStringLiteral("ОРВЕКС2"));
    QVERIFY(!h.state.FileOpened && !h.state.FileReadInProgress);
}

void TestDataFile::openingLeftToTheImplementer() {
    ReadHarness h;
    QStringList lines = fileLines({record(1, 1, 2)}, Comma, false);
    lines[6].replace("КОСА-1    ", "КОРОТКАЯ");   // a label of other than ten characters
    lines[7].replace("датчиков:2", "датчиков:5"); // more sensors than readings
    lines.append(fileLines({record(2, 2, 1)}, Comma, false).mid(6));
    lines[9].replace("КОСА-2    ", "ОЧЕНЬ ДЛИННАЯ КОСА"); // and of more
    writeLines(h.path(), lines);
    // None of these mismatches is rejected: each label is taken as written, the stated sensor
    // count is kept, and the readings stay at the number actually found.
    QCOMPARE(h.read().outcome, Outcome::Opened);
    QCOMPARE(h.records.size(), 2);
    QCOMPARE(h.records[0].LTkLabel, QStringLiteral("КОРОТКАЯ"));
    // The chain numbers of tkType 1 and 2 are read from the lines: 100 plus the record number.
    QCOMPARE(h.records[0].TkNum, quint16(101));
    QCOMPARE(h.records[0].SensorCount, quint8(5));
    QCOMPARE(h.records[0].SensorData.size(), 2);
    // shownReadings follows the readings present, 2, and not SensorCount, 5.
    QCOMPARE(h.records[0].shownReadings(), 2);
    QCOMPARE(h.records[1].LTkLabel, QStringLiteral("ОЧЕНЬ ДЛИННАЯ КОСА"));
    QCOMPARE(h.records[1].TkNum, quint16(102));
}

// The window is told how far the reading is and lets events run before the first block and then
// at most every 50 ms, never per block; the last report is the whole file.
void TestDataFile::progressIsPacedOverTheFile() {
    ReadHarness h;
    QList<TOrvex2DataRec> records;
    // 400 signed blocks of four readings give many chances for a per-block report, which the
    // checks below rule out.
    for (quint32 n = 1; n <= 400; ++n)
        records.append(record(n, 0, 4));
    writeLines(h.path(), fileLines(records, Comma));
    QList<DataFileReadProgress> reports;
    int eventRounds = 0;
    h.context.progress = [&](const DataFileReadProgress &p) { reports.append(p); };
    h.context.processEvents = [&] { ++eventRounds; };
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(h.read().outcome, Outcome::Opened);
    const qint64 elapsedMs = timer.elapsed();

    const qint64 size = QFileInfo(h.path()).size();
    QVERIFY(eventRounds >= 1);
    // The limit is one round before the first block plus one per full 50 ms: a reading of 120 ms
    // allows at most 120 / 50 + 1 = 3 rounds.
    QVERIFY2(eventRounds <= elapsedMs / 50 + 1,
             qPrintable(QStringLiteral("%1 event rounds in %2 ms").arg(eventRounds).arg(elapsedMs)));
    // There is one progress report per event round, plus the final report for the whole file.
    QCOMPARE(reports.size(), eventRounds + 1);
    QCOMPARE(reports.front().processedBlocks, 0);
    QCOMPARE(reports.back().processedBlocks, 400);
    QCOMPARE(reports.back().bytesRead, size);
    for (const DataFileReadProgress &p : reports) {
        QCOMPARE(p.totalBytes, size);
        // bytesRead is above zero even in the report with no block processed, and never beyond the
        // file size.
        QVERIFY(p.bytesRead > 0 && p.bytesRead <= size);
    }
}

void TestDataFile::cancelDisconnectAndStoreFailure() {
    {
        ReadHarness h;
        writeLines(h.path(), fileLines({record(1, 0, 1), record(2, 0, 1), record(3, 0, 1)}, Comma));
        // Cancel is requested after the second of three blocks. The reading keeps two records,
        // clears the flag and asks nothing.
        h.context.blockProcessed = [&h](int blocks) { h.cancel = blocks == 2; };
        const DataFileReadResult result = h.read();
        QCOMPARE(result.outcome, Outcome::Cancelled);
        QCOMPARE(h.records.size(), 2);
        QVERIFY(!h.cancel && !h.state.FileReadInProgress);
        QVERIFY(h.prompter.shown().isEmpty());
    }
    {
        ReadHarness h;
        writeLines(h.path(), fileLines({record(1, 0, 1)}, Comma));
        bool disconnected = false;
        // With a controller attached, opening a file first asks whether to disconnect, because the
        // program's data will be cleared.
        h.context.controllerAttached = [] { return true; };
        h.context.disconnect = [&] { disconnected = true; };
        h.prompter.enqueue(Prompter::No);
        // Declining ends the reading without a reset.
        QCOMPARE(h.read().outcome, Outcome::Declined);
        QCOMPARE(h.resets, 0);
        QCOMPARE(
            h.prompter.lastText(),
            QStringLiteral(
                "Отключиться от устройства для открытия файла (текущие данные программы будут очищены)?"));
        // The second read, with no answer queued, disconnects and opens the file.
        QCOMPARE(h.read().outcome, Outcome::Opened);
        QVERIFY(disconnected);
    }
    {
        ReadHarness h;
        writeLines(h.path(), fileLines({record(1, 0, 1), record(2, 0, 1)}, Comma));
        // A store exception while adding the second record ends the reading as damaged, with the
        // first record kept.
        h.context.addRecord = [&h](const TOrvex2DataRec &r) {
            if (r.MeasNum == 2)
                throw SqliteError(QStringLiteral("disk I/O error"));
            h.records.append(r);
        };
        QCOMPARE(h.read().outcome, Outcome::Damaged);
        QCOMPARE(h.records.size(), 1);
    }
    ReadHarness h;
    // A .txt name is turned away as not a data file. An upper-case .OX2 extension is accepted and
    // fails only when the file is accessed.
    QCOMPARE(h.read(QStringLiteral("data.txt")).outcome, Outcome::NotDataFile);
    QCOMPARE(h.read(QStringLiteral("missing.OX2")).outcome, Outcome::NoAccess);
    QCOMPARE(h.prompter.lastText(),
             "Ошибка при доступе к файлу " + h.path("missing.OX2") + "\r\nВозможно файл не существует");
}

void TestDataFile::saving() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    const QList<TOrvex2DataRec> records{record(1, 0, 1)};
    RecordsOrigin origin{Identity, true};

    // A .txt name is saved with the .ox2 extension, and the written path is returned.
    const QString saved = SaveDataFileAccepted(dir.filePath("a.txt"), records, origin, Comma, prompter);
    QCOMPARE(saved, dir.filePath("a.ox2"));
    // Eleven lines: six header lines, one three-line block, the blank line and the signature.
    QCOMPARE(readLines(saved).size(), 11);

    // No answers the overwrite question, so the save returns an empty path and the file keeps its
    // old content.
    prompter.enqueue(Prompter::No);
    writeLines(saved, {"old"});
    QCOMPARE(SaveDataFileAccepted(saved, records, origin, Comma, prompter), QString());
    QCOMPARE(prompter.lastText(), "Файл " + saved + " уже существует.\r\nЗаменить?");
    QCOMPARE(readLines(saved), QStringList{"old"});

    // Records from an origin that may not be signed are refused with the no-legal-force message.
    origin.signable = false;
    QCOMPARE(SaveDataFileAccepted(saved, records, origin, Comma, prompter), QString());
    QCOMPARE(prompter.lastText(), QStringLiteral("Данные не имеют юридической силы.\nСохранение запрещено"));

    // A write that fails half-way (the file size limit stands in for a full disk): the file
    // that was there stays as it was.
    {
        // Ignoring SIGXFSZ makes a write over the limit fail with an error instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Lowers only the soft limit, to 2000 bytes, and keeps the hard limit, so the old limit
        // can be restored.
        const rlimit small{2000, old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
        QList<TOrvex2DataRec> many;
        // 100 records of 20 readings each run far past 2000 bytes.
        for (quint32 n = 1; n <= 100; ++n)
            many.append(record(n, 0, 20));
        const bool written = SaveDataFile(saved, many, Identity, Comma, prompter);
        // The limit is restored before any check, so a failed assertion cannot leave it in place.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(!written);
        QCOMPARE(prompter.lastText(), "Критическая ошибка при сохранении файла " + saved);
        // The old file keeps its one line, so the failed save left it untouched.
        QCOMPARE(readLines(saved), QStringList{"old"});
    }

    // A folder that cannot be made: the file is not created and the old one is untouched.
    writeLines(dir.filePath("plain"), {"x"});
    const QString impossible = dir.filePath("plain/sub/b.ox2");
    QVERIFY(!SaveDataFile(impossible, records, Identity, Comma, prompter));
    QCOMPARE(prompter.lastText(),
             "Не удалось создать файл " + impossible + "\r\nВозможно установлена защита от записи");
}

// Creates a QCoreApplication rather than a GUI application, so no window system is needed.
QTEST_GUILESS_MAIN(TestDataFile)
#include "test_datafile.moc"

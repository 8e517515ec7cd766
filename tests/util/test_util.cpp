/*
 * Checks the shared helpers: number parsing and padding under fixed and chosen FormatSettings, the
 * single-byte Cp1251 codec in both directions, EventLog line formatting and file handling, and
 * conversion between QDateTime and a count of days. Each _data slot supplies rows that its partner
 * slot fetches one at a time. fixedSettingsReadCommaOnPointSystem sets the default QLocale to C
 * for the rest of the process, so the tests after it run under that locale.
 */
#include "util/Cp1251Codec.h"
#include "util/DateTimeText.h"
#include "util/EventLog.h"
#include "util/IniFile.h"
#include "util/StringFunc.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <charconv>
#include <cstring>

class TestUtil : public QObject {
    Q_OBJECT
private slots:
    void isFloatStr_data();
    void isFloatStr();
    void padStr_data();
    void padStr();
    void removeSpacesKeepsTabs();
    void fixedSettingsReadCommaOnPointSystem();
    void strToFloat_data();
    void strToFloat();
    void plainNumbersReadAsFullConversion();

    void codecRoundTripsEveryByte();
    void codecKnownCharacters_data();
    void codecKnownCharacters();
    void codecUnknownCharacterBecomesQuestionMark();

    void logLineFormat_data();
    void logLineFormat();
    void logAppendsAndRecreatesDeletedFile();
    void logDisabledTouchesNothing();
    void logToUnwritableFileAnswersFalse();

    void daysRoundTrip();
};

void TestUtil::isFloatStr_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    // Under FixedFormatSettings a comma is the decimal separator, so 1.5 is rejected. Blanks
    // around and between the digits are allowed; a leading plus is not.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks and thousands") << "  1 000,5  " << true;
    QTest::newRow("point") << "1.5" << false;
    QTest::newRow("negative") << "-1,5" << true;
    QTest::newRow("plus") << "+1,5" << false;
    // An exponent may carry a sign, but it needs a mantissa before it and digits after it.
    QTest::newRow("exponent") << "1,5e3" << true;
    QTest::newRow("negative exponent") << "1,5E-03" << true;
    QTest::newRow("positive exponent") << "1,5E+03" << true;
    QTest::newRow("no mantissa") << "e5" << false;
    QTest::newRow("no exponent") << "1e" << false;
    QTest::newRow("minus alone") << "-" << false;
    QTest::newRow("two commas") << "1,2,3" << false;
    QTest::newRow("two exponents") << "1e5e3" << false;
    // Only blanks are skipped; a tab makes the text invalid.
    QTest::newRow("tab inside") << "1\t5" << false;
}

void TestUtil::isFloatStr() {
    QFETCH(QString, text);
    QFETCH(bool, result);
    QCOMPARE(IsFloatStr(text, FixedFormatSettings()), result);
}

void TestUtil::padStr_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("left");
    QTest::addColumn<QString>("result");
    // With left true the fill goes in front, with false behind; text as wide as width or wider
    // comes back unchanged.
    QTest::newRow("one digit") << "7" << 2 << true << "07";
    QTest::newRow("longer than width") << "123" << 2 << true << "123";
    QTest::newRow("five") << "5" << 5 << true << "00005";
    QTest::newRow("right") << "5" << 3 << false << "500";
    QTest::newRow("exact") << "12" << 2 << true << "12";
}

void TestUtil::padStr() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, left);
    QFETCH(QString, result);
    QCOMPARE(PadStr(text, u'0', width, left), result);
}

// Only the blank character is removed; the tab stays.
void TestUtil::removeSpacesKeepsTabs() { QCOMPARE(RemoveSpaces(" a b\tc "), QString("ab\tc")); }

void TestUtil::fixedSettingsReadCommaOnPointSystem() {
    // The C locale uses a point, so reading 3,25 here shows that FixedFormatSettings does not
    // follow the default locale.
    QLocale::setDefault(QLocale::c());
    bool ok = false;
    QCOMPARE(StrToFloat("3,25", FixedFormatSettings(), &ok), 3.25);
    QVERIFY(ok);
    QCOMPARE(FixedFormatSettings().dateSeparator, QChar(u'.'));
}

void TestUtil::strToFloat_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("comma") << "21,5" << QChar(u',') << true << 21.5;
    // A wrong separator, a bare separator or trailing text sets ok to false and returns 0.0.
    QTest::newRow("point with comma settings") << "21.5" << QChar(u',') << false << 0.0;
    QTest::newRow("point") << "-0.25" << QChar(u'.') << true << -0.25;
    QTest::newRow("exponent") << "1,5E-03" << QChar(u',') << true << 0.0015;
    QTest::newRow("blanks around") << " 7 " << QChar(u',') << true << 7.0;
    QTest::newRow("bare separator") << "," << QChar(u',') << false << 0.0;
    QTest::newRow("trailing text") << "1,5x" << QChar(u',') << false << 0.0;
}

void TestUtil::strToFloat() {
    QFETCH(QString, text);
    QFETCH(QChar, decimal);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // Starting good opposite to the expected flag proves that StrToFloat writes the flag in both
    // directions.
    bool good = !ok;
    const double got = StrToFloat(text, FormatSettings::with(decimal, u'.'), &good);
    QCOMPARE(good, ok);
    QCOMPARE(got, value);
}

// Numbers of up to 15 digits take a short way; every one must read as the correctly rounded
// conversion (from_chars) reads it, to the last bit.
void TestUtil::plainNumbersReadAsFullConversion() {
    // The fixed seed makes the 20000 numbers the same on every run, so a failure can be repeated.
    QRandomGenerator random(20261213);
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + int(random.bounded(15));
        QByteArray number;
        for (int d = 0; d < digits; ++d)
            number += char('0' + random.bounded(10));
        // decimals can equal digits, which puts the point first, as in .123; zero decimals leave
        // an integer such as 007.
        const int decimals = int(random.bounded(digits + 1));
        if (decimals > 0)
            number.insert(digits - decimals, '.');
        if (random.bounded(2))
            number.prepend('-');
        double expected = 0;
        // std::from_chars gives the correctly rounded double without regard to locale and serves
        // as the reference value.
        const auto [end, error] = std::from_chars(number.constBegin(), number.constEnd(), expected);
        QVERIFY(error == std::errc() && end == number.constEnd());
        // Each number is read once with a point and once with a comma as the decimal separator.
        for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
            QString text = QString::fromLatin1(number);
            text.replace(u'.', separator);
            bool ok = false;
            const double got = StrToFloat(text, FormatSettings::with(separator, u' '), &ok);
            // memcmp compares bit patterns, so a text such as -0.00 must give negative zero, and a
            // result off by one unit in the last place fails. The failing text is printed.
            QVERIFY2(ok && std::memcmp(&got, &expected, sizeof got) == 0, qPrintable(text));
        }
    }
}

void TestUtil::codecRoundTripsEveryByte() {
    for (int b = 0; b < 256; ++b) {
        const QChar ch = Cp1251::toUnicode(static_cast<unsigned char>(b));
        // This byte decodes to Cp1251::Replacement rather than a character of its own, so encoding
        // cannot give it back; every other byte must round-trip.
        if (b == 0x98) {
            QCOMPARE(ch, QChar(Cp1251::Replacement));
            continue;
        }
        QCOMPARE(static_cast<unsigned char>(Cp1251::fromUnicode(ch)), static_cast<unsigned char>(b));
    }
}

void TestUtil::codecKnownCharacters_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::newRow("А") << 0xC0 << 0x0410;
    QTest::newRow("я") << 0xFF << 0x044F;
    QTest::newRow("Ё") << 0xA8 << 0x0401;
    QTest::newRow("ё") << 0xB8 << 0x0451;
    QTest::newRow("№") << 0xB9 << 0x2116;
    QTest::newRow("°") << 0xB0 << 0x00B0;
    QTest::newRow("euro") << 0x88 << 0x20AC;
    QTest::newRow("ascii") << 0x41 << 0x41;
}

void TestUtil::codecKnownCharacters() {
    QFETCH(int, byte);
    QFETCH(int, unicode);
    // Each row goes through toUnicode, decode and encode, so all three paths must agree.
    QCOMPARE(int(Cp1251::toUnicode(static_cast<unsigned char>(byte)).unicode()), unicode);
    QCOMPARE(Cp1251::decode(QByteArray(1, char(byte))), QString(QChar(unicode)));
    QCOMPARE(Cp1251::encode(QString(QChar(unicode))), QByteArray(1, char(byte)));
}

void TestUtil::codecUnknownCharacterBecomesQuestionMark() {
    // The euro sign has a byte in the code page; ü and the CJK character do not, and each becomes
    // one question mark.
    QCOMPARE(Cp1251::encode(QStringLiteral("a€ü中")), QByteArray("a\x88??"));
    // Cyrillic letters, № and ° survive an encode followed by a decode.
    QCOMPARE(Cp1251::decode(Cp1251::encode(QStringLiteral("Коса №5, t°C"))), QStringLiteral("Коса №5, t°C"));
}

void TestUtil::logLineFormat_data() {
    QTest::addColumn<QChar>("dateSeparator");
    QTest::addColumn<QString>("line");
    // Day, month and year are joined by the settings' date separator, followed by the time with
    // three-digit milliseconds, a colon and the text.
    QTest::newRow("point") << QChar(u'.') << "09.12.2024 14:03:07.125: Changing state";
    QTest::newRow("slash") << QChar(u'/') << "09/12/2024 14:03:07.125: Changing state";
}

void TestUtil::logLineFormat() {
    QFETCH(QChar, dateSeparator);
    QFETCH(QString, line);
    const QDateTime when(QDate(2024, 12, 9), QTime(14, 3, 7, 125));
    QCOMPARE(EventLog::FormatLine(when, "Changing state", FormatSettings::with(u',', dateSeparator)), line);
}

void TestUtil::logAppendsAndRecreatesDeletedFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("orvex2.log");
    EventLog log(path, true, FormatSettings::with(u',', u'.'));
    // The fixed clock makes every stamp known in advance: 6 ms prints as 006.
    log.setClock([] { return QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6)); });
    log.LogEvent("one");
    log.LogEvent("two");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("02.01.2024 03:04:05.006: one\r\n02.01.2024 03:04:05.006: two\r\n"));
    file.close();
    QVERIFY(QFile::remove(path));
    // After the file is deleted, the next event creates it again holding only that line.
    log.LogEvent("three");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("02.01.2024 03:04:05.006: three\r\n"));
}

void TestUtil::logDisabledTouchesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("orvex2.log");
    EventLog log(path, false, FormatSettings::with(u',', u'.'));
    log.LogEvent("nothing");
    // With logging turned off, LogEvent does not even create the file.
    QVERIFY(!QFile::exists(path));
}

void TestUtil::logToUnwritableFileAnswersFalse() {
    EventLog log("/nonexistent-folder/orvex2.log", true, FormatSettings());
    // A failed write is reported through the return value; an exception would fail this test.
    QVERIFY(!log.WriteLogLine("lost"));
}

void TestUtil::daysRoundTrip() {
    // Days count from midnight of 1899-12-30: 1900-01-01 is 2 days later and noon adds 0.5, giving
    // 2.5.
    QCOMPARE(DateTimeToDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    QCOMPARE(DateTimeToDays(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9));
    // A round trip through the day count must give back the same second.
    QCOMPARE(DaysToDateTime(DateTimeToDays(t)), t);
}

QTEST_GUILESS_MAIN(TestUtil)
#include "test_util.moc"

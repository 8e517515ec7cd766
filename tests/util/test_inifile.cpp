/*
 * Checks IniFile, which reads and writes key=value text grouped in sections. Each read falls back
 * to the default it is given when the file, the section, the key or a readable value is missing.
 * Writes reach the file on save(), which rewrites it with CRLF line ends. Real numbers use the
 * decimal separator of the FormatSettings passed to the constructor. Each test builds its own file
 * in a QTemporaryDir, so no state is shared between tests.
 */
#include "util/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A failed open is recorded by QVERIFY, which returns only from this helper, so the calling test
// still runs on.
void writeText(const QString &path, const QByteArray &text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void missingFileGivesDefaults();
    void integers_data();
    void integers();
    void booleans_data();
    void booleans();
    void reals_data();
    void reals();
    void graphicSectionKeepsTrailingBlank();
    void writeReplacesAndAppends();
    void unwritableFileRaisesError();
};

void TestIniFile::missingFileGivesDefaults() {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("none.ini"));
    QCOMPARE(ini.ReadInteger("Main", "Width", 1000), 1000);
    QCOMPARE(ini.ReadBool("LoadingData", "Autoscroll", true), true);
    QCOMPARE(ini.ReadString("PrgSettings", "DataFiles", "/x/"), QString("/x/"));
}

void TestIniFile::integers_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("result");
    QTest::newRow("decimal") << QByteArray("640") << 640;
    QTest::newRow("negative") << QByteArray("-3000") << -3000;
    // Both the 0x and 0X prefixes read as hexadecimal: 0x1F is 16 + 15 = 31.
    QTest::newRow("hex") << QByteArray("0x1F") << 31;
    QTest::newRow("hex upper") << QByteArray("0X10") << 16;
    // Text that is not a whole number, or empty text, gives the default 7 passed in integers();
    // blanks around a number are ignored, as the next row shows.
    QTest::newRow("garbage") << QByteArray("12a") << 7;
    QTest::newRow("empty") << QByteArray("") << 7;
    QTest::newRow("blanks") << QByteArray("  42  ") << 42;
}

void TestIniFile::integers() {
    QFETCH(QByteArray, value);
    QFETCH(int, result);
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ini");
    // CRLF line ends here and LF only in booleans(): both must parse.
    writeText(path, "[Main]\r\nTop=" + value + "\r\n");
    QCOMPARE(IniFile(path).ReadInteger("Main", "Top", 7), result);
}

void TestIniFile::booleans_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("result");
    QTest::newRow("one") << QByteArray("1") << true;
    QTest::newRow("zero") << QByteArray("0") << false;
    // ReadBool reads an integer, so any non-zero value is true; a word such as true cannot be read
    // and gives back the default false.
    QTest::newRow("any non-zero") << QByteArray("-5") << true;
    QTest::newRow("word is unreadable") << QByteArray("true") << false;
}

void TestIniFile::booleans() {
    QFETCH(QByteArray, value);
    QFETCH(bool, result);
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ini");
    writeText(path, "[HighlightData]\nHighlightOutOfRangeData=" + value + "\n");
    QCOMPARE(IniFile(path).ReadBool("HighlightData", "HighlightOutOfRangeData", false), result);
}

void TestIniFile::reals_data() {
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("result");
    // The value must use the settings' decimal separator; with the other one it cannot be read and
    // the default -1.0 comes back.
    QTest::newRow("comma system, comma") << QChar(u',') << QByteArray("25,5") << 25.5;
    QTest::newRow("comma system, point") << QChar(u',') << QByteArray("25.5") << -1.0;
    QTest::newRow("point system, point") << QChar(u'.') << QByteArray("-5.25") << -5.25;
    QTest::newRow("point system, comma") << QChar(u'.') << QByteArray("-5,25") << -1.0;
}

void TestIniFile::reals() {
    QFETCH(QChar, decimal);
    QFETCH(QByteArray, value);
    QFETCH(double, result);
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ini");
    writeText(path, "[HighlightData]\nDataMaxLimit=" + value + "\n");
    const FormatSettings fs = FormatSettings::with(decimal, u'.');
    QCOMPARE(IniFile(path, fs).ReadFloat("HighlightData", "DataMaxLimit", -1.0), result);

    IniFile ini(path, fs);
    // WriteFloat uses the same separator, so 0.5 is stored as 0,5 under comma settings and as 0.5
    // under point settings; ReadString shows the raw text.
    ini.WriteFloat("HighlightData", "DataMinLimit", 0.5);
    ini.save();
    QCOMPARE(IniFile(path, fs).ReadString("HighlightData", "DataMinLimit", ""), QString("0") + decimal + "5");
}

void TestIniFile::graphicSectionKeepsTrailingBlank() {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ini");
    IniFile ini(path);
    // A trailing blank makes a separate section: "Graphic " and "Graphic" are kept apart on save
    // and on read.
    ini.WriteInteger("Graphic ", "PointSize", 7);
    ini.WriteInteger("Graphic", "PointSize", 3);
    ini.save();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("[Graphic ]\r\nPointSize=7\r\n"));
    QVERIFY(text.contains("[Graphic]\r\nPointSize=3\r\n"));
    QCOMPARE(IniFile(path).ReadInteger("Graphic ", "PointSize", 0), 7);
    // Section and key lookups ignore letter case but not the trailing blank.
    QCOMPARE(IniFile(path).ReadInteger("graphic ", "pointsize", 0), 7);
}

void TestIniFile::writeReplacesAndAppends() {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ini");
    // Input with LF ends and a comment line. The expected text keeps the comment and the blank
    // line, replaces Top in place and adds Left after Main's last key. It appends the new section
    // at the end, all with CRLF.
    writeText(path, "; kept\n[Main]\nTop=5\n\n[Other]\nA=1\n");
    IniFile ini(path);
    ini.WriteInteger("Main", "Top", -3);
    ini.WriteInteger("Main", "Left", 9);
    ini.WriteBool("LoadingData", "Autoscroll", false);
    ini.save();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(),
             QByteArray("; kept\r\n[Main]\r\nTop=-3\r\nLeft=9\r\n\r\n[Other]\r\nA=1\r\n[LoadingData]\r\nAutoscroll=0\r\n"));
}

void TestIniFile::unwritableFileRaisesError() {
    // The folder does not exist, so save() cannot create the file.
    const QString path = "/nonexistent-folder/orvex2.ini";
    IniFile ini(path);
    ini.WriteInteger("Main", "Top", 1);
    try {
        ini.save();
        // Reached only if save() returns without throwing.
        QFAIL("no error raised");
    } catch (const SettingsWriteError &e) {
        // The message carries the full path given to the constructor.
        QCOMPARE(e.text(), QString("Unable to write to ") + path);
    }
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"

/*
 * Tests the object-marker code. Markers::EditFilter, BuildPacket, LoadFile and SaveFile are called
 * directly, and MarkerExchange runs through OpsFixture against the virtual controller. The marker
 * texts fill Markers::SlotCount slots and travel in Markers::PacketCount packets of
 * Markers::PacketBytes bytes. The packets here show five ten-byte texts per 50-byte packet, four
 * packets in all. One test answers the requests itself to find which device codes survive a read
 * followed by a write. The file tests cover CP1251 text with CRLF line ends, their row limit and
 * their error messages.
 */
#include "OpsFixture.h"
#include "data/DeviceCharset.h"
#include "operations/MarkerText.h"
#include "util/Cp1251Codec.h"

// Object markers: the edit filter, the packets, the exchange with the controller and marker files.
class TestMarkers : public QObject {
    Q_OBJECT

    static QStringList twentyTexts(const QString &stem) {
        // Builds one text for each slot, the stem followed by the slot index, such as T0 … T19 for
        // twenty slots.
        QStringList texts;
        for (int i = 0; i < Markers::SlotCount; ++i)
            texts.append(stem + QString::number(i));
        return texts;
    }
    static void writeFile(const QString &name, const QByteArray &bytes) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void editFilter_data();
    void editFilter();
    void shortTextIsFilledWithSpaceCodes();
    void readAndWriteThroughTheController();
    void roundTripKeepsCodesButTheLossyOnes();
    void laterPacketCannotBeSent();
    void loadFile_data();
    void loadFile();
    void saveFile();
    void fileFailures();
};

void TestMarkers::editFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    // Lower case is raised and the semicolon is removed. The filter converts letters, not just
    // screens them.
    QTest::newRow("capitals, semicolon dropped") << QStringLiteral("скв.12;a") << QStringLiteral("СКВ.12A");
    // Only the first ten kept characters remain.
    QTest::newRow("14 characters keep 10")
        << QStringLiteral("ABCDEFGHIJKLMN") << QStringLiteral("ABCDEFGHIJ");
    QTest::newRow("brackets, caret, underscore, grave, bar")
        << QStringLiteral("[A]{B}^_`|C") << QStringLiteral("ABC");
    QTest::newRow("Й, Ё, ё and й disappear") << QStringLiteral("йЙёЁМОСТ") << QStringLiteral("МОСТ");
    QTest::newRow("number sign, backslash, tilde, colon")
        << QStringLiteral("№1\\2~3:4") << QStringLiteral("№1\\2~3:4");
    QTest::newRow("characters outside the code page") << QStringLiteral("A€→B✓") << QStringLiteral("AB");
    // Five dropped semicolons do not use up any of the ten places: ten letters still remain.
    QTest::newRow("dropped characters do not count toward 10")
        << QStringLiteral(";;;;;abcdefghijkl") << QStringLiteral("ABCDEFGHIJ");
}

void TestMarkers::editFilter() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(Markers::EditFilter(typed), kept);
}

void TestMarkers::shortTextIsFilledWithSpaceCodes() {
    // Every slot starts empty. Packet 1 holds slots 5 to 9, so slot 6 occupies bytes 10 to 19.
    QStringList texts(Markers::SlotCount);
    texts[6] = QStringLiteral("A1:");
    const QByteArray packet = Markers::BuildPacket(texts, 1);
    QCOMPARE(packet.size(), 50);
    // The three characters of "A1:" give three codes, then 0x40 pads the rest to ten. The empty
    // slot 5 is ten bytes of 0x40.
    QCOMPARE(packet.mid(10, 10), QByteArray("\x1F\x5F\x51\x40\x40\x40\x40\x40\x40\x40", 10));
    QCOMPARE(packet.mid(0, 10), QByteArray(10, '\x40'));
    // Characters after the tenth are not sent.
    texts[5] = QStringLiteral("ABCDEFGHIJKLMNOP");
    // Slot 5 comes first in packet 1. Its sixteen characters are cut to ten before encoding.
    QCOMPARE(Markers::BuildPacket(texts, 1).mid(0, 10), AnsiTextToDevice(QStringLiteral("ABCDEFGHIJ")));
}

// The whole exchange against the virtual controller: four packets each way with their texts.
void TestMarkers::readAndWriteThroughTheController() {
    OpsFixture f;
    QVERIFY(f.connect());
    MarkerExchange &m = f.ops.markers();
    QStringList executions;
    // Collects each distinct execution label in order, one per packet.
    QObject::connect(&f.progress(), &OperationProgress::changed, [&] {
        const QString text = f.progress().LabelExecution();
        if (!text.isEmpty() && (executions.isEmpty() || executions.last() != text))
            executions.append(text);
    });

    m.ActionReadMarkersExecute();
    QCOMPARE(f.session.prgState(), PSGetMarkers);
    // The grid is disabled while the read runs and enabled again after idle.
    QVERIFY(!m.gridEnabled());
    QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Идёт чтение маркеров..."));
    QVERIFY(f.waitIdle());
    QVERIFY(m.gridEnabled());
    // Texts come back padded with spaces to ten characters, and an empty slot reads as ten spaces.
    QCOMPARE(m.texts()[0], QStringLiteral("ОПОРА 1   "));
    QCOMPARE(m.texts()[19], QStringLiteral("          "));
    QCOMPARE(executions, (QStringList{"Чтение пакета маркеров № 1", "Чтение пакета маркеров № 2",
                                      "Чтение пакета маркеров № 3", "Чтение пакета маркеров № 4"}));
    QVERIFY(!f.progress().bar().visible);
    QVERIFY(f.progress().LabelExecution().isEmpty() && f.progress().JvLabelProgressStatus().isEmpty());

    executions.clear();
    // Slot 8 is the fourth text of packet 1, so its bytes sit at offset 30 of that packet.
    m.setText(8, Markers::EditFilter(QStringLiteral("мост 5")));
    m.setText(19, QStringLiteral("СКРЫТЫЙ")); // a hidden slot still travels
    m.ActionWriteMarkersExecute();
    QCOMPARE(f.session.prgState(), PSSetMarkers);
    QCOMPARE(f.progress().JvLabelProgressStatus(), QStringLiteral("Идёт запись маркеров..."));
    QVERIFY(f.waitIdle());
    QCOMPARE(executions.size(), 4);
    QCOMPARE(executions.last(), QStringLiteral("Запись пакета маркеров № 4"));
    QCOMPARE(f.controller->markerPacket(1).mid(30, 10), AnsiTextToDevice(QStringLiteral("МОСТ 5    ")));
    // Packet 0 must match a packet rebuilt from the current texts, so a write sends exactly what
    // BuildPacket produces.
    QCOMPARE(f.controller->markerPacket(0), Markers::BuildPacket(m.texts(), 0));
    QCOMPARE(f.controller->markerPacket(3).mid(40, 10), AnsiTextToDevice(QStringLiteral("СКРЫТЫЙ   ")));
}

// Every code the controller may hold is read into the list and written straight back: the same
// codes return, but those that read as characters without a code of their own.
void TestMarkers::roundTripKeepsCodesButTheLossyOnes() {
    VirtualScenario s = OpsFixture::quick();
    // A Drop fault from request 8, with a huge count, keeps the virtual controller silent. The
    // test feeds every reply itself through HandleReply.
    s.faults.append(VirtualFault{VirtualFault::Kind::Drop, 8, 1000000, -1}); // the test answers
    OpsFixture f(60000);
    QVERIFY(f.connect(s));
    MarkerExchange &m = f.ops.markers();
    // The codes cycle through 0 to 0x68, so across the 200 bytes every code in that range is read
    // and written back at least once.
    const auto codeAt = [](int i) { return char(i % 0x69); };

    m.ActionReadMarkersExecute();
    for (int p = 0; p < Markers::PacketCount; ++p) {
        QByteArray packet;
        for (int i = 0; i < Markers::PacketBytes; ++i)
            packet += codeAt(p * Markers::PacketBytes + i);
        f.link.intake().HandleReply(ReplyBytes(CMD_READ, MARKERS_LIST, quint8(p), packet));
    }
    QCOMPARE(f.session.prgState(), PSConnected);

    QByteArray written;
    m.ActionWriteMarkersExecute();
    for (int p = 0; p < Markers::PacketCount; ++p) {
        QCOMPARE(f.lastRequest().offset, quint8(p));
        // The payload of each write starts at byte 6 of the raw request, as with the clock write.
        written += f.controller->lastRequest().mid(6, Markers::PacketBytes);
        // The write reply is cut to its first 8 bytes and padded with 56 zero bytes to 64.
        f.link.intake().HandleReply(
            ReplyBytes(CMD_WRITE, MARKERS_LIST, quint8(p), QByteArray()).left(8).append(56, '\0'));
    }
    QCOMPARE(f.session.prgState(), PSConnected);

    QCOMPARE(written.size(), 200);
    for (int i = 0; i < written.size(); ++i) {
        const int code = quint8(codeAt(i));
        int expected = code;
        // The lossy codes collapse when read as text. 0x39, 0x3A and 0x3C to 0x3F come back as
        // 0x40, the fill code of an empty slot, and 0x68 comes back as 0x51. For example, byte 57
        // holds 0x39 and is written as 0x40.
        if (code == 0x39 || code == 0x3A || (code >= 0x3C && code <= 0x3F))
            expected = 0x40;
        else if (code == 0x68)
            expected = 0x51;
        QCOMPARE(int(quint8(written[i])), expected);
    }
}

void TestMarkers::laterPacketCannotBeSent() {
    VirtualScenario s = OpsFixture::quick();
    // The connect takes 7 requests and packet 0 is request 8, so refusing request 9 stops the read
    // at packet 1.
    s.faults.append(VirtualFault{VirtualFault::Kind::RefuseWrite, 9, 1, -1}); // packet 1
    OpsFixture f;
    QVERIFY(f.connect(s));
    f.ops.markers().ActionReadMarkersExecute();
    QVERIFY(f.waitIdle());
    QCOMPARE(f.prompter.lastText(), QStringLiteral("Ошибка при посылке команды чтения маркеров из ОРВЕКС2"));
    // The log and the memo add the group number, which the message box leaves out.
    QVERIFY(f.logHas(QStringLiteral("Ошибка при посылке команды чтения маркеров из ОРВЕКС2 (группа 1)")));
    QVERIFY(f.memoHas(QStringLiteral(
        "RunCommand(MARKERS_LIST) - Ошибка при посылке команды чтения маркеров из ОРВЕКС2 (группа 1)")));
    // Texts from packet 0 are kept. Slot 5, the first of packet 1, stays empty.
    QCOMPARE(f.ops.markers().texts()[0], QStringLiteral("ОПОРА 1   ")); // packet 0 stays
    QVERIFY(f.ops.markers().texts()[5].isEmpty());
    // The grid can be edited again at once: left disabled, only a later complete exchange, which a
    // controller gone wrong may never give, would let the operator back in.
    QVERIFY(f.ops.markers().gridEnabled());
    QVERIFY(!f.progress().bar().visible);
}

void TestMarkers::loadFile_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("finalLineEnd");
    QTest::addColumn<int>("changedRows");

    // Only the first 18 rows are taken from a file. With 25 lines, slots 18 and 19 keep their old
    // texts.
    QTest::newRow("25 lines fill the 18 rows") << 25 << true << 18;
    QTest::newRow("5 lines change rows 0 to 4") << 5 << true << 5;
    // A last line without CRLF is still read as a row.
    QTest::newRow("last line without its end") << 3 << false << 3;
}

void TestMarkers::loadFile() {
    QFETCH(int, lines);
    QFETCH(bool, finalLineEnd);
    QFETCH(int, changedRows);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("markers.txt"));
    QStringList fileLines;
    for (int i = 0; i < lines; ++i)
        fileLines.append(QStringLiteral("строка %1 длиннее десяти").arg(i));
    QByteArray bytes = Cp1251::encode(fileLines.join(QStringLiteral("\r\n")));
    if (finalLineEnd)
        bytes += "\r\n";
    writeFile(name, bytes);

    QStringList texts = twentyTexts(QStringLiteral("OLD"));
    ScriptedPrompter prompter;
    QVERIFY(Markers::LoadFile(name, texts, prompter));
    for (int row = 0; row < Markers::SlotCount; ++row)
        QCOMPARE(texts[row], row < changedRows ? fileLines[row] : QStringLiteral("OLD%1").arg(row));
    QVERIFY(prompter.shown().isEmpty());
}

void TestMarkers::saveFile() {
    QTemporaryDir dir;
    // The new folder is one missing level, which SaveFile creates.
    const QString name = dir.filePath(QStringLiteral("new folder/markers.txt"));
    QStringList texts(Markers::SlotCount);
    texts[0] = QStringLiteral("ОПОРА 1");
    texts[17] = QStringLiteral("№5");
    texts[18] = QStringLiteral("HIDDEN");
    ScriptedPrompter prompter;
    QVERIFY(Markers::SaveFile(name, texts, prompter));

    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // One CRLF for each of the 18 rows, empty rows included, and the file ends with a CRLF.
    QCOMPARE(bytes.count("\r\n"), 18);
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines[0], Cp1251::encode(QStringLiteral("ОПОРА 1\r")));
    // An empty row is written as just its CR before the LF.
    QCOMPARE(lines[1], QByteArray("\r"));
    // The № in row 17 is written as the single CP1251 byte 0xB9.
    QCOMPARE(lines[17], QByteArray("\xB9"
                                   "5\r"));
    // Slot 18 lies beyond the 18 saved rows, so its text is never written.
    QVERIFY(!bytes.contains("HIDDEN"));
}

void TestMarkers::fileFailures() {
    QTemporaryDir dir;
    QStringList texts = twentyTexts(QStringLiteral("T"));
    ScriptedPrompter prompter;

    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    // A missing file returns false, shows an OK-only warning, and leaves the texts exactly as they
    // were.
    QVERIFY(!Markers::LoadFile(missing, texts, prompter));
    QCOMPARE(prompter.lastText(), QStringLiteral("Ошибка при доступе к файлу ") + missing +
                                      QStringLiteral("\r\nВозможно файл не существует"));
    QCOMPARE(prompter.shown().last().caption, QStringLiteral("Внимание!"));
    QCOMPARE(prompter.shown().last().buttons, Prompter::Buttons(Prompter::Ok));
    QCOMPARE(texts, twentyTexts(QStringLiteral("T")));

    // Only one missing folder level is created.
    const QString deep = dir.filePath(QStringLiteral("a/b/markers.txt"));
    QVERIFY(!Markers::SaveFile(deep, texts, prompter));
    QCOMPARE(prompter.lastText(), QStringLiteral("Не удалось создать файл ") + deep +
                                      QStringLiteral("\r\nВозможно установлена защита от записи"));

    // A name that is taken by a folder cannot become a file.
    const QString folder = dir.filePath(QStringLiteral("taken"));
    // An existing folder holds the name, so SaveFile fails with the same write-protection message.
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(!Markers::SaveFile(folder, texts, prompter));
    QCOMPARE(prompter.lastText(), QStringLiteral("Не удалось создать файл ") + folder +
                                      QStringLiteral("\r\nВозможно установлена защита от записи"));
}

QTEST_MAIN(TestMarkers)
#include "test_markers.moc"

/*
 * Checks the program-settings helpers without a window: AcceptDataFolder and the questions it
 * asks, Session::ApplyProgramSettings writing the settings file and requesting a regroup, and the
 * version lines of the about text. Each test works in its own QTemporaryDir and records boxes
 * through ScriptedPrompter, whose answers the test can queue with enqueue.
 */
#include "app/AboutText.h"
#include "app/ProgramSettings.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestPrgSettings : public QObject {
    Q_OBJECT
private slots:
    void existingFolderAccepted();
    void missingFolderCreatedOnYes_data();
    void missingFolderCreatedOnYes();
    void missingFolderKeptOpenOnNo();
    void folderWithMissingParentFails();
    void applyWritesThreeKeysInOrder();
    void regroup_data();
    void regroup();
    void aboutLines_data();
    void aboutLines();
};

// A folder that already exists is accepted without any question.
void TestPrgSettings::existingFolderAccepted() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    QVERIFY(AcceptDataFolder(dir.path(), prompter));
    QVERIFY(prompter.shown().isEmpty());
}

// The typed path may end in a separator; the question quotes it exactly as typed, and the folder
// is made either way.
void TestPrgSettings::missingFolderCreatedOnYes_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("plain") << "data";
    QTest::newRow("trailing separator") << "data/";
}

void TestPrgSettings::missingFolderCreatedOnYes() {
    QFETCH(QString, typed);
    QTemporaryDir dir;
    // Nothing is queued and the folder still gets created, so the prompter's reply with an empty
    // queue acts as yes here.
    ScriptedPrompter prompter;
    const QString folder = dir.path() + "/" + typed;
    QVERIFY(AcceptDataFolder(folder, prompter));
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown()[0].caption, QString("Внимание"));
    QCOMPARE(prompter.shown()[0].text, "Папка \"" + folder + "\" не существует. Создать эту папку?");
    QVERIFY(QDir(dir.filePath("data")).exists());
}

void TestPrgSettings::missingFolderKeptOpenOnNo() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // Answering No refuses the folder and leaves it uncreated.
    prompter.enqueue(Prompter::No);
    QVERIFY(!AcceptDataFolder(dir.filePath("data"), prompter));
    QVERIFY(!QDir(dir.filePath("data")).exists());
}

void TestPrgSettings::folderWithMissingParentFails() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    const QString folder = dir.filePath("missing/data");
    // The parent is absent, so after the question the folder cannot be made, and a second box with
    // an error caption names the path.
    QVERIFY(!AcceptDataFolder(folder, prompter));
    QCOMPARE(prompter.shown().size(), 2);
    QCOMPARE(prompter.shown()[1].caption, QString("Ошибка"));
    QCOMPARE(prompter.shown()[1].text, "Не удалось создать папку \"" + folder + "\".");
}

void TestPrgSettings::applyWritesThreeKeysInOrder() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}), FormatSettings(), prompter);
    // Three keys of one section are written in this order with CRLF ends, both false flags as 0,
    // and the chosen data folder is kept in the session too.
    session.ApplyProgramSettings(ProgramSettings{"/data", false, false});
    QFile f(session.paths().IniFileName);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[PrgSettings]\r\nGroupDataByTkLabel=0\r\nDataFiles=/data\r\nMSExcel=0\r\n"));
    QCOMPARE(session.settings().DataFilesDir, QString("/data"));
}

// A rebuild is requested only when grouping changes from its default of on and a chain is
// selected, -1 meaning none; the setting itself is stored in every row.
void TestPrgSettings::regroup_data() {
    QTest::addColumn<bool>("byLabel");
    QTest::addColumn<int>("selectedChain");
    QTest::addColumn<int>("rebuilds");
    QTest::newRow("changed, chain shown") << false << 0 << 1;
    QTest::newRow("changed, no chain") << false << -1 << 0;
    QTest::newRow("unchanged") << true << 2 << 0;
}

void TestPrgSettings::regroup() {
    QFETCH(bool, byLabel);
    QFETCH(int, selectedChain);
    QFETCH(int, rebuilds);
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}), FormatSettings(), prompter);
    session.queries().selectedChain = [selectedChain] { return selectedChain; };
    QSignalSpy spy(&session, &Session::chainsRegroupRequested);
    session.ApplyProgramSettings(ProgramSettings{dir.path(), byLabel, false});
    QCOMPARE(spy.count(), rebuilds);
    QCOMPARE(session.settings().GroupDataByTkLabel, byLabel);
}

// The version line keeps only the first number padded to two digits, so 2 gives 02 and 12 stays
// 12, while the build line appends the whole string; an empty version leaves both prefixes bare.
void TestPrgSettings::aboutLines_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("versionLine");
    QTest::addColumn<QString>("buildLine");
    QTest::newRow("2.1.0.45") << "2.1.0.45" << "Версия ОРВ-02" << "Сборка 2.1.0.45";
    QTest::newRow("12.0.3.7") << "12.0.3.7" << "Версия ОРВ-12" << "Сборка 12.0.3.7";
    QTest::newRow("none") << "" << "Версия ОРВ-" << "Сборка ";
}

void TestPrgSettings::aboutLines() {
    QFETCH(QString, version);
    QFETCH(QString, versionLine);
    QFETCH(QString, buildLine);
    QCOMPARE(AboutVersionLine(version), versionLine);
    QCOMPARE(AboutBuildLine(version), buildLine);
    // With the flag set the four numbers are joined by dots; without it the result is empty.
    QCOMPARE(GetVersionString(true, VersionNumbers{2, 1, 0, 45}), QString("2.1.0.45"));
    QCOMPARE(GetVersionString(false, VersionNumbers{}), QString());
}

// Runs without a GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestPrgSettings)
#include "test_prgsettings.moc"

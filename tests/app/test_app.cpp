/*
 * Exercises the application layer without a window: Session command availability and state
 * changes, AppPaths folder resolution, the data store's recovery and per-copy separation, and
 * MainSettings reading and writing. Each test builds its own Session or AppPaths inside a
 * QTemporaryDir, so files made by one never reach another, and a ScriptedPrompter records every
 * message box instead of showing it. Session is steered through the callbacks in queries(), which
 * the tests replace with lambdas before calling SetPrgState, since that call is where availability
 * is recomputed. Table tests pair a _data slot with the slot of the same name, which QtTest runs
 * once per row.
 */
#include "app/AppPaths.h"
#include "app/CommandAvailability.h"
#include "app/MainSettings.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Row = QList<int>;
// Registers the QList<int> alias with the meta-type system so addColumn and QFETCH can carry a
// whole availability row as one cell.
Q_DECLARE_METATYPE(Row)

namespace {

// Puts the executable path inside the temporary folder and passes no special folders, so every
// file resolves beside it there; the logging flag is then forced, overriding whatever a switch
// file would have decided.
AppPaths pathsIn(const QTemporaryDir &dir, bool logging) {
    AppPaths p = AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{});
    p.LoggingEnabled = logging;
    return p;
}

// Reads a log as UTF-8 split on CRLF, dropping empty pieces so the terminator after the last line
// adds no entry; an absent or unreadable file yields an empty list, which callers then compare by
// count.
QStringList logLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    return lines;
}

} // namespace

// Each private slot is one test case; a slot ending in _data supplies the rows for the slot named
// without that suffix.
class TestApp : public QObject {
    Q_OBJECT
private slots:
    void availability_data();
    void availability();
    void openFileConnectFollowsAttachment();
    void stateNamesOutOfRange();

    void setPrgStateSameStateLogsOnceKeepsStatus();
    void setPrgStateOtherStateEmptiesStatus();
    void exportRuleByFrontPage_data();
    void exportRuleByFrontPage();
    void saveFollowsMemoryRecords();
    void designAvailabilityBeforeFirstChange();

    void guardWithoutControllerDoesNothing();
    void guardWhenBusyShowsBox();
    void guardWhenIdleLetsCommandStart();

    void firstRunFilesBesideExecutable();
    void commonKelmarFolderWins();
    void perUserKelmarFolderWhenNoCommon();
    void dataFolderFromDocuments();
    void loggingSwitchFile();
    void renamedExecutableRenamesFiles();
    void installedProgramUsesUserFolder();
    void damagedStoreIsCreatedAfresh();
    void secondCopyKeepsItsOwnStore();
    void systemFolderIsNeverWrittenBeside_data();
    void systemFolderIsNeverWrittenBeside();
    void installedProgramPreparedFolderWins();

    void startupDefaults();
    void startupReadsEveryKey();
    void deviceListWithoutSeparator();
    void desktopCorrection_data();
    void desktopCorrection();
    void closeWritesFiveKeysInOrder();
};

// Columns follow the order of DeviceActions, one flag per device command, and states are plain
// ints so each row name says which PrgState the number is. Only the connected state enables most
// commands, while a busy state enables at most the command that ends it, such as Cancel while
// loading or StopPoll while polling.
void TestApp::availability_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<Row>("row");
    // Connect, Disconnect, Download, Cancel, StartPoll, StopPoll, StartMeas, Clear, FileOpen,
    // TimeSync, ReadMarkers, WriteMarkers, ShowMarkers
    QTest::newRow("PSNotConnected") << 0 << Row{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    QTest::newRow("PSInit") << 1 << Row{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("PSConnected") << 2 << Row{0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("PSClearMem") << 3 << Row{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("PSLoadData") << 4 << Row{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("PSSetTime") << 5 << Row{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("PSGetMarkers") << 6 << Row{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("PSSetMarkers") << 7 << Row{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("PSStartMeasure") << 8 << Row{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("PSPollChain") << 9 << Row{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // State 10 with a controller attached leaves only opening a file; the detached case is checked
    // directly in openFileConnectFollowsAttachment.
    QTest::newRow("PSOpenFile attached") << 10 << Row{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
}

void TestApp::availability() {
    QFETCH(int, state);
    QFETCH(Row, row);
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(pathsIn(dir, false), FormatSettings(), prompter);
    // Availability depends on whether a controller is attached, so the query is fixed to true
    // before the state change that recomputes the flags.
    session.queries().controllerAttached = [] { return true; };
    session.SetPrgState(PrgState(state));
    // The message names the column index so a failing row points at the exact command.
    for (size_t i = 0; i < DeviceActions.size(); ++i)
        QVERIFY2(session.isActionEnabled(DeviceActions[i]) == bool(row[int(i)]),
                 qPrintable(QString("column %1").arg(i)));
    // These four commands are expected on in every state of the table.
    QVERIFY(session.isActionEnabled(ActionId::ActionFileExit));
    QVERIFY(session.isActionEnabled(ActionId::ActionHelpContents));
    QVERIFY(session.isActionEnabled(ActionId::ActionAbout));
    QVERIFY(session.isActionEnabled(ActionId::ActionPrgSettings));
}

void TestApp::openFileConnectFollowsAttachment() {
    // Called directly with no controller attached: only Connect and FileOpen are on, and the count
    // catches any other flag turning on. The same state with a controller attached, or state 11
    // just past the last known one, leaves Connect off.
    const auto detached = DeviceCommandAvailability(PSOpenFile, false);
    int enabledCount = 0;
    for (size_t i = 0; i < DeviceActions.size(); ++i)
        enabledCount += detached[i];
    QVERIFY(detached[0]); // Подключить
    QVERIFY(detached[8]); // Открыть файл данных
    QCOMPARE(enabledCount, 2);
    QVERIFY(!DeviceCommandAvailability(PSOpenFile, true)[0]);
    QVERIFY(!DeviceCommandAvailability(PrgState(11), false)[0]);
}

void TestApp::stateNamesOutOfRange() {
    // Names cover the states 0 to 10; one past the end and a negative value give an empty string.
    QCOMPARE(PrgStateName(PSPollChain), QString("PSPollChain"));
    QCOMPARE(PrgStateName(11), QString());
    QCOMPARE(PrgStateName(-1), QString());
}

// Logging is on, so the first change writes a line; the file is removed after it so only the
// repeated change is counted. A change to the same state is still logged with both names equal,
// yet keeps the status text that a real change clears.
void TestApp::setPrgStateSameStateLogsOnceKeepsStatus() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(pathsIn(dir, true), FormatSettings::with(u',', u'.'), prompter);
    session.SetPrgState(PSConnected);
    QFile::remove(session.paths().logFileName);
    session.setStatusText(1, "Ошибка 3");
    session.SetPrgState(PSConnected);
    const QStringList lines = logLines(session.paths().logFileName);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].endsWith(": Changing state from PSConnected to PSConnected"));
    QCOMPARE(session.statusText(1), QString("Ошибка 3"));
}

// With logging off no log file appears at all, while a real change clears status field 1 and emits
// prgStateChanged exactly once.
void TestApp::setPrgStateOtherStateEmptiesStatus() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(pathsIn(dir, false), FormatSettings(), prompter);
    session.setStatusText(1, "Ошибка 3");
    QSignalSpy spy(&session, &Session::prgStateChanged);
    session.SetPrgState(PSInit);
    QCOMPARE(session.statusText(1), QString());
    QCOMPARE(spy.count(), 1);
    QVERIFY(!QFile::exists(session.paths().logFileName));
}

// Page 0 needs memory records and a first grid cell that is not blank, whitespace counting as
// blank; page 1 turns on with a selected chain even without records and off with chain -1; page 2
// keeps the flag as it was. On pages 0 and 1 the before value is the opposite of the expected one,
// so a rule that merely left the flag alone would fail.
void TestApp::exportRuleByFrontPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("records");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("chain");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("raw, records and cell") << 0 << true << "21,5" << -1 << false << true;
    QTest::newRow("raw, blank cell") << 0 << true << "  " << 0 << true << false;
    QTest::newRow("raw, no records") << 0 << false << "21,5" << 0 << true << false;
    QTest::newRow("structured, chain and cell") << 1 << false << "x" << 0 << false << true;
    QTest::newRow("structured, no chain") << 1 << true << "x" << -1 << true << false;
    QTest::newRow("current page keeps on") << 2 << false << "" << -1 << true << true;
    QTest::newRow("current page keeps off") << 2 << true << "x" << 0 << false << false;
}

void TestApp::exportRuleByFrontPage() {
    QFETCH(int, page);
    QFETCH(bool, records);
    QFETCH(QString, cell);
    QFETCH(int, chain);
    QFETCH(bool, before);
    QFETCH(bool, enabled);
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(pathsIn(dir, false), FormatSettings(), prompter);
    // The queries are set before setFrontPage and SetPrgState because the rule reads them when the
    // state change recomputes availability.
    session.queries().memoryRecordsEmpty = [records] { return !records; };
    session.queries().measGridFirstCell = [cell] { return cell; };
    session.queries().selectedChain = [chain] { return chain; };
    session.setActionEnabled(ActionId::ActionExportToExcel, before);
    session.setFrontPage(Session::DataPage(page));
    session.SetPrgState(PSConnected);
    QCOMPARE(session.isActionEnabled(ActionId::ActionExportToExcel), enabled);
}

void TestApp::saveFollowsMemoryRecords() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(pathsIn(dir, false), FormatSettings(), prompter);
    // Captured by reference, so flipping it between two state changes shows that Save is
    // recomputed from the current answer each time; Show graphic follows graphHasSeries even with
    // no records.
    bool empty = true;
    session.queries().memoryRecordsEmpty = [&empty] { return empty; };
    session.queries().graphHasSeries = [] { return true; };
    session.SetPrgState(PSNotConnected);
    QVERIFY(!session.isActionEnabled(ActionId::ActionSaveDataToFile));
    QVERIFY(session.isActionEnabled(ActionId::ActionShowGraphic));
    empty = false;
    session.SetPrgState(PSLoadData);
    QVERIFY(session.isActionEnabled(ActionId::ActionSaveDataToFile));
}

// Before the first SetPrgState the flags are the initial ones, not any table row: help is off
// although every computed state turns it on, and Download and Disconnect are on although the
// session has never connected.
void TestApp::designAvailabilityBeforeFirstChange() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(pathsIn(dir, false), FormatSettings(), prompter);
    QVERIFY(!session.isActionEnabled(ActionId::ActionHelpContents));
    QVERIFY(session.isActionEnabled(ActionId::ActionDownloadData));
    QVERIFY(session.isActionEnabled(ActionId::ActionDisconnect));
}

// Without setting controllerAttached the guard refuses and records no box.
void TestApp::guardWithoutControllerDoesNothing() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(pathsIn(dir, false), FormatSettings(), prompter);
    QVERIFY(!session.DeviceCommandGuard());
    QVERIFY(prompter.shown().isEmpty());
}

// A busy state with a controller attached refuses with one error box of fixed caption and text,
// and leaves the state unchanged.
void TestApp::guardWhenBusyShowsBox() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(pathsIn(dir, false), FormatSettings(), prompter);
    session.queries().controllerAttached = [] { return true; };
    session.SetPrgState(PSLoadData);
    QVERIFY(!session.DeviceCommandGuard());
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown()[0].caption, QString("ОРВЕКС2"));
    QCOMPARE(prompter.shown()[0].text, QString("Предыдущая команда не завершена или прибор не подключен!"));
    QCOMPARE(prompter.shown()[0].icon, Prompter::Icon::Error);
    QCOMPARE(session.prgState(), PSLoadData);
}

// Connected and attached is the case where the guard returns true, again without any box.
void TestApp::guardWhenIdleLetsCommandStart() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(pathsIn(dir, false), FormatSettings(), prompter);
    session.queries().controllerAttached = [] { return true; };
    session.SetPrgState(PSConnected);
    QVERIFY(session.DeviceCommandGuard());
    QVERIFY(prompter.shown().isEmpty());
}

// No program folder exists under the given common or user folder, so every file and folder falls
// back beside the executable; folders keep a trailing separator, which matters because
// storeFilePath appends the file name directly, as deviceListWithoutSeparator shows.
void TestApp::firstRunFilesBesideExecutable() {
    QTemporaryDir dir;
    const AppPaths p = AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{dir.filePath("common"),
                                                                              dir.filePath("user"), "", ""});
    const QString exeDir = QDir(dir.path()).absolutePath() + "/";
    QCOMPARE(p.IniFileName, exeDir + "orvex2.ini");
    QCOMPARE(p.DeviceListDir, exeDir);
    QCOMPARE(p.storeFilePath(), exeDir + "ORVEX2.dat");
    QCOMPARE(p.DataFilesDir, exeDir);
    QCOMPARE(p.logFileName, exeDir + "orvex2.log");
}

// With the program's folder present in both the common and the per-user location, the common one
// is chosen for settings and the device list.
void TestApp::commonKelmarFolderWins() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("common/Kelmar/orvex2")));
    QVERIFY(QDir().mkpath(dir.filePath("user/Kelmar/orvex2")));
    const AppPaths p = AppPaths::resolve(dir.filePath("bin/orvex2"),
                                         SpecialFolders{dir.filePath("common"), dir.filePath("user"), "", ""});
    QCOMPARE(p.IniFileName, dir.filePath("common/Kelmar/orvex2/orvex2.ini"));
    QCOMPARE(p.DeviceListDir, dir.filePath("common/Kelmar/orvex2/"));
}

// Only the per-user folder exists, and it is given with a trailing slash, which must not leave a
// doubled separator in the result.
void TestApp::perUserKelmarFolderWhenNoCommon() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("user/Kelmar/orvex2")));
    const AppPaths p =
        AppPaths::resolve(dir.filePath("bin/orvex2"), SpecialFolders{"", dir.filePath("user") + "/", "", ""});
    QCOMPARE(p.IniFileName, dir.filePath("user/Kelmar/orvex2/orvex2.ini"));
}

// The data folder is the program's subfolder of the fourth special folder when that subfolder
// exists.
void TestApp::dataFolderFromDocuments() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("docs/Kelmar/orvex2")));
    const AppPaths p = AppPaths::resolve(dir.filePath("bin/orvex2"),
                                         SpecialFolders{"", "", dir.filePath("none"), dir.filePath("docs")});
    QCOMPARE(p.DataFilesDir, dir.filePath("docs/Kelmar/orvex2"));
}

// Logging is off by default and turned on just by a file named logging.on beside the executable;
// only its presence counts, it is left empty.
void TestApp::loggingSwitchFile() {
    QTemporaryDir dir;
    QVERIFY(!AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}).LoggingEnabled);
    QFile on(dir.filePath("logging.on"));
    QVERIFY(on.open(QIODevice::WriteOnly));
    on.close();
    QVERIFY(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}).LoggingEnabled);
}

// The base name is the executable's name without its extension, and the program subfolder is
// looked up under it. Settings move into that subfolder, the log and help file stay beside the
// executable, and the store keeps its fixed file name whatever the executable is called.
void TestApp::renamedExecutableRenamesFiles() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("common/Kelmar/field")));
    QVERIFY(QDir().mkpath(dir.filePath("bin")));
    const AppPaths p =
        AppPaths::resolve(dir.filePath("bin/field.exe"), SpecialFolders{dir.filePath("common"), "", "", ""});
    QCOMPARE(p.baseName, QString("field"));
    QCOMPARE(p.IniFileName, dir.filePath("common/Kelmar/field/field.ini"));
    QVERIFY(p.logFileName.endsWith("/bin/field.log"));
    QVERIFY(p.helpFileName.endsWith("/bin/field.chm"));
    QVERIFY(p.storeFilePath().endsWith("/Kelmar/field/ORVEX2.dat"));
}

void TestApp::installedProgramUsesUserFolder() {
    QTemporaryDir dir;
    // The third argument is a predicate on a folder path; here it answers false for anything under
    // bin and true elsewhere.
    const auto readOnlyExeDir = [&dir](const QString &folder) { return !folder.startsWith(dir.filePath("bin")); };
    const AppPaths p = AppPaths::resolve(dir.filePath("bin/orvex2"),
                                         SpecialFolders{"", dir.filePath("user"), "", dir.filePath("docs")},
                                         readOnlyExeDir);
    // With no program folder prepared, the per-user one is created and receives settings, store
    // and log, while data files go to the documents folder itself rather than a subfolder.
    QCOMPARE(p.IniFileName, dir.filePath("user/Kelmar/orvex2/orvex2.ini"));
    QVERIFY(QDir(dir.filePath("user/Kelmar/orvex2")).exists());
    QCOMPARE(p.storeFilePath(), dir.filePath("user/Kelmar/orvex2/ORVEX2.dat"));
    QCOMPARE(p.logFileName, dir.filePath("user/Kelmar/orvex2/orvex2.log"));
    QCOMPARE(p.DataFilesDir, dir.filePath("docs"));
}

namespace {

// A one-sensor record; only its label matters to the store tests, which read records back grouped
// by label.
TOrvex2DataRec chainRecord(const QString &label) {
    TOrvex2DataRec r;
    r.MeasNum = 1;
    r.LTkLabel = label;
    r.MeasTime = MeasDateTime(QDate(2024, 3, 15), QTime(10, 5));
    r.SensorCount = 1;
    r.SensorData = {TSensorReading{100, 21.5f}};
    return r;
}

// Labels come in the order chainsByLabel returns them, so a comparison also proves nothing else
// was stored.
QStringList storedLabels(Session &session) {
    QStringList labels;
    for (const ChainByLabel &c : session.store()->chainsByLabel())
        labels << c.LTkLabel;
    return labels;
}

} // namespace

// A store left damaged (here: not a database at all) is removed and made anew, said once, and
// then keeps records as usual.
void TestApp::damagedStoreIsCreatedAfresh() {
    QTemporaryDir dir;
    const QString path = dir.filePath("ORVEX2.dat");
    QFile damaged(path);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // 4096 bytes of one repeated character, which is not a database.
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();

    ScriptedPrompter prompter;
    Session session(pathsIn(dir, false), FormatSettings::with(u',', u'.'), prompter);
    session.OpenStore(path);
    // Recovery is reported in exactly one box, and the new store accepts a record right after.
    QCOMPARE(prompter.shown().size(), 1);
    QVERIFY(prompter.lastText().contains("создан заново"));
    session.store()->StoreRecord(chainRecord("ПС 1"));
    QCOMPARE(storedLabels(session), QStringList{"ПС 1"});
}

// Two copies started on one store folder: the second works in a store of its own, neither sees
// the other's records, and the second's file is gone when it ends.
void TestApp::secondCopyKeepsItsOwnStore() {
    QTemporaryDir dir;
    const QString path = dir.filePath("ORVEX2.dat");
    // Both sessions share one prompter so the final check covers boxes from either copy.
    ScriptedPrompter prompter;
    Session first(pathsIn(dir, false), FormatSettings::with(u',', u'.'), prompter);
    first.OpenStore(path);
    first.store()->StoreRecord(chainRecord("ПЕРВАЯ"));
    QString secondPath;
    {
        Session second(pathsIn(dir, false), FormatSettings::with(u',', u'.'), prompter);
        second.OpenStore(path);
        // Read inside the block because the second store is removed once this session is destroyed
        // at the closing brace.
        secondPath = second.store()->path();
        QVERIFY(secondPath != path);
        second.store()->StoreRecord(chainRecord("ВТОРАЯ"));
        QCOMPARE(storedLabels(second), QStringList{"ВТОРАЯ"});
        QCOMPARE(storedLabels(first), QStringList{"ПЕРВАЯ"});
    }
    // Once the second session is gone its file no longer exists, while the first still uses the
    // original path and sees only its own record.
    QVERIFY(!QFileInfo::exists(secondPath));
    QCOMPARE(storedLabels(first), QStringList{"ПЕРВАЯ"});
    QCOMPARE(first.store()->path(), path);
    QVERIFY(prompter.shown().isEmpty());
}

// Each row is an executable folder under a system prefix; it is only used as a path, never
// created.
void TestApp::systemFolderIsNeverWrittenBeside_data() {
    QTest::addColumn<QString>("exeDir");
    QTest::newRow("/usr/bin") << "/usr/bin";
    QTest::newRow("/usr/local/bin") << "/usr/local/bin";
    QTest::newRow("/opt") << "/opt/orvex2/bin";
}

// Run as root, such a folder can be written; the program must still keep to the user's folders.
void TestApp::systemFolderIsNeverWrittenBeside() {
    QFETCH(QString, exeDir);
    QTemporaryDir dir;
    // The row's folder must count as a system folder and the temporary one must not; then nothing
    // the program writes may lie under the executable's folder.
    QVERIFY(AppPaths::IsSystemFolder(exeDir));
    QVERIFY(!AppPaths::IsSystemFolder(dir.path()));
    const AppPaths p = AppPaths::resolve(exeDir + "/orvex2",
                                         SpecialFolders{"", dir.filePath("user"), "", dir.filePath("docs")});
    for (const QString &written : {p.IniFileName, p.storeFilePath(), p.logFileName, p.DataFilesDir})
        QVERIFY2(!written.startsWith(exeDir), qPrintable(written));
    QCOMPARE(p.IniFileName, dir.filePath("user/Kelmar/orvex2/orvex2.ini"));
    QCOMPARE(p.DataFilesDir, dir.filePath("docs"));
}

// A predicate answering false for every folder still lets an existing common program folder win,
// and the per-user folder is not created when unused.
void TestApp::installedProgramPreparedFolderWins() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("common/Kelmar/orvex2")));
    const AppPaths p = AppPaths::resolve(dir.filePath("bin/orvex2"),
                                         SpecialFolders{dir.filePath("common"), dir.filePath("user"), "", ""},
                                         [](const QString &) { return false; });
    QCOMPARE(p.IniFileName, dir.filePath("common/Kelmar/orvex2/orvex2.ini"));
    QVERIFY(!QDir(dir.filePath("user/Kelmar")).exists());
}

// No settings file exists, so every value is a default and both folders fall back to what AppPaths
// resolved.
void TestApp::startupDefaults() {
    QTemporaryDir dir;
    const AppPaths p = pathsIn(dir, false);
    const MainSettings s = MainSettings::read(IniFile(p.IniFileName), p);
    QCOMPARE(s.bounds, QRect(0, 0, 1000, 640));
    QVERIFY(s.autoscroll);
    QCOMPARE(s.minChannel, 16);
    QCOMPARE(s.maxChannel, 23);
    QVERIFY(!s.highlightOutOfRange);
    QCOMPARE(s.measDataSort, 0);
    QVERIFY(s.groupDataByTkLabel);
    QCOMPARE(s.dataFilesDir, p.DataFilesDir);
    QCOMPARE(s.deviceListDir, p.DeviceListDir);
}

// Bounds are built as QRect(Left, Top, Width, Height), giving (20, 10, 400, 300); MinChannel 0x11
// reads as hexadecimal, giving 17; with the comma format given to IniFile, 25,5 reads as 25.5.
// Folders keep their text as written.
void TestApp::startupReadsEveryKey() {
    QTemporaryDir dir;
    const AppPaths p = pathsIn(dir, false);
    QFile f(p.IniFileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Main]\nTop=10\nLeft=20\nHeight=300\nWidth=400\n[LoadingData]\nAutoscroll=0\n"
            "[Settings]\nMinChannel=0x11\nMaxChannel=22\n[HighlightData]\nDataMaxLimit=25,5\n"
            "DataMinLimit=-5\nHighlightOutOfRangeData=1\n[DataView]\nMeasDataSort=1\n"
            "[PrgSettings]\nGroupDataByTkLabel=0\nDataFiles=/data\nDeviceList=/store/\n");
    f.close();
    const MainSettings s = MainSettings::read(IniFile(p.IniFileName, FormatSettings::with(u',', u'.')), p);
    QCOMPARE(s.bounds, QRect(20, 10, 400, 300));
    QVERIFY(!s.autoscroll);
    QCOMPARE(s.minChannel, 17);
    QCOMPARE(s.maxChannel, 22);
    QCOMPARE(s.dataMaxLimit, 25.5);
    QCOMPARE(s.dataMinLimit, -5.0);
    QVERIFY(s.highlightOutOfRange);
    QCOMPARE(s.measDataSort, 1);
    QVERIFY(!s.groupDataByTkLabel);
    QCOMPARE(s.dataFilesDir, QString("/data"));
    QCOMPARE(s.deviceListDir, QString("/store/"));
}

void TestApp::deviceListWithoutSeparator() {
    AppPaths p;
    // storeFilePath appends the fixed file name to DeviceListDir as it is, so a folder without a
    // trailing separator yields /srv/storeORVEX2.dat.
    p.DeviceListDir = "/srv/store";
    QCOMPARE(p.storeFilePath(), QString("/srv/storeORVEX2.dat"));
}

void TestApp::desktopCorrection_data() {
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("corrected");
    const QRect desktop(0, 0, 1920, 1080);
    // Only negative coordinates are pulled to zero: a top of -3000 and a left of -50 both become
    // 0, while a left far past the right edge and the size stay unchanged.
    QTest::newRow("top far above") << QRect(10, -3000, 1000, 640) << QRect(10, 0, 1000, 640);
    QTest::newRow("left beyond right edge kept") << QRect(5000, 10, 1000, 640) << QRect(5000, 10, 1000, 640);
    QTest::newRow("left negative") << QRect(-50, 10, 1000, 640) << QRect(0, 10, 1000, 640);
    QTest::newRow("inside") << QRect(100, 100, 1000, 640) << QRect(100, 100, 1000, 640);
}

void TestApp::desktopCorrection() {
    QFETCH(QRect, window);
    QFETCH(QRect, corrected);
    QCOMPARE(CorrectToDesktop(window, QRect(0, 0, 1920, 1080)), corrected);
}

void TestApp::closeWritesFiveKeysInOrder() {
    QTemporaryDir dir;
    const QString path = dir.filePath("orvex2.ini");
    IniFile ini(path);
    // Only the bounds and the autoscroll flag are written, with CRLF line ends, Top before Left
    // and Height before Width; false is written as 0.
    MainSettings::writeOnClose(ini, QRect(20, 10, 400, 300), false);
    ini.save();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(),
             QByteArray("[Main]\r\nTop=10\r\nLeft=20\r\nHeight=300\r\nWidth=400\r\n[LoadingData]\r\nAutoscroll=0\r\n"));
}

// Runs the tests without a GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestApp)
#include "test_app.moc"

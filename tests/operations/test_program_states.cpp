/*
 * Checks how the program's state, its enabled device commands, its records and its message boxes
 * follow operator actions and a controller being plugged or unplugged. Program assembles the whole
 * application around a virtual bus with a fast resend timer, and keeps its store and its downloads
 * in a scratch folder. Its helpers plug in, download, open a signed two-record file and count
 * records in the panels, in the store or in a saved file. The table-driven test puts the program
 * in a start state, applies one event and compares the results; the other tests script
 * ScriptedPrompter answers to check when unsaved records are asked about, saved, kept or cleared.
 */
#include "DataFileCommands.h"
#include "DeviceWiring.h"
#include "FormMain.h"
#include "FormPrgSettings.h"
#include "OperationsWiring.h"
#include "OpsFixture.h"
#include "app/CommandAvailability.h"
#include "common/WindowFixture.h"
#include "data/DataFileWriter.h"
#include "operations/DownloadKeeper.h"

#include <QAction>
#include <QFileDialog>
#include <QRadioButton>
#include <QTableView>

namespace {

// The program as it runs: the main window on its session, the device link on a virtual bus, the
// device operations and the keeping of downloads, with the store and files in a scratch folder.
struct Program : WindowFixture {
    // Members are built in declaration order: link takes the session and the backend, each wiring
    // takes the window and the link or the operations. The keeper is left to the constructor body,
    // because its folder comes from the argument.
    VirtualBackend backend;
    DeviceLink link{*session, backend};
    DeviceWiring deviceWiring{*window, link};
    DeviceOperations ops{*session, link};
    OperationsWiring operationsWiring{*window, ops};
    std::unique_ptr<DownloadKeeper> keeper;
    // Null until the first plugIn; the pointer is kept so that later unplug and plugIn calls reuse
    // the same virtual controller and its memory.
    VirtualOrvex2 *controller = nullptr;

    // keepIn: the downloads folder (empty: one in the scratch folder).
    explicit Program(const QString &keepIn = QString()) {
        // The resend interval is shortened before link.start(), so a controller that stops
        // answering is noticed quickly.
        link.module().TimerResendIfNoAnswer().setInterval(OpsFixture::FastResendMs);
        session->OpenStore(dir.filePath(QStringLiteral("ORVEX2.dat")));
        // The keeper watches the download and polling operations and stores into keepIn, or into
        // "downloads" in the scratch folder when keepIn is empty.
        keeper = std::make_unique<DownloadKeeper>(*session, ops.download(), ops.polling(),
                                                  keepIn.isEmpty() ? dir.filePath(QStringLiteral("downloads"))
                                                                   : keepIn);
        // The save dialog is not opened here; a test that answers "Да" names the file itself.
        session->setSaveCommand([] { return false; });
        link.start();
    }

    // A controller holding twelve chain records of three sensors, answering after a short while.
    static VirtualScenario twelveRecords() {
        // Starts from the demo scenario, answers after 20 ms and swaps in twelve records: odd
        // numbers on chain СКВ-1 and even numbers on СКВ-2, six each, with 3 sensors per record.
        VirtualScenario s = VirtualScenario::Demo();
        s.latencyMs = 20;
        s.records.clear();
        for (int n = 1; n <= 12; ++n)
            s.records.append(
                OpsFixture::chainRecord(n % 2 ? QStringLiteral("СКВ-1") : QStringLiteral("СКВ-2"), n, 3));
        return s;
    }

    // The first call adds the controller and remembers it; later calls plug the same one back in.
    // Returns whether the state becomes PSConnected within 5 s.
    bool plugIn() {
        if (!controller)
            controller = backend.addController(twelveRecords());
        else
            backend.plugIn(controller);
        return QTest::qWaitFor([this] { return session->prgState() == PSConnected; }, 5000);
    }
    // Returns true once the state is PSConnected again within 10 s, which the tests take as the
    // download having ended.
    bool download() {
        window->ActionDownloadData->trigger();
        return QTest::qWaitFor([this] { return session->prgState() == PSConnected; }, 10000);
    }
    // A signed file of two records.
    QString dataFile() {
        // Builds two one-sensor records numbered 1 and 2, labelled "ФАЙЛ-1    " and "ФАЙЛ-2    ",
        // measured at 10:01 and 10:02. Returns the file name, or an empty string if saving fails.
        const QString name = dir.filePath(QStringLiteral("two.ox2"));
        QList<TOrvex2DataRec> records;
        for (int n = 1; n <= 2; ++n) {
            TOrvex2DataRec r;
            r.MeasNum = quint32(n);
            r.TkType = 1;
            r.TkNum = 7;
            r.SensorCount = 1;
            r.DataSize = 6;
            r.LTkLabel = QStringLiteral("ФАЙЛ-%1    ").arg(n); // two chains to choose from
            r.MeasTime = QDateTime(QDate(2024, 3, 15), QTime(10, n, 0));
            r.SensorData.append(TSensorReading{100, 1.5f});
            records.append(r);
        }
        // The save answers a separate prompter, so its boxes never reach the boxes the tests
        // inspect.
        ScriptedPrompter quiet;
        return SaveDataFile(name, records, DataFileIdentity{2, 0x010A, 42}, session->formatSettings(), quiet)
                   ? name
                   : QString();
    }
    // The operator's "Открыть файл данных", when the command is on.
    void openFile() {
        // Does nothing while the open command is disabled; that is why opening a file during a
        // download leaves PSLoadData unchanged.
        if (window->ActionDataFileOpen->isEnabled())
            window->FileCommands->ActionDataFileOpenAccept(dataFile());
    }
    int records() const { return int(session->data().MemoryRecords().size()); }
    // The records of a data file, as another copy of the program opens it.
    static int recordsIn(const QString &name) {
        WindowFixture reader;
        reader.window->FileCommands->ActionDataFileOpenAccept(name);
        return int(reader.session->data().MemoryRecords().size());
    }
    // Sums meascnt over every chain in the store, giving the records kept there.
    qint64 storedRecords() const {
        qint64 n = 0;
        for (const ChainByLabel &c : session->store()->chainsByLabel())
            n += c.meascnt;
        return n;
    }
    // The device commands enabled, by name without "Action".
    QString enabledDeviceCommands() const {
        QStringList names;
        for (ActionId id : DeviceActions)
            if (window->action(id)->isEnabled())
                names << QString::fromUtf16(ActionTextOf(id).name).mid(6);
        return names.join(u' ');
    }
};

// The commands enabled while connected with nothing running.
const QString Idle = QStringLiteral(
    "Disconnect DownloadData StartChainPolling StartMeas ClearDeviceData DataFileOpen PcTimeSync ReadMarkers "
    "WriteMarkers ShowMarkers");
// The commands enabled with no controller connected, and while a file is shown.
const QString NoController = QStringLiteral("Connect DataFileOpen");
// Before the first change of state every command is as designed.
const QString AsDesigned = QStringLiteral(
    "Connect Disconnect DownloadData CancelDataLoading StartChainPolling StopChainPolling StartMeas ClearDeviceData "
    "DataFileOpen PcTimeSync ReadMarkers WriteMarkers ShowMarkers");
// The text of the error box shown when the controller goes away during a command; it is matched
// against error boxes and in the prompter's whileOpen callback.
const QString Unplugged = QStringLiteral("Прибор отключен, выполнение команды прервано.");
const QString UnsavedQuestion = QStringLiteral("Данные не сохранены. Сохранить?");

} // namespace

class TestProgramStates : public QObject {
    Q_OBJECT
private slots:
    void stateAfterEvent_data();
    void stateAfterEvent();
    void recordsOnlyInThePanelsAreKeptUntilAnswered_data();
    void recordsOnlyInThePanelsAreKeptUntilAnswered();
    void secondDownloadHoldsEachRecordOnce();
    void controllerPluggedUnderADialogWaitsForIt_data();
    void controllerPluggedUnderADialogWaitsForIt();
};

// Start is the state the program is brought to before the event; Event is the one operator action
// or bus change then applied.
enum class Start { AtStart, FileShown, Idle, Downloading, Polling, Unplugged };
enum class Event { ChainClick, ViewSwitch, Regroup, PlugIn, Unplug, OpenFile, CancelThenOpenFile };
// Registered so that both enums can serve as QTest data columns.
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Event)

// Whatever the operator does, the program's state follows what runs: looking at the data never
// connects or ends anything, a controller plugged in is read whenever nothing runs, and a stop
// pressed while nothing ran stops nothing later.
void TestProgramStates::stateAfterEvent_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<Event>("event");
    QTest::addColumn<PrgState>("state");
    QTest::addColumn<QString>("enabled");
    // -1 skips the record check for the download rows, where the count depends on how far the
    // download got.
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("box"); // the error boxes shown

    // clang-format off
    QTest::newRow("at start: chain click")               << Start::AtStart << Event::ChainClick << PSNotConnected << NoController << 0 << "";
    // A view switch or a regroup at start changes no state, so every command keeps its designed
    // setting, unlike a chain click at start.
    QTest::newRow("at start: view switch")               << Start::AtStart << Event::ViewSwitch << PSNotConnected << AsDesigned << 0 << "";
    QTest::newRow("at start: regroup")                   << Start::AtStart << Event::Regroup << PSNotConnected << AsDesigned << 0 << "";
    QTest::newRow("at start: plug in")                   << Start::AtStart << Event::PlugIn << PSConnected << Idle << 0 << "";
    QTest::newRow("at start: open file")                 << Start::AtStart << Event::OpenFile << PSOpenFile << NoController << 2 << "";
    QTest::newRow("at start: cancel, then open file")    << Start::AtStart << Event::CancelThenOpenFile << PSOpenFile << NoController << 2 << "";
    QTest::newRow("file shown: chain click")             << Start::FileShown << Event::ChainClick << PSOpenFile << NoController << 2 << "";
    QTest::newRow("file shown: view switch")             << Start::FileShown << Event::ViewSwitch << PSOpenFile << NoController << 2 << "";
    QTest::newRow("file shown: regroup")                 << Start::FileShown << Event::Regroup << PSOpenFile << NoController << 2 << "";
    QTest::newRow("file shown: plug in")                 << Start::FileShown << Event::PlugIn << PSConnected << Idle << 0 << "";
    QTest::newRow("file shown: open file")               << Start::FileShown << Event::OpenFile << PSOpenFile << NoController << 2 << "";
    QTest::newRow("idle: chain click")                   << Start::Idle << Event::ChainClick << PSConnected << Idle << 12 << "";
    QTest::newRow("idle: view switch")                   << Start::Idle << Event::ViewSwitch << PSConnected << Idle << 12 << "";
    QTest::newRow("idle: regroup")                       << Start::Idle << Event::Regroup << PSConnected << Idle << 12 << "";
    QTest::newRow("idle: unplug")                        << Start::Idle << Event::Unplug << PSNotConnected << NoController << 12 << "";
    // The two cancels come while nothing runs; the file then opens as usual and leaves the
    // controller-less command set.
    QTest::newRow("idle: cancel, then open file")        << Start::Idle << Event::CancelThenOpenFile << PSOpenFile << NoController << 2 << "";
    QTest::newRow("downloading: chain click")            << Start::Downloading << Event::ChainClick << PSLoadData << "CancelDataLoading" << -1 << "";
    QTest::newRow("downloading: view switch")            << Start::Downloading << Event::ViewSwitch << PSLoadData << "CancelDataLoading" << -1 << "";
    QTest::newRow("downloading: regroup")                << Start::Downloading << Event::Regroup << PSLoadData << "CancelDataLoading" << -1 << "";
    QTest::newRow("downloading: open file")              << Start::Downloading << Event::OpenFile << PSLoadData << "CancelDataLoading" << -1 << "";
    // Unplugging during a download ends it with the Unplugged error box.
    QTest::newRow("downloading: unplug")                 << Start::Downloading << Event::Unplug << PSNotConnected << NoController << -1 << Unplugged;
    QTest::newRow("polling: chain click")                << Start::Polling << Event::ChainClick << PSPollChain << "StopChainPolling" << 12 << "";
    QTest::newRow("polling: view switch")                << Start::Polling << Event::ViewSwitch << PSPollChain << "StopChainPolling" << 12 << "";
    QTest::newRow("polling: regroup")                    << Start::Polling << Event::Regroup << PSPollChain << "StopChainPolling" << 12 << "";
    QTest::newRow("polling: unplug")                     << Start::Polling << Event::Unplug << PSNotConnected << NoController << 12 << Unplugged;
    QTest::newRow("unplugged: chain click")              << Start::Unplugged << Event::ChainClick << PSNotConnected << NoController << 12 << "";
    // Replugging the same controller after a finished download connects it and leaves the panels
    // at 0 records with no error box.
    QTest::newRow("unplugged: plug in")                  << Start::Unplugged << Event::PlugIn << PSConnected << Idle << 0 << "";
    // clang-format on
}

void TestProgramStates::stateAfterEvent() {
    QFETCH(Start, start);
    QFETCH(Event, event);
    QFETCH(PrgState, state);
    QFETCH(QString, enabled);
    QFETCH(int, records);
    QFETCH(QString, box);

    Program p;
    switch (start) {
    case Start::AtStart:
        break;
    case Start::FileShown:
        p.openFile();
        QCOMPARE(p.session->prgState(), PSOpenFile);
        break;
    case Start::Idle:
    case Start::Downloading:
    case Start::Polling:
    case Start::Unplugged:
        QVERIFY(p.plugIn());
        // The download is only waited on for 2 records, so it is still running when the event
        // comes; the other starts finish all 12 first.
        if (start == Start::Downloading) {
            p.window->ActionDownloadData->trigger();
            QVERIFY(QTest::qWaitFor([&] { return p.records() >= 2; }, 5000));
            break;
        }
        QVERIFY(p.download());
        QCOMPARE(p.records(), 12);
        if (start == Start::Polling) {
            p.window->ActionStartChainPolling->trigger();
            QCOMPARE(p.session->prgState(), PSPollChain);
        } else if (start == Start::Unplugged) {
            p.backend.unplug(p.controller);
            // The unplug must take the state to PSNotConnected at once.
            QCOMPARE(p.session->prgState(), PSNotConnected);
        }
        break;
    }
    // Forgets the boxes from reaching the start state, so only the boxes caused by the event are
    // compared.
    p.prompter.clear();

    QTableView *chains = p.window->StringGridChains;
    switch (event) {
    case Event::ChainClick:
        // Selects the last chain row; on an empty chain table the index is invalid.
        chains->setCurrentIndex(chains->model()->index(chains->model()->rowCount() - 1, 0));
        break;
    case Event::ViewSwitch:
        (p.window->RadioSortByTime->isChecked() ? p.window->RadioSortBySensor : p.window->RadioSortByTime)
            ->setChecked(true);
        break;
    case Event::Regroup:
        // Emits the regroup request directly, the way the window's own controls ask for it.
        emit p.session->chainsRegroupRequested();
        break;
    case Event::PlugIn:
        QVERIFY(p.plugIn());
        break;
    case Event::Unplug:
        p.backend.unplug(p.controller);
        break;
    case Event::OpenFile:
        p.openFile();
        break;
    case Event::CancelThenOpenFile:
        // Both cancels are pressed while nothing they could stop is running; the row expects them
        // to change nothing later.
        p.window->ActionCancelDataLoading->trigger();
        p.window->ActionCancelCommand->trigger();
        p.openFile();
        break;
    }

    QCOMPARE(p.session->prgState(), state);
    QCOMPARE(p.enabledDeviceCommands(), enabled);
    // A negative expectation skips the count.
    if (records >= 0)
        QCOMPARE(p.records(), records);
    // Only boxes with the error icon count, joined by newlines; an empty expectation means none
    // were shown.
    QStringList errors;
    for (const ScriptedPrompter::Shown &shown : p.prompter.shown())
        if (shown.icon == Prompter::Icon::Error)
            errors << shown.text;
    QCOMPARE(errors.join(u'\n'), box);
    // A controller attached is connected and its memory counted whenever nothing runs.
    if (state == PSConnected)
        QCOMPARE(p.link.identity().texts().LabelDevMeasCount, QStringLiteral("Записей в памяти: 12"));
}

void TestProgramStates::recordsOnlyInThePanelsAreKeptUntilAnswered_data() {
    QTest::addColumn<bool>("keptOnDisk");
    // With 0 no answers are queued, and the unsaved-data question must not appear.
    QTest::addColumn<int>("answer"); // Prompter::Button, or 0 when no question may come
    QTest::addColumn<bool>("saveSucceeds");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("kept on disk: cleared without a question") << true << 0 << true << true;
    QTest::newRow("not kept, Да: saved, then cleared") << false << int(Prompter::Yes) << true << true;
    QTest::newRow("not kept, Да, the save fails: all stays") << false << int(Prompter::Yes) << false << false;
    QTest::newRow("not kept, Нет: cleared") << false << int(Prompter::No) << true << true;
    QTest::newRow("not kept, Отмена: all stays") << false << int(Prompter::Cancel) << true << false;
}

// A download cut by an unplugged cable keeps what it received. Plugged back in while the
// "Прибор отключен…" box is still open, the controller is connected only after the box is closed,
// and its panels are cleared only when a finished file holds the records or the operator says so.
void TestProgramStates::recordsOnlyInThePanelsAreKeptUntilAnswered() {
    QFETCH(bool, keptOnDisk);
    QFETCH(int, answer);
    QFETCH(bool, saveSucceeds);
    QFETCH(bool, cleared);
    // When keptOnDisk is false the keeper is given the path of a plain file as its folder, so
    // nothing can be kept. A failing save likewise targets a name under that file.
    QTemporaryDir scratch;
    // A file where the folder should be: nothing can be kept in it.
    QFile blocker(scratch.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Program p(keptOnDisk ? scratch.filePath(QStringLiteral("downloads")) : blocker.fileName());
    const QString savedName = saveSucceeds ? p.dir.filePath(QStringLiteral("saved.ox2"))
                                           : blocker.fileName() + QStringLiteral("/saved.ox2");
    // Saves to savedName and reports success only if the memory panel has no unsaved records left
    // afterwards.
    p.session->setSaveCommand([&] {
        p.window->FileCommands->ActionSaveDataToFileAccept(savedName);
        return !p.session->unsavedRecords().any(UnsavedRecords::MemoryPanel);
    });
    QVERIFY(p.plugIn());
    p.window->ActionDownloadData->trigger();
    // At least 4 records arrive before the unplug, so the download is cut short.
    QVERIFY(QTest::qWaitFor([&] { return p.records() >= 4; }, 5000));

    int recordsWhileBoxOpen = -1;
    // Runs while a box is shown: on the Unplugged box it plugs the controller back in, lets 200 ms
    // pass and notes the records. These must still equal the received count, since no connection
    // may happen under the box.
    p.prompter.whileOpen = [&](const ScriptedPrompter::Shown &box) {
        if (box.text != Unplugged)
            return;
        p.backend.plugIn(p.controller);
        QTest::qWait(200); // the window's box runs the event loop meanwhile
        recordsWhileBoxOpen = p.records();
    };
    // Two answers are queued in order: Ok for the Unplugged box, then the tested answer to the
    // unsaved-data question.
    if (answer)
        p.prompter.enqueue(Prompter::Ok); // the "Прибор отключен…" box
    if (answer)
        p.prompter.enqueue(Prompter::Button(answer));
    p.backend.unplug(p.controller);
    const int received = p.records();
    // The cut download left between 4 and 11 of the 12 records.
    QVERIFY(received >= 4 && received < 12);
    QCOMPARE(recordsWhileBoxOpen, received);
    const auto texts = [&] {
        QStringList shown;
        for (const ScriptedPrompter::Shown &s : p.prompter.shown())
            shown << s.text;
        return shown;
    };
    // Waits for either the reconnection or the question, then gives 100 ms more for any further
    // box to appear.
    QTRY_VERIFY(p.session->prgState() == PSConnected || texts().contains(UnsavedQuestion));
    QTest::qWait(100);
    if (answer) {
        QCOMPARE(texts().count(UnsavedQuestion), 1);
        const ScriptedPrompter::Shown question = p.prompter.shown()[texts().indexOf(UnsavedQuestion)];
        QCOMPARE(question.caption, QStringLiteral("Внимание!"));
        QCOMPARE(question.buttons, Prompter::Buttons(Prompter::Yes) | Prompter::No | Prompter::Cancel);
    } else {
        QVERIFY(!texts().contains(UnsavedQuestion));
    }
    // Opening the saved file in a fresh program must show all the received records.
    if (answer == Prompter::Yes && saveSucceeds) {
        QCOMPARE(Program::recordsIn(savedName), received);
    }
    // Cleared means connected, with both the panels and the store at 0.
    if (cleared) {
        QTRY_COMPARE(p.session->prgState(), PSConnected);
        QCOMPARE(p.records(), 0);
        QCOMPARE(p.storedRecords(), qint64(0));
    } else {
        QCOMPARE(p.session->prgState(), PSNotConnected);
        QCOMPARE(p.records(), received);
        QCOMPARE(p.storedRecords(), qint64(received));
        QVERIFY(p.window->ActionConnect->isEnabled());
        // "Подключить" asks again.
        p.prompter.enqueue(Prompter::No);
        p.window->ActionConnect->trigger();
        QCOMPARE(p.prompter.lastText(), UnsavedQuestion);
        QTRY_COMPARE(p.session->prgState(), PSConnected);
        QCOMPARE(p.records(), 0);
    }
}

// A second download of the same memory in one connection shows, stores and saves each record once.
void TestProgramStates::secondDownloadHoldsEachRecordOnce() {
    Program p;
    QVERIFY(p.plugIn());
    QVERIFY(p.download());
    QVERIFY(p.download());
    QVERIFY(p.prompter.shown().isEmpty()); // the first download is kept on disk
    // Twelve records in the panels and in the store, not 24.
    QCOMPARE(p.records(), 12);
    QCOMPARE(p.storedRecords(), qint64(12));
    // Expects three grid rows per record plus one: 3 * 12 + 1 = 37.
    QCOMPARE(p.session->data().memoryGrid().rowCount(), 3 * 12 + 1);
    const QString saved = p.dir.filePath(QStringLiteral("twice.ox2"));
    p.window->FileCommands->ActionSaveDataToFileAccept(saved);
    QCOMPARE(Program::recordsIn(saved), 12);
}

QTEST_MAIN(TestProgramStates)
void TestProgramStates::controllerPluggedUnderADialogWaitsForIt_data() {
    QTest::addColumn<bool>("fileDialog");
    QTest::addColumn<bool>("destroyed"); // the dialog deleted while shown rather than closed
    QTest::newRow("settings, closed") << false << false;
    QTest::newRow("file dialog, closed") << true << false;
    QTest::newRow("file dialog, deleted while shown") << true << true;
}

// A controller plugged in while the operator is in a dialog is not asked about over it: the
// question "connect and clear the file shown?" comes once the dialog is gone.
void TestProgramStates::controllerPluggedUnderADialogWaitsForIt() {
    QFETCH(bool, fileDialog);
    QFETCH(bool, destroyed);
    Program p;
    p.openFile();
    QCOMPARE(p.session->prgState(), PSOpenFile);
    // Parented to the window but owned by the unique_ptr. Being declared after p, it is destroyed
    // before p whenever it is not reset earlier.
    auto files = std::make_unique<QFileDialog>(p.window.get());
    QDialog *dialog = fileDialog ? static_cast<QDialog *>(files.get()) : p.window->FormPrgSettings;
    // open() shows the dialog without blocking, so the test goes on while it is up.
    dialog->open();
    QTRY_VERIFY(dialog->isVisible());
    const qsizetype boxesBefore = p.prompter.shown().size();
    p.prompter.enqueue(Prompter::Yes);
    // Added directly rather than through plugIn, which would wait for a connection that must not
    // come yet.
    p.controller = p.backend.addController(Program::twelveRecords());
    // After 300 ms with the dialog up there is no new box, the file is still shown and its 2
    // records remain.
    QTest::qWait(300);
    QCOMPARE(p.prompter.shown().size(), boxesBefore);
    QCOMPARE(p.session->prgState(), PSOpenFile);
    QCOMPARE(p.records(), 2);

    // Once the dialog is rejected or deleted, the queued Yes answers the one connect question; the
    // program connects and the panels are emptied.
    if (destroyed)
        files.reset();
    else
        dialog->reject();
    QTRY_COMPARE(p.session->prgState(), PSConnected);
    QCOMPARE(p.prompter.shown().size(), boxesBefore + 1);
    QCOMPARE(p.prompter.lastText(), QStringLiteral("Было подключено устройство, выполнить соединение (текущие "
                                                   "данные программы будут очищены)?"));
    QCOMPARE(p.records(), 0);
}

#include "test_program_states.moc"

/*
 * Drives the main window and the markers window through the device operations on a virtual
 * controller, and checks what the operator sees. Each test builds a Window fixture that opens a
 * store in the scratch folder, adds one virtual controller and starts the link. Most tests then
 * wait for PSConnected, trigger an action and compare widget state (progress bar, labels, enabled
 * actions, marker cells) with the session's program state and data. The steps run in a fixed
 * order: connect, trigger, check the state the trigger set, wait for PSConnected again, then check
 * the results.
 */
#include "FormMain.h"
#include "FormMarkers.h"
#include "OperationsWiring.h"
#include "common/WindowFixture.h"
#include "OpsFixture.h"
#include "operations/MarkerText.h"
#include "util/Cp1251Codec.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

// The main window and the markers window on the device operations, against the virtual controller.
class TestOperationsWindow : public QObject {
    Q_OBJECT

    struct Window : WindowFixture {
        // Members are built in declaration order, and each one takes a reference to the one before
        // it: link uses backend, ops uses link, wiring uses ops. Reordering them would hand a
        // later member an object that is not yet constructed.
        VirtualBackend backend;
        DeviceLink link{*session, backend};
        DeviceOperations ops{*session, link};
        OperationsWiring wiring{*window, ops};

        // The store is opened and the controller is added before the link starts, so the first
        // connection already finds both. The scenario defaults to OpsFixture::quick().
        explicit Window(const VirtualScenario &scenario = OpsFixture::quick()) {
            session->OpenStore(dir.filePath(QStringLiteral("ORVEX2.dat")));
            backend.addController(scenario);
            link.start();
        }
        QTableWidget *markerGrid() { return wiring.FormMarkers->StringGridMarkers; }
        // Returns the QLineEdit placed as the index widget in column 1 of the row. qobject_cast
        // yields null if that cell holds no QLineEdit, which markerCellEditing checks before
        // typing.
        QLineEdit *markerEditor(int row) {
            return qobject_cast<QLineEdit *>(markerGrid()->indexWidget(markerGrid()->model()->index(row, 1)));
        }
    };

    // Types the text key by key, as the operator would.
    static void type(QWidget *editor, const QString &text) {
        // Each character goes as a press and a release that carry the character's text with
        // Key_unknown, so the editor gets it as typed text and applies its own input rules to it.
        for (QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

private slots:
    void downloadShowsProgress();
    void oneRecordDownloadShowsABarAtZero();
    void downloadPaintsAtAPace();
    void pollingBringsItsPageToFront();
    void markersWindow();
    void markerCellEditing_data();
    void markerCellEditing();
    void markerFiles();
    void cancelButtonWhileAnOperationRuns();
};

// While clock sync waits for a controller that does not answer, the progress box shows
// "Прервать"; it ends the operation, and the button goes away again.
void TestOperationsWindow::cancelButtonWhileAnOperationRuns() {
    // Builds the same chain as Window by hand, in the same construction order, so the scenario can
    // be changed before the controller is added.
    WindowFixture fixture;
    VirtualBackend backend;
    DeviceLink link{*fixture.session, backend};
    DeviceOperations ops{*fixture.session, link};
    OperationsWiring wiring{*fixture.window, ops};
    VirtualScenario s = OpsFixture::quick();
    // The fault is appended before addController, so the controller carries it from the start. The
    // rest of the test depends on clock sync getting no answer.
    s.faults.append(VirtualFault{VirtualFault::Kind::Drop, 8, 1000000, -1});
    backend.addController(s);
    link.start();
    // Clock sync is only triggered once the link reports PSConnected; before that the cancel
    // button must be hidden.
    QTRY_COMPARE(fixture.session->prgState(), PSConnected);
    TFormMain &window = *fixture.window;
    window.show();
    QVERIFY(window.ButtonCmdCancel->isHidden());

    window.ActionPcTimeSync->trigger();
    // Plain QCOMPARE, not QTRY: the trigger itself must switch the state to PSSetTime and show the
    // cancel button.
    QCOMPARE(fixture.session->prgState(), PSSetTime);
    QVERIFY(!window.ButtonCmdCancel->isHidden());
    QVERIFY(window.ButtonCmdCancel->isEnabled());
    QCOMPARE(window.ActionCancelCommand->shortcut(), QKeySequence(Qt::Key_Escape));
    // When ORVEX2_SNAPSHOT_DIR is set, saves an image of the window with the cancel button
    // showing.
    if (qEnvironmentVariableIsSet("ORVEX2_SNAPSHOT_DIR"))
        window.grab().save(qEnvironmentVariable("ORVEX2_SNAPSHOT_DIR") + QStringLiteral("/cancel.png"));
    // The click must end the operation at once: the state is back to PSConnected with no wait, and
    // statusText(1) holds the message.
    QTest::mouseClick(window.ButtonCmdCancel, Qt::LeftButton);
    QCOMPARE(fixture.session->prgState(), PSConnected);
    QVERIFY(window.ButtonCmdCancel->isHidden());
    QCOMPARE(fixture.session->statusText(1), QStringLiteral("Выполнение команды прервано оператором"));
}

void TestOperationsWindow::downloadShowsProgress() {
    Window w;
    QTRY_COMPARE(w.session->prgState(), PSConnected);
    // The current-data page is put in front first, so the switch to the raw-data page that the
    // download makes can be seen.
    w.window->PageControlData->setCurrentWidget(w.window->TabSheetCurrentData);

    w.window->ActionDownloadData->trigger();
    QCOMPARE(w.window->PageControlData->currentWidget(), w.window->TabSheetRawData);
    QVERIFY(!w.window->ProgressBarExec->isHidden());
    // With the quick scenario the bar's maximum is 11. The final label reports 12 received while
    // memory ends with 11 records, since the demo memory holds a rejected record.
    QCOMPARE(w.window->ProgressBarExec->maximum(), 11);
    QVERIFY(w.window->LabelExecution->text().startsWith(QStringLiteral("Приём записи № ")));
    QCOMPARE(w.window->JvLabelProgressStatus->text(), QStringLiteral("Идёт приём данных..."));
    QVERIFY(w.window->ActionCancelDataLoading->isEnabled());
    QVERIFY(!w.window->ButtonCmdLoadData->isEnabled());

    // Waits for the download to finish before checking the end-of-download labels and buttons.
    QTRY_COMPARE(w.session->prgState(), PSConnected);
    QVERIFY(w.window->ProgressBarExec->isHidden());
    QCOMPARE(w.window->LabelExecution->text(), QStringLiteral("Принято записей 12"));
    QCOMPARE(w.window->JvLabelProgressStatus->text(), QStringLiteral("Приём данных завершён"));
    QVERIFY(w.window->ButtonCmdLoadData->isEnabled());
    QCOMPARE(w.session->data().MemoryRecords().size(), 11);
}

// A memory of one record has no step to show: the bar stands empty at 0, not as a busy animation.
void TestOperationsWindow::oneRecordDownloadShowsABarAtZero() {
    VirtualScenario scenario = OpsFixture::quick();
    // Keeps only the first record of the quick scenario, so memory holds a single record.
    scenario.records = {scenario.records.first()};
    Window w(scenario);
    QTRY_COMPARE(w.session->prgState(), PSConnected);
    w.window->ActionDownloadData->trigger();
    QCOMPARE(w.session->prgState(), PSLoadData);
    const QProgressBar *bar = w.window->ProgressBarExec;
    QVERIFY(!bar->isHidden());
    // A QProgressBar with equal minimum and maximum shows a busy animation, so the test requires a
    // real range with the value at 0.
    QVERIFY(bar->maximum() > bar->minimum());
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->text(), QStringLiteral("0%"));
    QTRY_COMPARE(w.session->prgState(), PSConnected);
    QCOMPARE(w.window->LabelExecution->text(), QStringLiteral("Принято записей 1"));
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        // The bool adds 1 only for Paint events. Returning false lets every event go on to the
        // widget.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// With the window shown, a download of many records repaints the progress box and the memory grid
// a few times a second, not for every record: the frames stay within what the elapsed time allows
// at one per 100 ms, plus the start and the end.
void TestOperationsWindow::downloadPaintsAtAPace() {
    VirtualScenario scenario = OpsFixture::quick();
    // Appends copies of the whole demo list until there are at least 200 records, so the count
    // ends at a multiple of the demo size.
    const QList<VirtualRecord> demo = scenario.records;
    while (scenario.records.size() < 200)
        scenario.records.append(demo);
    Window w(scenario);
    w.window->show();
    // Paint events only arrive once the window is exposed, so the count would mean nothing before
    // this.
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QTRY_COMPARE(w.session->prgState(), PSConnected);
    // The filters are installed after connecting, so the paints from connecting are not counted.
    // The grid is watched on its viewport, where a QAbstractScrollArea does its painting.
    PaintCounter bar, grid;
    w.window->ProgressBarExec->installEventFilter(&bar);
    w.window->StringGridRawData->viewport()->installEventFilter(&grid);
    QElapsedTimer elapsed;
    elapsed.start();
    w.window->ActionDownloadData->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(w.session->prgState(), PSConnected, 60000);
    // One frame per 100 ms elapsed plus 4 spare for the start and the end; for example, 3250 ms
    // allows 32 + 4 = 36 paints per widget.
    const qint64 frames = elapsed.elapsed() / 100 + 4;
    QVERIFY(w.session->data().MemoryRecords().size() > 150); // the demo memory holds a rejected record
    QVERIFY2(bar.paints <= frames, qPrintable(QStringLiteral("%1 > %2").arg(bar.paints).arg(frames)));
    QVERIFY2(grid.paints <= frames, qPrintable(QStringLiteral("%1 > %2").arg(grid.paints).arg(frames)));
}

void TestOperationsWindow::pollingBringsItsPageToFront() {
    Window w;
    QTRY_COMPARE(w.session->prgState(), PSConnected);
    w.window->ActionStartChainPolling->trigger();
    QCOMPARE(w.window->PageControlData->currentWidget(), w.window->TabSheetCurrentData);
    QCOMPARE(w.window->LabelExecution->text(), QStringLiteral("Идёт опрос косы..."));
    QVERIFY(w.window->ActionStopChainPolling->isEnabled());
    // Waits until polling has delivered at least one current record before stopping it.
    QTRY_VERIFY(!w.session->data().CurrentRecords().isEmpty());
    w.window->ActionStopChainPolling->trigger();
    QTRY_COMPARE(w.session->prgState(), PSConnected);
    QVERIFY(w.window->LabelExecution->text().startsWith(QStringLiteral("Принято записей ")));
}

void TestOperationsWindow::markersWindow() {
    Window w;
    QTRY_COMPARE(w.session->prgState(), PSConnected);
    QVERIFY(w.wiring.FormMarkers->isHidden());
    // Before the window is shown the grid already has 18 rows, numbered from 1 in column 0.
    QCOMPARE(w.markerGrid()->rowCount(), 18);
    QCOMPARE(w.markerGrid()->item(17, 0)->text(), QStringLiteral("18"));

    w.window->ActionShowMarkers->trigger();
    QVERIFY(w.wiring.FormMarkers->isVisible());
    QCOMPARE(w.wiring.FormMarkers->windowTitle(), QStringLiteral("Маркеры объектов"));
    // Showing the window starts a read of the markers. The grid and the write button stay disabled
    // until the state is PSConnected again.
    QVERIFY(!w.markerGrid()->isEnabled());
    QVERIFY(!w.wiring.FormMarkers->ButtonWriteMarkers->isEnabled());
    QTRY_COMPARE(w.session->prgState(), PSConnected);
    QVERIFY(w.markerGrid()->isEnabled());
    QVERIFY(w.wiring.FormMarkers->ButtonWriteMarkers->isEnabled());
    // The text read is padded to 10 characters, both in the grid item and in its editor.
    QCOMPARE(w.markerGrid()->item(0, 1)->text(), QStringLiteral("ОПОРА 1   "));
    QCOMPARE(w.markerEditor(0)->text(), QStringLiteral("ОПОРА 1   "));

    // The window's write button sends what the grid holds.
    w.markerEditor(0)->clear();
    // Typed lowercase reaches the operations' marker texts as capitals at once, before anything is
    // written.
    type(w.markerEditor(0), QStringLiteral("вход"));
    QCOMPARE(w.ops.markers().texts()[0], QStringLiteral("ВХОД"));
    w.wiring.FormMarkers->ButtonWriteMarkers->click();
    QCOMPARE(w.session->prgState(), PSSetMarkers);
    QTRY_COMPARE(w.session->prgState(), PSConnected);
    // Reaches the virtual controller behind the first bus device; the static_cast relies on the
    // backend creating VirtualHidDevice objects.
    VirtualOrvex2 *controller = static_cast<VirtualHidDevice *>(w.backend.devices().first())->controller();
    // Compares the first 10 bytes of the packet the controller received for marker 0 with a packet
    // built locally from the same texts.
    QCOMPARE(controller->markerPacket(0).left(10), Markers::BuildPacket(w.ops.markers().texts(), 0).left(10));
}

void TestOperationsWindow::markerCellEditing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell");

    // Each row gives the keys typed and the cell text expected: a semicolon is dropped, lowercase
    // becomes capitals, 14 characters are cut to 10, and й is dropped after turning into Й.
    QTest::newRow("capitals, semicolon gone") << QStringLiteral("скв.12;a") << QStringLiteral("СКВ.12A");
    QTest::newRow("14 characters keep 10")
        << QStringLiteral("ABCDEFGHIJKLMN") << QStringLiteral("ABCDEFGHIJ");
    QTest::newRow("й becomes Й and disappears") << QStringLiteral("мой") << QStringLiteral("МО");
}

void TestOperationsWindow::markerCellEditing() {
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    Window w;
    // Row 4 is edited without showing the window or waiting for a connection; the editor exists
    // from the start.
    QLineEdit *editor = w.markerEditor(4);
    QVERIFY(editor);
    type(editor, typed);
    QCOMPARE(editor->text(), cell);
    QCOMPARE(w.markerGrid()->item(4, 1)->text(), cell);
    QCOMPARE(w.ops.markers().texts()[4], cell);
    // The cursor must end after the last kept character, e.g. 10 for the 14-character row.
    QCOMPARE(editor->cursorPosition(), int(cell.size()));
}

void TestOperationsWindow::markerFiles() {
    Window w;
    TFormMarkers *form = w.wiring.FormMarkers;
    w.ops.markers().setText(0, QStringLiteral("ПЕРВЫЙ"));
    // Marker 19 lies beyond the 18 grid rows, so it shows nowhere and is not written to the file.
    w.ops.markers().setText(19, QStringLiteral("HIDDEN"));
    const QString saved = w.dir.filePath(QStringLiteral("markers.txt"));
    // The lambdas stand in for the file dialogs, so no dialog opens during the test.
    form->askSaveFileName = [&] { return saved; };
    form->ButtonSaveMarkersToFile->click();
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Eighteen CRLF-ended lines, one for each grid row, in CP1251.
    QCOMPARE(bytes.count("\r\n"), 18);
    QVERIFY(bytes.startsWith(Cp1251::encode(QStringLiteral("ПЕРВЫЙ\r\n"))));

    const QString five = w.dir.filePath(QStringLiteral("five.txt"));
    QFile g(five);
    QVERIFY(g.open(QIODevice::WriteOnly));
    // A five-line CP1251 file: loading it overwrites rows 0 to 4 only, while row 5 and the hidden
    // marker 19 keep their texts.
    g.write(Cp1251::encode(QStringLiteral("а\r\nб\r\nв\r\nг\r\nд\r\n")));
    g.close();
    w.ops.markers().setText(5, QStringLiteral("ОСТАЁТСЯ"));
    form->askOpenFileName = [&] { return five; };
    form->ButtonLoadMarkersFromFile->click();
    QCOMPARE(w.markerGrid()->item(0, 1)->text(), QStringLiteral("а")); // loaded lines are not filtered
    QCOMPARE(w.markerGrid()->item(4, 1)->text(), QStringLiteral("д"));
    QCOMPARE(w.markerGrid()->item(5, 1)->text(), QStringLiteral("ОСТАЁТСЯ"));
    QCOMPARE(w.ops.markers().texts()[19], QStringLiteral("HIDDEN"));

    // A cancelled dialog changes nothing.
    form->askOpenFileName = [] { return QString(); };
    form->ButtonLoadMarkersFromFile->click();
    QVERIFY(w.prompter.shown().isEmpty());
}

QTEST_MAIN(TestOperationsWindow)
#include "test_operations_window.moc"

/*
 * Qt Test cases for the main window: first-run geometry and geometry read back from the settings
 * file, menus and shortcuts, toolbar icons, how actions follow the session state, layout sizes,
 * what closing writes or asks, and how the measurement grid fits two-line dates. Each case builds
 * a WindowFixture, whose optional argument is INI text the window reads when it is created, so a
 * case can start from stored values. Close tests rely on the fixture's scripted prompter: answers
 * are queued before close() and the texts it showed are checked afterwards. Data-driven cases pair
 * a _data table with the test that fetches its columns.
 */
#include "DataFileCommands.h"
#include "FormMain.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "common/ChainRecords.h"
#include "common/WindowFixture.h"

#include "data/DataFileWriter.h"
#include "util/IniFile.h"
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

using Fixture = WindowFixture;

// Separators become "-", so a menu's whole layout compares as one list of strings.
QStringList menuTexts(QMenu *menu) {
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QString("-") : a->text());
    return texts;
}

} // namespace

class TestFormMain : public QObject {
    Q_OBJECT
private slots:
    void firstRunWindowBounds();
    void savedTopAboveDesktopCorrected();
    void menusInOrder();
    void standardShortcuts_data();
    void standardShortcuts();
    void toolbarHasIconsEverywhere();
    void actionsFollowSession();
    void layoutSizes();
    void closeWritesSettings();
    void closeWithUnwritableSettingsShowsErrorAndStays();
    void closeAsksAboutUnsavedRecords_data();
    void closeAsksAboutUnsavedRecords();
    void dateRowFitsTwoLinesBySensor();
    void rangeLimitsAsStored();
};

// With no stored settings the window is 1000 by 640 at the origin, autoscroll is on, no device
// type is shown and the first data page is current.
void TestFormMain::firstRunWindowBounds() {
    Fixture f;
    QCOMPARE(f.window->windowTitle(), QString("ОРВЕКС2"));
    QCOMPARE(f.window->size(), QSize(1000, 640));
    QCOMPARE(f.window->pos(), QPoint(0, 0));
    QVERIFY(f.window->CheckBoxAutoscroll->isChecked());
    QVERIFY(f.window->LabelDevType->text().isEmpty());
    QCOMPARE(f.window->PageControlData->currentIndex(), 0);
}

// A stored Top of -3000 lies above the desktop and is clamped to the top of the virtual desktop,
// while Left, Width and Height are used as stored.
void TestFormMain::savedTopAboveDesktopCorrected() {
    Fixture f("[Main]\nTop=-3000\nLeft=7\nWidth=800\nHeight=500\n");
    QCOMPARE(f.window->pos().y(), QGuiApplication::primaryScreen()->virtualGeometry().top());
    QCOMPARE(f.window->pos().x(), 7);
    QCOMPARE(f.window->size(), QSize(800, 500));
}

void TestFormMain::menusInOrder() {
    Fixture f;
    const QList<QAction *> menus = f.window->menuBar()->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus[0]->text(), QString("&Файл"));
    QCOMPARE(menus[1]->text(), QString("&Управление"));
    QCOMPARE(menus[2]->text(), QString("&Справка"));
    // Entry texts are compared as shown, so the Excel entry keeps its ampersand mnemonic.
    QCOMPARE(menuTexts(menus[0]->menu()),
             QStringList({"Открыть файл данных", "Сохранить данные из памяти ОРВЕКС2", "Недавние файлы",
                          "Открыть папку загрузок", "-", "Показать график", "Экспорт в &Excel", "-",
                          "Настройки программы", "-", "Выход"}));
    QCOMPARE(menuTexts(menus[1]->menu()),
             QStringList({"Подключить", "-", "Принять данные из памяти ОРВЕКС2", "Прервать приём данных",
                          "Начать опрос косы", "Остановить опрос косы", "-", "Синхр. времени с ПК",
                          "Выполнить замер косы ОРВЕКС2", "-", "Стереть все данные замеров", "-",
                          "Маркеры объектов", "-", "Прервать выполнение команды"}));
    // Esc ends whatever device operation runs.
    QCOMPARE(f.window->ActionCancelCommand->shortcut(), QKeySequence(Qt::Key_Escape));
    QCOMPARE(menuTexts(menus[2]->menu()), QStringList({"Содержание", "О программе"}));
    QCOMPARE(f.window->ActionSaveDataToFile->toolTip(),
             QString("Сохранить принятые из памяти ОРВЕКС2 данные в файл"));
}

// Each row pairs an ActionId with the key sequence the action looked up by that id must carry.
void TestFormMain::standardShortcuts_data() {
    QTest::addColumn<ActionId>("action");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("open") << ActionId::ActionDataFileOpen << QKeySequence("Ctrl+O");
    QTest::newRow("save") << ActionId::ActionSaveDataToFile << QKeySequence("Ctrl+S");
    QTest::newRow("export") << ActionId::ActionExportToExcel << QKeySequence("Ctrl+E");
    QTest::newRow("quit") << ActionId::ActionFileExit << QKeySequence("Ctrl+Q");
    QTest::newRow("download") << ActionId::ActionDownloadData << QKeySequence("F5");
}

void TestFormMain::standardShortcuts() {
    QFETCH(ActionId, action);
    QFETCH(QKeySequence, keys);
    Fixture f;
    QCOMPARE(f.window->action(action)->shortcut(), keys);
}

// Every non-separator toolbar action must have an icon, with the action's text as the failure
// message, and the count of 13 catches entries being added or dropped.
void TestFormMain::toolbarHasIconsEverywhere() {
    Fixture f;
    QToolBar *bar = f.window->findChild<QToolBar *>("ToolBar");
    QVERIFY(bar);
    int buttons = 0;
    for (QAction *a : bar->actions()) {
        if (a->isSeparator())
            continue;
        ++buttons;
        QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
    }
    QCOMPARE(buttons, 13);
}

// Before any state is set, help is disabled and the load button enabled; PSNotConnected enables
// help and connect and disables downloading, both the action and the button.
void TestFormMain::actionsFollowSession() {
    Fixture f;
    QVERIFY(!f.window->ActionHelpContents->isEnabled());
    QVERIFY(f.window->ButtonCmdLoadData->isEnabled());
    f.session->SetPrgState(PSNotConnected);
    QVERIFY(f.window->ActionHelpContents->isEnabled());
    QVERIFY(!f.window->ActionDownloadData->isEnabled());
    QVERIFY(!f.window->ButtonCmdLoadData->isEnabled());
    QVERIFY(f.window->ActionConnect->isEnabled());
    f.session->setStatusText(1, "Ошибка");
    QCOMPARE(f.window->StatusPanel1->text(), QString("Ошибка"));
}

// The limits show what the settings file holds, however large, and a tab into them leaves their
// text unselected.
void TestFormMain::rangeLimitsAsStored() {
    // The stored values use a comma as decimal separator and are read as 2500.5 and -1200.25.
    Fixture f("[HighlightData]\nDataMaxLimit=2500,5\nDataMinLimit=-1200,25\n");
    QCOMPARE(f.window->JvSpinEditMaxLimit->value(), 2500.5);
    QCOMPARE(f.window->JvSpinEditMinLimit->value(), -1200.25);
    for (QDoubleSpinBox *limit : {f.window->JvSpinEditMaxLimit, f.window->JvSpinEditMinLimit}) {
        QLineEdit *text = limit->findChild<QLineEdit *>();
        QVERIFY(text);
        // A focus event with the tab reason is sent straight to each spin box; the failure message
        // shows any text that got selected.
        QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(limit, &tabbedIn);
        QVERIFY2(!text->hasSelectedText(), qPrintable(text->selectedText()));
    }
}

void TestFormMain::layoutSizes() {
    Fixture f;
    // The designed width unless the type needs more for the group titles, which are never cut.
    QVERIFY(f.window->PanelActions->width() >= 185);
    for (QGroupBox *group :
         {f.window->GroupBoxLoadData, f.window->GroupBoxProgress, f.window->GroupBoxCommands})
        QVERIFY2(group->minimumSizeHint().width() <= f.window->PanelActions->width(),
                 qPrintable(group->title()));
    QCOMPARE(f.window->PanelOrvex2Info->height(), 55);
    // Three data pages, the third being the chain's current readings, which the export tests
    // select by index 2.
    QCOMPARE(f.window->PageControlData->count(), 3);
    QCOMPARE(f.window->PageControlData->tabText(2), QString("Текущие данные косы"));
    // The RF-channel spin box exists but is hidden within the window.
    QVERIFY(!f.window->JvSpinEditDeviceRfChannel->isVisibleTo(f.window.get()));
}

// After the shown window is moved and resized, close() writes geometry under Main and autoscroll
// under LoadingData as 0; Top and Left are compared with the window's actual position, which the
// window manager may shift from 30, 40.
void TestFormMain::closeWritesSettings() {
    Fixture f;
    f.window->show();
    f.window->move(30, 40);
    f.window->resize(900, 600);
    f.window->CheckBoxAutoscroll->setChecked(false);
    QVERIFY(f.window->close());
    const IniFile ini(f.session->paths().IniFileName);
    QCOMPARE(ini.ReadInteger("Main", "Top", -1), f.window->pos().y());
    QCOMPARE(ini.ReadInteger("Main", "Left", -1), f.window->pos().x());
    QCOMPARE(ini.ReadInteger("Main", "Width", -1), 900);
    QCOMPARE(ini.ReadInteger("Main", "Height", -1), 600);
    QCOMPARE(ini.ReadString("LoadingData", "Autoscroll", ""), QString("0"));
}

void TestFormMain::closeWithUnwritableSettingsShowsErrorAndStays() {
    Fixture f;
    // A folder where the settings file should be makes it unwritable.
    QVERIFY(QDir().mkpath(f.session->paths().IniFileName));
    f.window->show();
    // The first close fails, keeps the window visible and reports the ini path through the
    // prompter.
    QVERIFY(!f.window->close());
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.prompter.lastText(), "Unable to write to " + f.session->paths().IniFileName);
    // Told once, the operator can still leave.
    QVERIFY(f.window->close());
}

// Nothing unsaved closes without a question; unsaved with No closes after asking; unsaved with
// Cancel asks and stays open; a running download closes without asking.
void TestFormMain::closeAsksAboutUnsavedRecords_data() {
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("nothing unsaved") << false << int(PSConnected) << int(Prompter::Cancel) << false << true;
    QTest::newRow("unsaved, Нет") << true << int(PSConnected) << int(Prompter::No) << true << true;
    QTest::newRow("unsaved, Отмена") << true << int(PSNotConnected) << int(Prompter::Cancel) << true << false;
    // A running download keeps its records on disk as they arrive and finishes the file on exit.
    QTest::newRow("download running") << true << int(PSLoadData) << int(Prompter::Cancel) << false << true;
}

void TestFormMain::closeAsksAboutUnsavedRecords() {
    QFETCH(bool, unsaved);
    QFETCH(int, state);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    Fixture f;
    f.window->show();
    f.session->SetPrgState(PrgState(state));
    if (unsaved)
        f.session->unsavedRecords().received(UnsavedRecords::MemoryPanel);
    // An answer is queued in every row, even where no question is expected, so an unexpected
    // question still gets one.
    f.prompter.enqueue(Prompter::Button(answer));
    QCOMPARE(f.window->close(), closed);
    QCOMPARE(f.window->isVisible(), !closed);
    // Other boxes may be shown too, so the question is searched for by its text among all of them.
    const bool questionShown =
        std::any_of(f.prompter.shown().begin(), f.prompter.shown().end(), [](const auto &box) {
            return box.text == QStringLiteral("Данные не сохранены. Сохранить?");
        });
    QCOMPARE(questionShown, asked);
}

// By sensor a measurement's date and time share one column on two lines: the row is fitted to
// both lines, and stays so after the grid lays itself out.
void TestFormMain::dateRowFitsTwoLinesBySensor() {
    // A font larger than the usual one, as on a desktop with large text.
    const QFont usual = QApplication::font();
    QFont large = usual;
    // 1.5 times the usual point size; the scope guard restores the usual font even when a check
    // fails.
    large.setPointSizeF(usual.pointSizeF() * 1.5);
    QApplication::setFont(large);
    const auto restore = qScopeGuard([&] { QApplication::setFont(usual); });
    Fixture f;
    QList<TOrvex2DataRec> records;
    for (quint32 n = 1; n <= 3; ++n)
        records.append(chainRecord(n));
    const QString file = f.dir.filePath("chain.ox2");
    // Three chain records are saved with comma and dot as the format's separators and then opened
    // through the file command, as the operator would.
    SaveDataFile(file, records, DataFileIdentity{3, 0x0105, 42}, FormatSettings::with(u',', u'.'),
                 f.prompter);
    f.window->FileCommands->ActionDataFileOpenAccept(file);
    f.window->RadioSortBySensor->setChecked(true);
    QTableView *chains = f.window->StringGridChains;
    // Selecting row 1 of the chains grid fills the measurement grid, whose row 1, column 1 must
    // then show a date.
    chains->setCurrentIndex(chains->model()->index(1, 0));
    QTableView *meas = f.window->StringGridMeasData;
    QVERIFY(meas->model()->index(1, 1).data().toString().contains(QStringLiteral("05.03.2024")));
    // The row must be at least two lines tall in the grid's own font, with the actual height as
    // the failure message.
    QVERIFY2(meas->rowHeight(1) >= 2 * meas->fontMetrics().height(),
             qPrintable(QString::number(meas->rowHeight(1))));
    // The caption of the choice itself is not cut either.
    f.window->show();
    // Geometry is checked only once the window is exposed and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QWidget *panel = f.window->PanelUsbDataControls;
    for (QRadioButton *choice : {f.window->RadioSortByTime, f.window->RadioSortBySensor}) {
        // The right end of each radio button's preferred width, mapped into panel coordinates,
        // must lie inside the panel, and the button must be at least that wide, so its caption is
        // not cut.
        const int end = choice->mapTo(panel, QPoint(choice->sizeHint().width(), 0)).x();
        QVERIFY2(end <= panel->width() && choice->width() >= choice->sizeHint().width(),
                 qPrintable(choice->text()));
    }
}

QTEST_MAIN(TestFormMain)
#include "test_formmain.moc"

#include "FormMain.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "common/WindowFixture.h"
#include "util/IniFile.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

using Fixture = WindowFixture;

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
};

void TestFormMain::firstRunWindowBounds() {
    Fixture f;
    QCOMPARE(f.window->windowTitle(), QString("ОРВЕКС2"));
    QCOMPARE(f.window->size(), QSize(1000, 640));
    QCOMPARE(f.window->pos(), QPoint(0, 0));
    QVERIFY(f.window->CheckBoxAutoscroll->isChecked());
    QVERIFY(f.window->LabelDevType->text().isEmpty());
    QCOMPARE(f.window->PageControlData->currentIndex(), 0);
}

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
    QCOMPARE(menuTexts(menus[0]->menu()),
             QStringList({"Открыть файл данных", "Сохранить данные из памяти ОРВЕКС2", "-", "Показать график",
                          "Экспорт в &Excel", "-", "Настройки программы", "-", "Выход"}));
    QCOMPARE(menuTexts(menus[1]->menu()),
             QStringList({"Подключить", "-", "Принять данные из памяти ОРВЕКС2", "Прервать приём данных",
                          "Начать опрос косы", "Остановить опрос косы", "-", "Синхр. времени с ПК",
                          "Выполнить замер косы ОРВЕКС2", "-", "Стереть все данные замеров", "-",
                          "Маркеры объектов", "-", "Прервать выполнение команды"}));
    // Esc ends whatever device operation runs.
    QCOMPARE(f.window->ActionCancelCommand->shortcut(), QKeySequence(Qt::Key_Escape));
    QCOMPARE(menuTexts(menus[2]->menu()), QStringList({"Содержание", "О программе"}));
    QCOMPARE(f.window->ActionSaveDataToFile->toolTip(), QString("Сохранить принятые из памяти ОРВЕКС2 данные в файл"));
}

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

void TestFormMain::layoutSizes() {
    Fixture f;
    QCOMPARE(f.window->PanelActions->width(), 185);
    QCOMPARE(f.window->PanelOrvex2Info->height(), 55);
    QCOMPARE(f.window->PageControlData->count(), 3);
    QCOMPARE(f.window->PageControlData->tabText(2), QString("Текущие данные косы"));
    QVERIFY(!f.window->JvSpinEditDeviceRfChannel->isVisibleTo(f.window.get()));
}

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
    QVERIFY(!f.window->close());
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.prompter.lastText(), "Unable to write to " + f.session->paths().IniFileName);
    // Told once, the operator can still leave.
    QVERIFY(f.window->close());
}

QTEST_MAIN(TestFormMain)
#include "test_formmain.moc"

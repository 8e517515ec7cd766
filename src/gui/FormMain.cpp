/*
 * Builds the program's main window and keeps it in step with the Session: one QAction per command,
 * shared by the menus, the toolbar and the push buttons, plus a device identity panel, a command
 * panel and three tabbed data grids. The Session drives the window through signals for action
 * enabling, status texts and cleared records, and the window reports the front tab back. The
 * constructor's order matters: actions come before the menus, toolbar and buttons that take them,
 * and widgets come before FormCreate reads the settings file into them, opens the store and binds
 * the grids. Closing runs FormCloseQuery and then FormClose, which writes the window bounds and
 * the autoscroll choice.
 */
#include "FormMain.h"

#include "ActionIcons.h"
#include "ChainViews.h"
#include "ContextHelp.h"
#include "DataFileCommands.h"
#include "DataFileDrop.h"
#include "DesignScale.h"
#include "DownloadsFolder.h"
#include "ExcelExportCommand.h"
#include "FormAbout.h"
#include "FormGraphic.h"
#include "FormPrgSettings.h"
#include "GridInteraction.h"
#include "HelpViewer.h"
#include "LimitSpinBox.h"
#include "ModalWindowWatcher.h"
#include "RecentFilesMenu.h"
#include "RecordGridView.h"
#include "app/AboutText.h"
#include "app/Session.h"
#include "operations/DownloadKeeper.h"
#include "util/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A bold label that wraps its text, used for the two progress texts in the narrow command panel.
QLabel *boldLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// The table view is named for lookup and gets 18-pixel rows.
QTableView *dataGrid(const QString &name, QWidget *parent) {
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    // The grids' designed column widths suit a compact type.
    QFont compact = grid->font();
    // One point smaller, never below 7: 9 pt becomes 8 and 7.5 pt becomes 7. A font sized in
    // pixels reports -1 points, which also ends at 7.
    compact.setPointSizeF(std::max(7.0, compact.pointSizeF() - 1.0));
    grid->setFont(compact);
    grid->verticalHeader()->setDefaultSectionSize(18);
    return grid;
}

} // namespace

// The helpers build the widgets in order: createCommandPanel makes CheckBoxAutoscroll and
// createDataPages makes PageControlData. Both are used further down and by FormCreate.
TFormMain::TFormMain(Session &session, QWidget *parent) : QMainWindow(parent), m_session(session) {
    createActions();
    createMenus();
    createToolBar();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(createIdentityPanel());
    auto *body = new QHBoxLayout;
    body->setSpacing(4);
    body->addWidget(createCommandPanel());
    body->addWidget(createDataPages(), 1);
    layout->addLayout(body, 1);
    setCentralWidget(central);

    // Panel 0 keeps its width whatever it says; panel 1 takes the rest, at least 50 pixels.
    StatusPanel0 = new QLabel(this);
    StatusPanel0->setFixedWidth(ScaledWidth(StatusPanel0, 160));
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setMinimumWidth(ScaledWidth(StatusPanel1, 50));
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);

    // A change from the session reaches the single QAction, and through it every menu entry,
    // toolbar button and push button bound to that action.
    connect(&m_session, &Session::actionEnabledChanged, this,
            [this](ActionId id, bool enabled) { action(id)->setEnabled(enabled); });
    connect(&m_session, &Session::statusTextChanged, this, [this](int panel, const QString &text) {
        // Any panel number other than 0 writes to panel 1.
        QLabel *label = panel == 0 ? StatusPanel0 : StatusPanel1;
        label->setText(text);
        label->setToolTip(text); // the whole text, should the panel cut it
    });
    // The tab index is cast straight to Session::DataPage, so the tab order in createDataPages has
    // to follow that enum's order.
    connect(PageControlData, &QTabWidget::currentChanged, this,
            [this](int index) { m_session.setFrontPage(Session::DataPage(index)); });

    // Runs after all widgets exist, because it fills the autoscroll box, the limit spin boxes, the
    // grids and the labels.
    FormCreate();
    // A controller plugged in while a dialog waits for the operator is connected once it closes.
    new ModalWindowWatcher(m_session.prompter(), this);

    // The dialogs are children of the window, created once and reused on each command.
    FormPrgSettings = new TFormPrgSettings(m_session.prompter(), this);
    VersionNumbers numbers;
    const bool versionKnown = GetVersionNumbers(numbers);
    // The version string is built whether or not GetVersionNumbers succeeded; versionKnown tells
    // GetVersionString which case it has.
    FormAbout = new TFormAbout(GetVersionString(versionKnown, numbers), this);
    FormGraphic = new TFormGraphic(m_session, this);
    connect(ActionShowGraphic, &QAction::triggered, this, &TFormMain::ActionShowGraphicExecute);
    connect(ActionPrgSettings, &QAction::triggered, this, &TFormMain::ActionPrgSettingsExecute);
    connect(ActionAbout, &QAction::triggered, this, &TFormMain::ActionAboutExecute);

    // The RecentFiles callback set up in createMenus dereferences FileCommands only when it is
    // invoked, so it is assigned before any use.
    FileCommands = new DataFileCommands(*this, m_session);
    connect(FileCommands, &DataFileCommands::dataFileUsed, RecentFiles, &RecentFilesMenu::add);
    // A file dropped on the window opens along the same path as the open command and the
    // recent-files list.
    new DataFileDrop(this, ActionDataFileOpen,
                     [this](const QString &file) { FileCommands->ActionDataFileOpenAccept(file); });
    StructuredData = new ChainViews(*this, m_session);
    ExcelExport = new ExcelExportCommand(*this, m_session);
    // The autoscroll check box decides whether HandleAutoscroll follows new rows.
    Grids = new GridInteraction(this, CheckBoxAutoscroll);
    // Copying is installed on the memory, measurement and current grids, but not on the chains
    // grid.
    for (QTableView *grid : {StringGridRawData, StringGridMeasData, StringGridCurrentData})
        Grids->addCopyGrid(grid);
    // Scrolls when rows reach the view: once per batch while a long operation holds appends.
    for (auto [grid, model] : {std::pair{StringGridRawData, &m_session.data().memoryGrid()},
                               std::pair{StringGridCurrentData, &m_session.data().currentGrid()}})
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this, grid, model] { Grids->HandleAutoscroll(grid, model->rowCount()); });
    // Help is created last and only reached through ActionHelpContents.
    FormHelp = new HelpViewer(this);
    connect(ActionHelpContents, &QAction::triggered, this, &TFormMain::ActionHelpContentsExecute);
}

void TFormMain::ActionHelpContentsExecute() {
    // The topic is whatever HelpViewer::contextOf reports for this window when the command runs.
    FormHelp->showTopic(HelpViewer::contextOf(this));
}

// The graph window is not modal; asked for again, an open one — even minimised or behind the main
// window — comes to the front.
void TFormMain::ActionShowGraphicExecute() {
    // With no series to draw, the command does nothing and shows no message.
    if (!m_session.queries().graphHasSeries())
        return;
    // Only the minimised bit is cleared, so a maximised graph window stays maximised.
    FormGraphic->setWindowState(FormGraphic->windowState() & ~Qt::WindowMinimized);
    FormGraphic->show();
    FormGraphic->raise();
    FormGraphic->activateWindow();
}

void TFormMain::ActionPrgSettingsExecute() {
    // The dialog is reloaded from the current settings each time, so edits from a cancelled run do
    // not carry over.
    FormPrgSettings->load(m_session.settings());
    if (FormPrgSettings->exec() != QDialog::Accepted)
        return;
    // Only a settings write failure is caught here; it is reported after the dialog has already
    // closed.
    try {
        m_session.ApplyProgramSettings(FormPrgSettings->values());
    } catch (const SettingsWriteError &error) {
        m_session.prompter().showError(error.text());
    }
}

void TFormMain::ActionAboutExecute() {
    FormAbout->exec();
}

void TFormMain::createActions() {
    // Indexed by ActionId, like m_actions, so the order of this list has to follow that enum's
    // order for each pointer to receive its own action.
    QAction **members[] = {
        &ActionDataFileOpen,  &ActionSaveDataToFile,    &ActionShowGraphic,       &ActionExportToExcel,
        &ActionPrgSettings,   &ActionFileExit,          &ActionConnect,           &ActionDisconnect,
        &ActionDownloadData,  &ActionCancelDataLoading, &ActionStartChainPolling, &ActionStopChainPolling,
        &ActionPcTimeSync,    &ActionStartMeas,         &ActionClearDeviceData,   &ActionShowMarkers,
        &ActionReadMarkers,   &ActionWriteMarkers,      &ActionHelpContents,      &ActionAbout,
        &ActionCancelCommand,
    };
    for (const ActionText &t : AllActionTexts()) {
        // The captions, names and hints are stored as UTF-16 text, while the shortcut is Latin-1.
        auto *a = new QAction(ActionIcon(t.id, style()), QString::fromUtf16(t.caption), this);
        a->setObjectName(QString::fromUtf16(t.name));
        a->setToolTip(QString::fromUtf16(t.hint));
        a->setStatusTip(QString::fromUtf16(t.hint));
        // An action whose shortcut text is empty gets no shortcut.
        if (*t.shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(t.shortcut)));
        // This is only the starting state; later changes arrive through actionEnabledChanged.
        a->setEnabled(m_session.isActionEnabled(t.id));
        m_actions[size_t(t.id)] = a;
        *members[size_t(t.id)] = a;
    }
    // Exit closes the window, so it passes through closeEvent and may be refused like any other
    // close.
    connect(ActionFileExit, &QAction::triggered, this, &QWidget::close);
}

void TFormMain::createMenus() {
    // Alt + the underlined letter opens each menu.
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->addAction(ActionDataFileOpen);
    file->addAction(ActionSaveDataToFile);
    // The recent-files list is kept in the settings file and reopens a chosen file through
    // FileCommands.
    QMenu *recent = file->addMenu(QStringLiteral("Недавние файлы"));
    RecentFiles = new RecentFilesMenu(
        recent, ActionDataFileOpen, m_session.paths().IniFileName, m_session.formatSettings(),
        [this](const QString &name) { FileCommands->ActionDataFileOpenAccept(name); });
    // This command is outside the action table, so it has no icon, hint or session enabling.
    // m_downloadsFolder is read at click time, after FormCreate has set it.
    ActionOpenDownloadsFolder = file->addAction(QStringLiteral("Открыть папку загрузок"));
    ActionOpenDownloadsFolder->setObjectName(QStringLiteral("ActionOpenDownloadsFolder"));
    connect(ActionOpenDownloadsFolder, &QAction::triggered, this,
            [this] { OpenDownloadsFolder(m_downloadsFolder, m_session.prompter()); });
    file->addSeparator();
    file->addAction(ActionShowGraphic);
    // The export command shows on the menu with "E" as its accelerator.
    auto *exportItem = file->addAction(ActionExportToExcel->icon(), QStringLiteral("Экспорт в &Excel"));
    exportItem->setEnabled(ActionExportToExcel->isEnabled());
    connect(exportItem, &QAction::triggered, ActionExportToExcel, &QAction::trigger);
    connect(ActionExportToExcel, &QAction::enabledChanged, exportItem, &QAction::setEnabled);
    file->addSeparator();
    file->addAction(ActionPrgSettings);
    file->addSeparator();
    file->addAction(ActionFileExit);

    QMenu *control = menuBar()->addMenu(QStringLiteral("&Управление"));
    control->addAction(ActionConnect);
    control->addSeparator();
    control->addActions(
        {ActionDownloadData, ActionCancelDataLoading, ActionStartChainPolling, ActionStopChainPolling});
    control->addSeparator();
    control->addActions({ActionPcTimeSync, ActionStartMeas});
    control->addSeparator();
    control->addAction(ActionClearDeviceData);
    control->addSeparator();
    control->addAction(ActionShowMarkers);
    control->addSeparator();
    control->addAction(ActionCancelCommand);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Справка"));
    help->addActions({ActionHelpContents, ActionAbout});
}

// The toolbar shows icons only, cannot be moved and carries only a subset of the actions.
void TFormMain::createToolBar() {
    QToolBar *bar = addToolBar(QStringLiteral("Панель инструментов"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addActions({ActionDataFileOpen, ActionSaveDataToFile});
    bar->addSeparator();
    bar->addActions({ActionShowGraphic, ActionExportToExcel});
    bar->addSeparator();
    bar->addActions({ActionDownloadData, ActionStartChainPolling, ActionStopChainPolling, ActionPcTimeSync,
                     ActionStartMeas, ActionCancelCommand});
    bar->addSeparator();
    bar->addActions({ActionShowMarkers, ActionPrgSettings, ActionFileExit});
}

QWidget *TFormMain::createIdentityPanel() {
    // Two rows of device labels in a framed strip of fixed height.
    PanelOrvex2Info = new QFrame(this);
    PanelOrvex2Info->setObjectName(QStringLiteral("PanelOrvex2Info"));
    static_cast<QFrame *>(PanelOrvex2Info)->setFrameShape(QFrame::StyledPanel);
    PanelOrvex2Info->setFixedHeight(55);
    auto *grid = new QGridLayout(PanelOrvex2Info);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(24);
    // cells and names are parallel tables. A nullptr leaves the cell under the charge label empty
    // and skips it in the loop below.
    QLabel **cells[2][5] = {
        {&LabelDevType, &LabelDevHwVersion, &LabelDevMeasCount, &LabelDevStatus, &LabelDevCharge},
        {&LabelDevSerialNum, &LabelDevSwVersion, &LabelDevDateTime, &LabelDevErrors, nullptr},
    };
    const char *names[2][5] = {
        {"LabelDevType", "LabelDevHwVersion", "LabelDevMeasCount", "LabelDevStatus", "LabelDevCharge"},
        {"LabelDevSerialNum", "LabelDevSwVersion", "LabelDevDateTime", "LabelDevErrors", nullptr},
    };
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            if (cells[row][col]) {
                auto *label = new QLabel(PanelOrvex2Info);
                label->setObjectName(QString::fromLatin1(names[row][col]));
                *cells[row][col] = label;
                grid->addWidget(label, row, col);
            }
    // The empty sixth column takes all spare width, so the five label columns stay packed to the
    // left.
    grid->setColumnStretch(5, 1);
    return PanelOrvex2Info;
}

// An empty caption falls back to the action's text. The button then follows the action's enabling
// for as long as both exist.
QPushButton *TFormMain::buttonFor(QAction *action, const QString &caption) {
    auto *button = new QPushButton(caption.isEmpty() ? action->text() : caption);
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    return button;
}

QWidget *TFormMain::createCommandPanel() {
    PanelActions = new QWidget(this);
    PanelActions->setObjectName(QStringLiteral("PanelActions"));
    // The panel keeps its designed width; a smaller type lets the long captions fit in it.
    QFont compact = PanelActions->font();
    // One and a half points smaller than the window type, never below 7.
    compact.setPointSizeF(std::max(7.0, compact.pointSizeF() - 1.5));
    PanelActions->setFont(compact);
    auto *column = new QVBoxLayout(PanelActions);
    column->setContentsMargins(0, 0, 0, 0);

    GroupBoxLoadData = new QGroupBox(QStringLiteral(" Приём данных из памяти ОРВЕКС2"), PanelActions);
    auto *load = new QVBoxLayout(GroupBoxLoadData);
    ButtonCmdLoadData = buttonFor(ActionDownloadData, QStringLiteral("Принять данные"));
    ButtonCancelCommand = buttonFor(ActionCancelDataLoading);
    CheckBoxAutoscroll = new QCheckBox(QStringLiteral("Автопрокрутка"));
    ButtonSaveReceivedData = buttonFor(ActionSaveDataToFile, QStringLiteral("Сохранить данные"));
    for (QWidget *w :
         {static_cast<QWidget *>(ButtonCmdLoadData), static_cast<QWidget *>(ButtonCancelCommand),
          static_cast<QWidget *>(CheckBoxAutoscroll), static_cast<QWidget *>(ButtonSaveReceivedData)})
        load->addWidget(w);

    GroupBoxProgress = new QGroupBox(QStringLiteral(" Ход выполнения "), PanelActions);
    auto *progress = new QVBoxLayout(GroupBoxProgress);
    LabelExecution = boldLabel(GroupBoxProgress);
    ProgressBarExec = new QProgressBar(GroupBoxProgress);
    ProgressBarExec->setVisible(false);
    JvLabelProgressStatus = boldLabel(GroupBoxProgress);
    progress->addWidget(LabelExecution);
    progress->addWidget(ProgressBarExec);
    progress->addWidget(JvLabelProgressStatus);
    // Shown while a device operation runs: the way out of it beside its progress (Esc too).
    ButtonCmdCancel = buttonFor(ActionCancelCommand, QStringLiteral("Прервать"));
    // Beyond the enabling that buttonFor ties in, this button is also hidden whenever the cancel
    // action is disabled.
    ButtonCmdCancel->setVisible(ActionCancelCommand->isEnabled());
    connect(ActionCancelCommand, &QAction::enabledChanged, ButtonCmdCancel, &QWidget::setVisible);
    progress->addWidget(ButtonCmdCancel);

    GroupBoxCommands = new QGroupBox(QStringLiteral(" Команды ОРВЕКС2 "), PanelActions);
    auto *commands = new QVBoxLayout(GroupBoxCommands);
    ButtonCmdStartMeas = buttonFor(ActionStartMeas, QStringLiteral("Выполнить замер косы"));
    ButtonCmdEraseAllData = buttonFor(ActionClearDeviceData);
    ButtonCmdPcTimeSync = buttonFor(ActionPcTimeSync);
    commands->addWidget(ButtonCmdStartMeas);
    commands->addWidget(ButtonCmdEraseAllData);
    commands->addWidget(ButtonCmdPcTimeSync);
    // The radio channel pair is never shown; only its range comes from the settings file.
    LabelRfChannel = new QLabel(QStringLiteral("№ радиочастотного канала:"), GroupBoxCommands);
    JvSpinEditDeviceRfChannel = new QSpinBox(GroupBoxCommands);
    // A starting range and value only; applySettings replaces the range with the one in the
    // settings file.
    JvSpinEditDeviceRfChannel->setRange(16, 23);
    JvSpinEditDeviceRfChannel->setValue(20);
    LabelRfChannel->setVisible(false);
    JvSpinEditDeviceRfChannel->setVisible(false);

    column->addWidget(GroupBoxLoadData);
    column->addWidget(GroupBoxProgress);
    column->addWidget(GroupBoxCommands);
    column->addStretch(1);
    // The designed width, or more where this type would cut a group's title.
    int width = 185;
    for (QGroupBox *group : {GroupBoxLoadData, GroupBoxProgress, GroupBoxCommands})
        width = std::max(width, group->minimumSizeHint().width());
    PanelActions->setFixedWidth(width);
    return PanelActions;
}

QWidget *TFormMain::createDataPages() {
    PageControlData = new QTabWidget(this);
    PageControlData->setObjectName(QStringLiteral("PageControlData"));

    // Tabs are added as memory (0), structured (1) and current (2), the indices that setFrontPage
    // receives.
    TabSheetRawData = new QWidget;
    auto *raw = new QVBoxLayout(TabSheetRawData);
    raw->setContentsMargins(0, 0, 0, 0);
    StringGridRawData = dataGrid(QStringLiteral("StringGridRawData"), TabSheetRawData);
    raw->addWidget(StringGridRawData);
    PageControlData->addTab(TabSheetRawData, QStringLiteral("Память прибора"));

    TabSheetStructuredData = createStructuredPage();
    PageControlData->addTab(TabSheetStructuredData, QStringLiteral("Структурированные данные"));

    TabSheetCurrentData = new QWidget;
    auto *current = new QVBoxLayout(TabSheetCurrentData);
    current->setContentsMargins(0, 0, 0, 0);
    StringGridCurrentData = dataGrid(QStringLiteral("StringGridCurrentData"), TabSheetCurrentData);
    current->addWidget(StringGridCurrentData);
    PageControlData->addTab(TabSheetCurrentData, QStringLiteral("Текущие данные косы"));

    PageControlData->setCurrentIndex(0);
    return PageControlData;
}

QWidget *TFormMain::createStructuredPage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    SplitterStructured = new QSplitter(Qt::Vertical, page);
    StringGridChains = dataGrid(QStringLiteral("StringGridChains"), SplitterStructured);

    auto *lower = new QWidget(SplitterStructured);
    auto *row = new QHBoxLayout(lower);
    row->setContentsMargins(0, 0, 0, 0);
    StringGridMeasData = dataGrid(QStringLiteral("StringGridMeasData"), lower);
    row->addWidget(StringGridMeasData, 1);

    PanelUsbDataControls = new QWidget(lower);
    // A starting width; it is replaced below once the radio group's size is known.
    PanelUsbDataControls->setFixedWidth(113);
    QFont compact = PanelUsbDataControls->font();
    compact.setPointSizeF(std::max(7.0, compact.pointSizeF() - 1.5));
    PanelUsbDataControls->setFont(compact);
    auto *controls = new QVBoxLayout(PanelUsbDataControls);
    controls->setContentsMargins(2, 0, 0, 0);
    RadioGroupMeasDataSort = new QGroupBox(QStringLiteral(" Представление "), PanelUsbDataControls);
    auto *sort = new QVBoxLayout(RadioGroupMeasDataSort);
    RadioSortByTime = new QRadioButton(QStringLiteral("По времени"));
    RadioSortBySensor = new QRadioButton(QStringLiteral("По № датчика"));
    RadioSortByTime->setChecked(true);
    sort->addWidget(RadioSortByTime);
    sort->addWidget(RadioSortBySensor);

    // The group's own check box is the switch for highlighting values outside the range;
    // applySettings restores it.
    JvGroupBoxHighlightOutOfRangeData = new QGroupBox(QStringLiteral("Диапазон t,°C"), PanelUsbDataControls);
    JvGroupBoxHighlightOutOfRangeData->setCheckable(true);
    JvGroupBoxHighlightOutOfRangeData->setChecked(false);
    auto *limits = new QGridLayout(JvGroupBoxHighlightOutOfRangeData);
    JvSpinEditMaxLimit = new LimitSpinBox;
    JvSpinEditMinLimit = new LimitSpinBox;
    limits->addWidget(new QLabel(QStringLiteral("Max")), 0, 0);
    limits->addWidget(JvSpinEditMaxLimit, 0, 1);
    limits->addWidget(new QLabel(QStringLiteral("Min")), 1, 0);
    limits->addWidget(JvSpinEditMinLimit, 1, 1);

    ButtonShowGraph = buttonFor(ActionShowGraphic);
    ButtonExportToExcel = buttonFor(ActionExportToExcel);
    controls->addWidget(RadioGroupMeasDataSort);
    controls->addWidget(JvGroupBoxHighlightOutOfRangeData);
    controls->addWidget(ButtonShowGraph);
    controls->addWidget(ButtonExportToExcel);
    controls->addStretch(1);
    row->addWidget(PanelUsbDataControls);
    // Never narrower than the captions of the view choice, whatever the font.
    PanelUsbDataControls->setFixedWidth(std::max(113, RadioGroupMeasDataSort->sizeHint().width() + 2));

    StringGridChains->setMinimumHeight(60);
    // The splitter starts with 145 pixels for the chains and 400 for the measurements, and the
    // chains grid never shrinks below 60.
    SplitterStructured->setSizes({145, 400});
    layout->addWidget(SplitterStructured);
    return page;
}

// The title shows only the file's name after the program caption, while the full path goes to the
// window file path. An empty name leaves the bare caption.
void TFormMain::ShowDataFileInTitle(const QString &fileName) {
    const QString caption = QStringLiteral("ОРВЕКС2");
    setWindowTitle(fileName.isEmpty() ? caption
                                      : caption + QStringLiteral(" — ") + QFileInfo(fileName).fileName());
    setWindowFilePath(fileName);
}

void TFormMain::FormCreate() {
    ShowDataFileInTitle(QString());
    // Once the memory panel is cleared, the shown records no longer come from that file, so the
    // title drops the file name.
    connect(&m_session, &Session::recordsCleared, this, [this](UnsavedRecords::Panels panels) {
        if (panels & UnsavedRecords::MemoryPanel)
            ShowDataFileInTitle(QString());
    });
    InstallContextHelp(this, 6);
    // The settings file is read once here. The data folder and the grouping choice are copied into
    // the session's settings so other parts can read them there.
    const IniFile ini(m_session.paths().IniFileName, m_session.formatSettings());
    m_settings = MainSettings::read(ini, m_session.paths());
    m_session.settings().DataFilesDir = m_settings.dataFilesDir;
    m_session.settings().GroupDataByTkLabel = m_settings.groupDataByTkLabel;
    m_downloadsFolder = DownloadKeeper::folderFrom(ini, m_settings.dataFilesDir);
    // Applied before the store opens, since the store's folder comes from these same settings.
    applySettings();
    // The store lies where the settings say; its tables are re-created at every start.
    m_session.OpenStore(m_settings.deviceListDir + QStringLiteral("ORVEX2.dat"));
    BindRecordGrid(StringGridRawData, &m_session.data().memoryGrid());
    BindRecordGrid(StringGridCurrentData, &m_session.data().currentGrid());
    // Clears any text the labels hold until a device or an operation fills them.
    for (QLabel *label : {LabelExecution, JvLabelProgressStatus, LabelDevType, LabelDevSerialNum,
                          LabelDevHwVersion, LabelDevSwVersion, LabelDevMeasCount, LabelDevDateTime,
                          LabelDevStatus, LabelDevErrors, LabelDevCharge})
        label->clear();
}

void TFormMain::applySettings() {
    // The stored bounds go through CorrectToDesktop against the virtual desktop. Without a primary
    // screen they are used as stored, and the result is kept so it is what the window starts with.
    QRect bounds = m_settings.bounds;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        bounds = CorrectToDesktop(bounds, screen->virtualGeometry());
    m_settings.bounds = bounds;
    resize(bounds.size());
    move(bounds.topLeft());
    CheckBoxAutoscroll->setChecked(m_settings.autoscroll);
    JvSpinEditDeviceRfChannel->setRange(m_settings.minChannel, m_settings.maxChannel);
    JvSpinEditMaxLimit->setValue(m_settings.dataMaxLimit);
    JvSpinEditMinLimit->setValue(m_settings.dataMinLimit);
    JvGroupBoxHighlightOutOfRangeData->setChecked(m_settings.highlightOutOfRange);
    (m_settings.measDataSort == 1 ? RadioSortBySensor : RadioSortByTime)->setChecked(true);
}

// Returns whether the close may go ahead; closeEvent ignores the close on false.
bool TFormMain::FormCloseQuery() {
    // A data file being read is asked to stop; that close is never refused.
    if (m_session.fileState().FileReadInProgress) {
        // Sets the flag that asks the file read to stop, and lets the close proceed.
        m_session.CancelRequested = true;
        return true;
    }
    // A running download or polling finishes its kept file as the program ends. Otherwise records
    // that exist only in the panels are not thrown away without the operator's word.
    if (DeviceOperationRuns(m_session.prgState()))
        return true;
    // The close proceeds only if the session's MayClearDataPanels agrees.
    return m_session.MayClearDataPanels();
}

bool TFormMain::FormClose() {
    // A fresh IniFile is read so that only the bounds and the autoscroll choice are changed before
    // it is saved.
    IniFile ini(m_session.paths().IniFileName, m_session.formatSettings());
    MainSettings::writeOnClose(ini, QRect(pos(), size()), CheckBoxAutoscroll->isChecked());
    try {
        ini.save();
    } catch (const SettingsWriteError &error) {
        m_session.prompter().showError(error.text());
        // The first failure keeps the window open as the operator may free the file and try
        // again; closing once more ends the program without the settings.
        const bool closeAnyway = m_closeWriteFailed;
        m_closeWriteFailed = true;
        // Example: on the first failed save the flag is still false, so the window stays open and
        // the flag is set. The next close returns true even if the save fails again. The flag is
        // never cleared.
        return closeAnyway;
    }
    return true;
}

void TFormMain::closeEvent(QCloseEvent *event) {
    // Because of the short-circuit, FormClose, and with it the settings write, runs only for a
    // close that FormCloseQuery allowed.
    if (!FormCloseQuery() || !FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

#pragma once

#include "app/Actions.h"
#include "app/MainSettings.h"

#include <QMainWindow>
#include <array>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QWidget;
class Session;
class TFormAbout;
class TFormGraphic;
class HelpViewer;
class DataFileCommands;
class ChainViews;
class ExcelExportCommand;
class GridInteraction;
class TFormPrgSettings;
class RecentFilesMenu;

// The main window: menus, toolbar, the identity panel, the command panel and the data pages.
// It shows what the session decides; the work itself is done in the core.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(Session &session, QWidget *parent = nullptr);

    Session &session() const { return m_session; }
    QAction *action(ActionId id) const { return m_actions[size_t(id)]; }
    const MainSettings &startupSettings() const { return m_settings; }
    // The caption names the data file shown ("ОРВЕКС2 — name.ox2"); an empty name restores
    // "ОРВЕКС2". The data panels' reset restores it too.
    void ShowDataFileInTitle(const QString &fileName);

    // Actions, each on the menu, the toolbar or a button as the layout places it.
    QAction *ActionDataFileOpen, *ActionSaveDataToFile, *ActionShowGraphic, *ActionExportToExcel,
        *ActionPrgSettings, *ActionFileExit, *ActionConnect, *ActionDisconnect, *ActionDownloadData,
        *ActionCancelDataLoading, *ActionStartChainPolling, *ActionStopChainPolling, *ActionPcTimeSync,
        *ActionStartMeas, *ActionClearDeviceData, *ActionShowMarkers, *ActionReadMarkers, *ActionWriteMarkers,
        *ActionHelpContents, *ActionAbout, *ActionCancelCommand;
    // "Открыть папку загрузок" under "Файл".
    QAction *ActionOpenDownloadsFolder;

    // Identity panel.
    QWidget *PanelOrvex2Info;
    QLabel *LabelDevType, *LabelDevSerialNum, *LabelDevHwVersion, *LabelDevSwVersion, *LabelDevMeasCount,
        *LabelDevDateTime, *LabelDevStatus, *LabelDevErrors, *LabelDevCharge;

    // Command panel.
    QWidget *PanelActions;
    QGroupBox *GroupBoxLoadData, *GroupBoxProgress, *GroupBoxCommands;
    QPushButton *ButtonCmdLoadData, *ButtonCancelCommand, *ButtonSaveReceivedData;
    QCheckBox *CheckBoxAutoscroll;
    QLabel *LabelExecution, *JvLabelProgressStatus;
    QProgressBar *ProgressBarExec;
    QPushButton *ButtonCmdStartMeas, *ButtonCmdEraseAllData, *ButtonCmdPcTimeSync, *ButtonCmdCancel;
    QLabel *LabelRfChannel;
    QSpinBox *JvSpinEditDeviceRfChannel;

    // Data area.
    QTabWidget *PageControlData;
    QWidget *TabSheetRawData, *TabSheetStructuredData, *TabSheetCurrentData;
    QTableView *StringGridRawData, *StringGridChains, *StringGridMeasData, *StringGridCurrentData;
    QSplitter *SplitterStructured;
    QWidget *PanelUsbDataControls;
    QGroupBox *RadioGroupMeasDataSort;
    QRadioButton *RadioSortByTime, *RadioSortBySensor;
    QGroupBox *JvGroupBoxHighlightOutOfRangeData;
    QDoubleSpinBox *JvSpinEditMaxLimit, *JvSpinEditMinLimit;
    QPushButton *ButtonShowGraph, *ButtonExportToExcel;

    // Status bar panels 0 (connection) and 1 (last controller error, reader notes).
    QLabel *StatusPanel0, *StatusPanel1;

    // Windows created with the main window and hidden until asked for.
    TFormPrgSettings *FormPrgSettings;
    TFormAbout *FormAbout;
    TFormGraphic *FormGraphic;
    HelpViewer *FormHelp;
    DataFileCommands *FileCommands;
    ChainViews *StructuredData;
    ExcelExportCommand *ExcelExport;
    GridInteraction *Grids;
    RecentFilesMenu *RecentFiles;

    // Where every download is kept as it arrives: "downloads" in the data-files folder unless the
    // settings name another folder. Read once at start-up.
    const QString &downloadsFolder() const { return m_downloadsFolder; }

    void ActionShowGraphicExecute();
    void ActionPrgSettingsExecute();
    void ActionAboutExecute();
    void ActionHelpContentsExecute();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    QWidget *createIdentityPanel();
    QWidget *createCommandPanel();
    QWidget *createDataPages();
    QWidget *createStructuredPage();
    QPushButton *buttonFor(QAction *action, const QString &caption = QString());
    void FormCreate();
    void applySettings();
    bool FormCloseQuery();
    bool FormClose();

    Session &m_session;
    MainSettings m_settings;
    std::array<QAction *, ActionCount> m_actions{};
    bool m_closeWriteFailed = false;
    QString m_downloadsFolder;
};

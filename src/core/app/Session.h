#pragma once

#include "Actions.h"
#include "AppPaths.h"
#include "PrgState.h"
#include "ProgramSettings.h"
#include "Prompter.h"
#include "UnsavedRecords.h"
#include "data/ChainTables.h"
#include "data/DataFileWriter.h"
#include "data/MeasurementData.h"
#include "data/MeasurementStore.h"
#include "data/StoreLock.h"
#include "graph/GraphLines.h"
#include "util/DiagnosticList.h"
#include "util/EventLog.h"
#include "util/FormatSettings.h"

#include <QObject>
#include <array>
#include <functional>
#include <memory>

// The program's run: its state, which commands are available, the event log and the diagnostic
// list, the status texts. The main window, the command line and the tests drive the same session;
// it reaches the operator only through the Prompter, its signals and its models.
class Session : public QObject {
    Q_OBJECT
public:
    // The pages of the data area, as the export command tells them apart.
    enum class DataPage { RawData, StructuredData, CurrentData };

    // What the availability rules ask of the parts that own the data, the device and the graph.
    struct Queries {
        std::function<bool()> controllerAttached = [] { return false; };
        std::function<bool()> memoryRecordsEmpty = [] { return true; };
        std::function<QString()> measGridFirstCell = [] { return QString(); };
        std::function<int()> selectedChain = [] { return -1; };
        std::function<bool()> graphHasSeries = [] { return false; };
        // The identity of the attached controller, as the connection readout found it (all 0 when
        // none is attached). A download stamps it on the records it takes in.
        std::function<DataFileIdentity()> deviceIdentity = [] { return DataFileIdentity{}; };
    };

    Session(AppPaths paths, FormatSettings fs, Prompter &prompter, QObject *parent = nullptr);

    const AppPaths &paths() const { return m_paths; }
    const FormatSettings &formatSettings() const { return m_fs; }
    Prompter &prompter() const { return m_prompter; }
    EventLog &log() { return m_log; }
    DiagnosticList &Memo2() { return m_memo2; }
    Queries &queries() { return m_queries; }

    // The run's records, grids and store. Until OpenStore the records are kept without a store.
    MeasurementData &data() { return *m_data; }
    MeasurementStore *store() { return m_store.get(); }
    // Opens the store file and re-creates its tables. Another running copy's store is never
    // touched: this copy then works in a store of its own (see StoreLock). A file that cannot be
    // opened or re-created (damaged, not a database) is removed and created afresh, which is said
    // once. When even that fails the message is shown and the program runs on; every later store
    // statement then reports its own error.
    void OpenStore(const QString &path);

    // Runs work that reads or writes the store from a command of the window: a store error is shown
    // in one box and the program goes on. Answers whether the work ran to its end.
    bool RunOnStore(const std::function<void()> &work);

    // The chains and measurement tables, and the graph lines they prepare.
    ChainTables &chains() { return *m_chains; }
    GraphLineLists &graphLines() { return m_graphLines; }

    // Data files opened and saved during the run (signature state, reading in progress).
    DataFileState &fileState() { return m_fileState; }
    // Raised to stop a download, a chain polling or a data-file reading at its next step.
    bool CancelRequested = false;
    // Records taken in during the run, from the controller or from files.
    quint64 countAddDataRecord = 0;

    // The event log line of the main window's handlers: written only while logging is on.
    void LogEvent(const QString &message) const { m_log.LogEvent(message); }
    // The same, for lines that cost something to build: the text is made only while logging is on.
    template <class MakeText> void LogEventWith(MakeText makeText) const {
        if (m_log.LoggingEnabled())
            m_log.WriteLogLine(makeText());
    }

    ProgramSettings &settings() { return m_settings; }
    // Takes the values the settings dialog accepted: writes them to the settings file (throws
    // SettingsWriteError) and, when the grouping changed while a chain is shown, asks for the
    // chains grid to be rebuilt (chainsRegroupRequested).
    void ApplyProgramSettings(const ProgramSettings &accepted);

    PrgState prgState() const { return m_state; }
    // The one way the state changes: logs the change, empties status panel 1 when the state
    // differs, and recomputes every command's availability.
    void SetPrgState(PrgState newState);

    bool isActionEnabled(ActionId id) const { return m_enabled[size_t(id)]; }
    // Operations switch single commands while they run; the next SetPrgState overrides that.
    void setActionEnabled(ActionId id, bool enabled);

    DataPage frontPage() const { return m_frontPage; }
    void setFrontPage(DataPage page) { m_frontPage = page; }

    QString statusText(int panel) const { return m_status[size_t(panel)]; }
    void setStatusText(int panel, const QString &text);

    // The check at the start of every device command. False means the command must not start:
    // silently when no controller is attached, with the "previous command" box when one is but
    // the program is busy.
    bool DeviceCommandGuard();

    // Clears the program's current data (record lists, grids, the store) and the identity panel.
    // The parts that own those listen to recordsCleared and dataPanelsReset.
    void ResetDataPanels();
    // Clears the records of the panels and what shows them: for the memory panel its list and grid,
    // the store, the chains and measurement tables and the graph; for the current-data panel its
    // list and grid. The identity panel stays. A new download or polling run starts from here.
    void ClearRecords(UnsavedRecords::Panels panels);

    // Which panels hold records that exist nowhere else.
    UnsavedRecords &unsavedRecords() { return m_unsaved; }
    // The window's save command, run when the operator answers "Да" below: answers whether the
    // memory records were saved.
    void setSaveCommand(std::function<bool()> save) { m_saveCommand = std::move(save); }
    // Asked before anything clears the panels. When some of their records exist nowhere else the
    // operator is asked "Данные не сохранены. Сохранить?": "Да" runs the save command, "Нет" lets
    // them go, "Отмена" keeps everything. True when the caller may go on and clear them; false
    // when it must not do what would clear them.
    bool MayClearDataPanels(UnsavedRecords::Panels panels = UnsavedRecords::AllPanels);
    // The start-up layout of the grids for the current grouping and view (the record grids
    // reset themselves).
    void InitStringGrids();

signals:
    void actionEnabledChanged(ActionId id, bool enabled);
    void statusTextChanged(int panel, const QString &text);
    void prgStateChanged(PrgState state);
    void dataPanelsReset();
    // The records of these panels were cleared (by ResetDataPanels too).
    void recordsCleared(UnsavedRecords::Panels panels);
    void chainsRegroupRequested();

private:
    void applyExportRule();
    void clearStore();

    AppPaths m_paths;
    FormatSettings m_fs;
    Prompter &m_prompter;
    EventLog m_log;
    DiagnosticList m_memo2;
    Queries m_queries;
    ProgramSettings m_settings;
    std::unique_ptr<StoreLock> m_storeLock; // outlives the store it guards
    std::unique_ptr<MeasurementStore> m_store;
    std::unique_ptr<MeasurementData> m_data;
    DataFileState m_fileState;
    GraphLineLists m_graphLines;
    std::unique_ptr<ChainTables> m_chains;
    PrgState m_state = PSNotConnected;
    DataPage m_frontPage = DataPage::RawData;
    std::array<bool, ActionCount> m_enabled{};
    std::array<QString, 2> m_status;
    UnsavedRecords m_unsaved;
    std::function<bool()> m_saveCommand;
};

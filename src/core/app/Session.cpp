#include "Session.h"

#include "CommandAvailability.h"
#include "util/IniFile.h"

#include <QDir>

Session::Session(AppPaths paths, FormatSettings fs, Prompter &prompter, QObject *parent)
    : QObject(parent), m_paths(std::move(paths)), m_fs(std::move(fs)), m_prompter(prompter),
      m_log(m_paths.logFileName, m_paths.LoggingEnabled, m_fs) {
    // Until the first state change every command is as designed: all on but "Содержание".
    m_enabled.fill(true);
    m_enabled[size_t(ActionId::ActionHelpContents)] = false;
    m_enabled[size_t(ActionId::ActionCancelCommand)] = false; // nothing runs yet
    m_data = std::make_unique<MeasurementData>(RecordLog{m_log, m_memo2, m_fs}, nullptr);
    m_queries.memoryRecordsEmpty = [this] { return m_data->memoryRecordsEmpty(); };

    m_chains = std::make_unique<ChainTables>(m_graphLines, m_fs);
    // Looking at another chain while the controller works must not end its operation: the
    // commands are recomputed in the state that runs.
    // A table rebuilt shows other data; which commands apply changes with it, the program's state
    // does not: nothing is connected or ended by looking at a chain.
    m_chains->onMeasTableFilled = [this] { SetPrgState(m_state); };
    m_queries.selectedChain = [this] { return m_chains->SelectedChain(); };
    m_queries.measGridFirstCell = [this] { return m_chains->measGrid().cell(1, 1); };
    m_queries.graphHasSeries = [this] { return m_graphLines.hasSeries(); };
    connect(this, &Session::chainsRegroupRequested, this, [this] {
        m_chains->setGroupByLabel(m_settings.GroupDataByTkLabel);
        RunOnStore([this] { m_chains->FillChainsGrid(); });
    });
}

bool Session::RunOnStore(const std::function<void()> &work) {
    try {
        work();
        return true;
    } catch (const SqliteError &error) {
        LogEvent(QStringLiteral("Store error: ") + error.text());
        m_prompter.showError(error.text());
        return false;
    }
}

void Session::InitStringGrids() {
    m_chains->setGroupByLabel(m_settings.GroupDataByTkLabel);
    m_chains->InitChainsGrid();
    m_chains->InitMeasGrid();
}

void Session::OpenStore(const QString &path) {
    m_chains->setStore(nullptr);
    m_data.reset();
    m_store.reset();
    m_storeLock = std::make_unique<StoreLock>(path);
    const QString storePath = m_storeLock->storePath();
    if (m_storeLock->isPrivate())
        LogEvent(QStringLiteral("Store ") + path +
                 QStringLiteral(" is used by another running copy; using ") + storePath);
    m_store = std::make_unique<MeasurementStore>(storePath, m_fs);
    m_data = std::make_unique<MeasurementData>(RecordLog{m_log, m_memo2, m_fs}, m_store.get());
    m_chains->setStore(m_store.get());
    try {
        m_store->CreateStore();
        m_store->closeConnection();
        return;
    } catch (const SqliteError &error) {
        LogEvent(QStringLiteral("Store cannot be re-created: ") + error.text());
    }
    m_store->closeConnection();
    if (StoreLock::RemoveStoreFile(storePath)) {
        try {
            m_store->CreateStore();
            m_store->closeConnection();
            m_prompter.show(QStringLiteral("Файл базы данных ") + QDir::toNativeSeparators(storePath) +
                                QStringLiteral(" был повреждён или не открывался и создан заново."),
                            Prompter::Icon::Warning);
            return;
        } catch (const SqliteError &error) {
            m_store->closeConnection();
            m_prompter.show(error.text(), Prompter::Icon::Error);
            return;
        }
    }
    m_prompter.show(QStringLiteral("Не удалось создать файл базы данных ") +
                        QDir::toNativeSeparators(storePath),
                    Prompter::Icon::Error);
}

void Session::setActionEnabled(ActionId id, bool enabled) {
    bool &slot = m_enabled[size_t(id)];
    if (slot == enabled)
        return;
    slot = enabled;
    emit actionEnabledChanged(id, enabled);
}

void Session::setStatusText(int panel, const QString &text) {
    m_status[size_t(panel)] = text;
    emit statusTextChanged(panel, text);
}

void Session::SetPrgState(PrgState newState) {
    const PrgState old = m_state;
    LogEvent(QStringLiteral("Changing state from ") + PrgStateName(old) + QStringLiteral(" to ") +
             PrgStateName(newState));
    m_state = newState;
    if (newState != old)
        setStatusText(1, QString());

    setActionEnabled(ActionId::ActionHelpContents, true);
    setActionEnabled(ActionId::ActionAbout, true);
    setActionEnabled(ActionId::ActionPrgSettings, true);
    setActionEnabled(ActionId::ActionShowGraphic, m_queries.graphHasSeries());
    applyExportRule();
    setActionEnabled(ActionId::ActionSaveDataToFile, !m_queries.memoryRecordsEmpty());

    const auto enabled = DeviceCommandAvailability(newState, m_queries.controllerAttached());
    for (size_t i = 0; i < DeviceActions.size(); ++i)
        setActionEnabled(DeviceActions[i], enabled[i]);
    setActionEnabled(ActionId::ActionCancelCommand, DeviceOperationRuns(newState));

    if (newState != old)
        emit prgStateChanged(newState);
}

void Session::applyExportRule() {
    const bool cellFilled = !m_queries.measGridFirstCell().trimmed().isEmpty();
    switch (m_frontPage) {
    case DataPage::RawData:
        setActionEnabled(ActionId::ActionExportToExcel, !m_queries.memoryRecordsEmpty() && cellFilled);
        break;
    case DataPage::StructuredData:
        setActionEnabled(ActionId::ActionExportToExcel, m_queries.selectedChain() >= 0 && cellFilled);
        break;
    case DataPage::CurrentData:
        break;
    }
}

bool Session::DeviceCommandGuard() {
    if (!m_queries.controllerAttached())
        return false;
    if (m_state != PSConnected) {
        m_prompter.showError(QStringLiteral("Предыдущая команда не завершена или прибор не подключен!"));
        return false;
    }
    return true;
}

void Session::ResetDataPanels() {
    ClearRecords(UnsavedRecords::AllPanels);
    setStatusText(1, QString());
    emit dataPanelsReset();
}

void Session::ClearRecords(UnsavedRecords::Panels panels) {
    if (panels & UnsavedRecords::MemoryPanel) {
        m_data->ClearMemoryRecords();
        clearStore();
        // The graph showed a chain of the records just dropped (emptied before the table, whose
        // readings would otherwise still be turned into points).
        m_graphLines.ResetLines();
        InitStringGrids();
        setActionEnabled(ActionId::ActionShowGraphic, false);
    }
    if (panels & UnsavedRecords::CurrentPanel)
        m_data->ClearCurrentRecords();
    m_unsaved.cleared(panels);
    emit recordsCleared(panels);
}

// The chains are listed from the store: records left there would come back beside the next ones.
// A file reading clears the panels inside its own store transaction, so the rows are deleted in
// it rather than the store re-created.
void Session::clearStore() {
    if (!m_store)
        return;
    // The connection is opened on demand and left as it was: a download opens and closes its own.
    const bool wasConnected = m_store->isConnected();
    try {
        m_store->RemoveAllRecords();
    } catch (const SqliteError &error) {
        // A store that cannot be emptied cannot take the next records either: the work that follows
        // reports the error in its own box, so it is only logged here.
        LogEvent(QStringLiteral("Store error: ") + error.text());
        m_memo2.append(QStringLiteral("Store error: ") + error.text());
    }
    if (!wasConnected)
        m_store->closeConnection();
}

bool Session::MayClearDataPanels(UnsavedRecords::Panels panels) {
    if (!m_unsaved.any(panels))
        return true;
    // The save command saves the memory records; polled readings it cannot save.
    const bool canSave = m_saveCommand && m_unsaved.any(panels & UnsavedRecords::MemoryPanel);
    Prompter::Buttons buttons = Prompter::Buttons(Prompter::No) | Prompter::Cancel;
    if (canSave)
        buttons |= Prompter::Yes;
    const Prompter::Button answer =
        m_prompter.ask(QString::fromUtf16(QuestionCaption), QStringLiteral("Данные не сохранены. Сохранить?"),
                       Prompter::Icon::Question, buttons);
    LogEvent(QStringLiteral("Данные не сохранены. Сохранить? - ") +
             (answer == Prompter::Yes  ? QStringLiteral("Да")
              : answer == Prompter::No ? QStringLiteral("Нет")
                                       : QStringLiteral("Отмена")));
    switch (answer) {
    case Prompter::Yes:
        return canSave && m_saveCommand();
    case Prompter::No:
        return true;
    default:
        return false;
    }
}

void Session::ApplyProgramSettings(const ProgramSettings &accepted) {
    const bool regroup = accepted.GroupDataByTkLabel != m_settings.GroupDataByTkLabel;
    m_settings = accepted;
    IniFile ini(m_paths.IniFileName, m_fs);
    accepted.write(ini);
    ini.save();
    m_chains->setGroupByLabel(accepted.GroupDataByTkLabel);
    if (regroup && m_queries.selectedChain() >= 0)
        emit chainsRegroupRequested();
}

#include "DataFileCommands.h"

#include "ContextHelp.h"
#include "FormMain.h"
#include "app/Session.h"
#include "data/DataFileFormat.h"
#include "data/DataFileReader.h"
#include "data/MeasurementStore.h"
#include "data/RecordGridModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>

namespace {

// Restores the normal cursor however the work ends.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// folder: the folder shown; proposal: a file name offered (save only). Replacing a file is asked by
// the save command itself, so the dialog does not ask too.
QString chooseFile(QWidget *parent, const QString &folder, QFileDialog::AcceptMode mode,
                   const QString &proposal = QString()) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDirectory(folder);
    if (!proposal.isEmpty())
        dialog.selectFile(proposal);
    dialog.setNameFilter(DataFileCommands::FileFilter());
    dialog.setDefaultSuffix(QStringLiteral("ox2"));
    InstallContextHelp(&dialog, DataFileCommands::HelpContext);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

} // namespace

DataFileCommands::DataFileCommands(TFormMain &window, Session &session)
    : QObject(&window), m_window(window), m_session(session) {
    connect(window.ActionDataFileOpen, &QAction::triggered, this, &DataFileCommands::ActionDataFileOpenExecute);
    connect(window.ActionSaveDataToFile, &QAction::triggered, this, &DataFileCommands::ActionSaveDataToFileExecute);
    // The stop command of a download, and the cancel of every operation (Esc), stop a reading
    // too; the reader looks at the flag before every block.
    for (QAction *stop : {window.ActionCancelDataLoading, window.ActionCancelCommand})
        connect(stop, &QAction::triggered, this, [this] {
            if (m_session.fileState().FileReadInProgress)
                m_session.CancelRequested = true;
        });
    // "Да" to the question about unsaved records saves them as this command does.
    m_session.setSaveCommand([self = QPointer<DataFileCommands>(this)] {
        if (!self)
            return false;
        self->ActionSaveDataToFileExecute();
        return !self->m_session.unsavedRecords().any(UnsavedRecords::MemoryPanel);
    });
}

QString DataFileCommands::FileFilter() { return QStringLiteral("Файлы данных (*.ox2 *.OX2)"); }

void DataFileCommands::ActionDataFileOpenExecute() {
    const QString name = chooseFile(&m_window, m_session.settings().DataFilesDir, QFileDialog::AcceptOpen);
    if (!name.isEmpty())
        ActionDataFileOpenAccept(name);
}

QString DataFileCommands::SaveDialogProposal() const {
    const QString folder = m_lastSaveFolder.isEmpty() ? m_session.settings().DataFilesDir : m_lastSaveFolder;
    const QString name = DataFileFormat::SuggestedFileName(m_session.data().memoryOrigin().identity.DevSerialNum,
                                                           QDate::currentDate());
    return QDir(folder).filePath(name);
}

// Before the first change of state every command is enabled, the save command too; with no record
// to save it is refused, as its being disabled refuses it later.
bool DataFileCommands::refusedWithoutRecords() const {
    if (!m_session.data().memoryRecordsEmpty())
        return false;
    m_session.prompter().show(QStringLiteral("Нет данных для сохранения!"), Prompter::Icon::Warning);
    return true;
}

void DataFileCommands::ActionSaveDataToFileExecute() {
    if (refusedWithoutRecords())
        return;
    const QString proposal = SaveDialogProposal();
    const QString name =
        chooseFile(&m_window, QFileInfo(proposal).path(), QFileDialog::AcceptSave, QFileInfo(proposal).fileName());
    if (!name.isEmpty())
        ActionSaveDataToFileAccept(name);
}

void DataFileCommands::ActionSaveDataToFileAccept(const QString &name) {
    if (refusedWithoutRecords())
        return;
    m_lastSaveFolder = QFileInfo(name).absolutePath();
    BusyCursor busy;
    MeasurementData &data = m_session.data();
    const QString saved = SaveDataFileAccepted(name, data.MemoryRecords(), data.memoryOrigin(),
                                               m_session.formatSettings(), m_session.prompter());
    if (saved.isEmpty())
        return;
    m_session.unsavedRecords().saved(UnsavedRecords::MemoryPanel);
    m_window.ShowDataFileInTitle(saved);
    emit dataFileUsed(saved);
}

void DataFileCommands::ActionDataFileOpenAccept(const QString &name) {
    // The file's records replace those shown; records that exist only there are not dropped unasked.
    if (!m_session.MayClearDataPanels())
        return;
    // A stop pressed while nothing ran must not end this reading before its first block.
    m_session.CancelRequested = false;
    DataFileReadContext context{m_session.prompter(),
                                RecordLog{m_session.log(), m_session.Memo2(), m_session.formatSettings()},
                                m_session.fileState(),
                                m_session.CancelRequested,
                                m_session.countAddDataRecord,
                                [this](const TOrvex2DataRec &r) { m_session.data().AddMemoryRecord(r); }};
    context.controllerAttached = m_session.queries().controllerAttached;
    context.disconnect = [this] { m_window.ActionDisconnect->trigger(); };
    context.resetDataPanels = [this] {
        m_session.ResetDataPanels();
        m_window.JvLabelProgressStatus->setText(QStringLiteral("Чтение файла данных..."));
        beginReadProgress();
    };
    context.recordsOrigin = [this](const RecordsOrigin &origin) { m_session.data().setMemoryOrigin(origin); };
    context.processEvents = [] { QCoreApplication::processEvents(); };
    context.progress = [this](const DataFileReadProgress &progress) { showReadProgress(progress); };

    CommandsEnabled enabledBefore{};
    for (const ActionText &t : AllActionTexts())
        enabledBefore[size_t(t.id)] = m_session.isActionEnabled(t.id);
    RecordGridModel &grid = m_session.data().memoryGrid();
    grid.holdAppends(); // the records reach the grid in batches
    DataFileReadResult result;
    {
        BusyCursor busy;
        // The file's records go to the store in one transaction, committed before the reading
        // reports the file opened; a reading that never gets that far rolls back an empty one.
        StoreBatch batch(m_session.store());
        context.commitRecords = [&batch] { return batch.finish(); };
        result = ReadDataFile(name, context);
    }
    grid.releaseAppends();
    endReadProgress(enabledBefore);
    using Outcome = DataFileReadResult::Outcome;
    if (result.outcome == Outcome::Cancelled) {
        // What was read stays, shown as a download stopped half-way leaves it; it was never
        // checked against its signature, so it counts as unsigned data.
        m_window.JvLabelProgressStatus->setText(QStringLiteral("Чтение файла прервано"));
        m_session.fileState().FileOpened = true;
        showFileIdentity(name, result);
        emit dataFileUsed(name);
        return;
    }
    m_window.JvLabelProgressStatus->clear();
    if (result.outcome != Outcome::Opened)
        return;
    showFileIdentity(name, result);
    emit dataFileUsed(name);
}

// Once the header is good and the data panels are reset: the bar over the file's size, and the
// stop command.
void DataFileCommands::beginReadProgress() {
    m_window.ProgressBarExec->setRange(0, 0);
    m_window.ProgressBarExec->setValue(0);
    m_window.ProgressBarExec->setVisible(true);
    // While a file is read only stopping it and leaving the program make sense: another file, a
    // save or a connection would mix or cut the records being read.
    for (const ActionText &t : AllActionTexts()) {
        const bool stays = t.id == ActionId::ActionCancelDataLoading || t.id == ActionId::ActionCancelCommand ||
                           t.id == ActionId::ActionFileExit;
        m_session.setActionEnabled(t.id, stays);
    }
}

// The bar counts kilobytes, which keeps a file of any size within its range.
void DataFileCommands::showReadProgress(const DataFileReadProgress &progress) {
    constexpr qint64 Unit = 1024;
    m_window.ProgressBarExec->setRange(0, int((progress.totalBytes + Unit - 1) / Unit));
    m_window.ProgressBarExec->setValue(int(progress.bytesRead / Unit));
    m_window.LabelExecution->setText(QStringLiteral("Обработано записей: ") +
                                     QString::number(progress.processedBlocks));
}

void DataFileCommands::endReadProgress(const CommandsEnabled &enabledBefore) {
    m_window.ProgressBarExec->setVisible(false);
    m_window.ProgressBarExec->setValue(0);
    for (const ActionText &t : AllActionTexts())
        m_session.setActionEnabled(t.id, enabledBefore[size_t(t.id)]);
}

void DataFileCommands::showFileIdentity(const QString &name, const DataFileReadResult &result) {
    const bool signed_ = result.signature == SignatureState::Valid;
    if (!signed_) {
        // Data of an unsigned file stay marked for the rest of the run.
        QPalette pink = m_window.StringGridRawData->palette();
        pink.setColor(QPalette::Base, QColor(0xFF, 0xA8, 0xE3));
        m_window.StringGridRawData->setPalette(pink);
    }
    const IdentityLabels labels = IdentityLabels::fromFile(result.identity);
    m_window.LabelDevType->setText(labels.LabelDevType);
    m_window.LabelDevSerialNum->setText(labels.LabelDevSerialNum);
    m_window.LabelDevHwVersion->setText(labels.LabelDevHwVersion);
    m_window.LabelDevSwVersion->setText(labels.LabelDevSwVersion);
    m_window.LabelDevDateTime->clear();
    try {
        m_session.chains().FillChainsGrid();
    } catch (const SqliteError &error) {
        m_session.prompter().showError(error.text());
    }
    m_session.SetPrgState(PSOpenFile);
    m_window.ShowDataFileInTitle(name);
    QString status = QStringLiteral("Файл ") + name + QStringLiteral(" (записей: ") + QString::number(result.processedBlocks) +
                     QStringLiteral(")");
    if (result.outcome == DataFileReadResult::Outcome::Cancelled)
        status += QStringLiteral(". Чтение прервано");
    if (!signed_)
        status += QStringLiteral(". Подпись отсутствует!");
    m_session.setStatusText(1, status);
}

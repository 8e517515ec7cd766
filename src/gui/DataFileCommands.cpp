#include "DataFileCommands.h"

#include "FormMain.h"
#include "app/Session.h"
#include "data/DataFileFormat.h"
#include "data/DataFileReader.h"
#include "data/MeasurementStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QPalette>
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

} // namespace

DataFileCommands::DataFileCommands(TFormMain &window, Session &session)
    : QObject(&window), m_window(window), m_session(session) {
    connect(window.ActionDataFileOpen, &QAction::triggered, this, &DataFileCommands::ActionDataFileOpenExecute);
    connect(window.ActionSaveDataToFile, &QAction::triggered, this, &DataFileCommands::ActionSaveDataToFileExecute);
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

void DataFileCommands::ActionSaveDataToFileExecute() {
    const QString proposal = SaveDialogProposal();
    const QString name =
        chooseFile(&m_window, QFileInfo(proposal).path(), QFileDialog::AcceptSave, QFileInfo(proposal).fileName());
    if (!name.isEmpty())
        ActionSaveDataToFileAccept(name);
}

void DataFileCommands::ActionSaveDataToFileAccept(const QString &name) {
    m_lastSaveFolder = QFileInfo(name).absolutePath();
    BusyCursor busy;
    MeasurementData &data = m_session.data();
    const QString saved = SaveDataFileAccepted(name, data.MemoryRecords(), data.memoryOrigin(),
                                               m_session.formatSettings(), m_session.prompter());
    if (!saved.isEmpty())
        m_window.ShowDataFileInTitle(saved);
}

void DataFileCommands::ActionDataFileOpenAccept(const QString &name) {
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
        m_window.repaint();
    };
    context.recordsOrigin = [this](const RecordsOrigin &origin) { m_session.data().setMemoryOrigin(origin); };
    context.processEvents = [] { QCoreApplication::processEvents(); };
    context.blockProcessed = [this](int blocks) { showReadProgress(blocks); };

    DataFileReadResult result;
    {
        BusyCursor busy;
        // The file's records go to the store in one transaction, committed before the reading
        // reports the file opened; a reading that never gets that far rolls back an empty one.
        StoreBatch batch(m_session.store());
        context.commitRecords = [&batch] { return batch.finish(); };
        result = ReadDataFile(name, context);
    }
    if (result.outcome != DataFileReadResult::Outcome::Cancelled)
        m_window.JvLabelProgressStatus->clear();
    if (result.outcome != DataFileReadResult::Outcome::Opened)
        return;
    showFileIdentity(name, result);
}

void DataFileCommands::showReadProgress(int processedBlocks) {
    m_window.LabelExecution->setText(QStringLiteral("Обработано записей: ") + QString::number(processedBlocks));
    m_window.LabelExecution->repaint();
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
    if (!signed_)
        status += QStringLiteral(". Подпись отсутствует!");
    m_session.setStatusText(1, status);
}

/*
 * Runs the Excel export from the main window's action. source() gathers what the export needs from
 * the window and the session, afresh each time it is called. CheckExport then decides whether to
 * stop silently, warn that there is no data, or go on. The save dialog takes a name, and
 * ExportToExcelAccept turns it into the name written and writes the workbook. That name is
 * remembered for this object's life and offered the next time.
 */
#include "ExcelExportCommand.h"

#include "ContextHelp.h"
#include "FormMain.h"
#include "app/Session.h"
#include "data/ExcelExport.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>

ExcelExportCommand::ExcelExportCommand(TFormMain &window, Session &session)
    : QObject(&window), m_window(window), m_session(session) {
    connect(window.ActionExportToExcel, &QAction::triggered, this, &ExcelExportCommand::ExportToExcel);
}

// The source is built for each check and each write, so it follows the tab in front and the chain
// selected at that moment. The grid pointers point into the session and are valid only while the
// session holds those grids.
ExportSource ExcelExportCommand::source() const {
    ExportSource s;
    s.page = ExportSource::Page(m_window.PageControlData->currentIndex());
    s.memoryRecordsEmpty = m_session.data().memoryRecordsEmpty();
    s.memoryGrid = &m_session.data().memoryGrid();
    s.chainsGrid = &m_session.chains().chainsGrid();
    s.measGrid = &m_session.chains().measGrid();
    s.selectedChain = m_session.chains().SelectedChain();
    s.identity = {m_window.LabelDevType->text(), m_window.LabelDevSerialNum->text(),
                  m_window.LabelDevHwVersion->text(), m_window.LabelDevSwVersion->text()};
    return s;
}

void ExcelExportCommand::ExportToExcel() {
    switch (CheckExport(source())) {
    case ExportCheck::Stop:
        return;
    case ExportCheck::NoData:
        m_session.prompter().show(QStringLiteral("Нет данных для сохранения!"), Prompter::Icon::Warning);
        return;
    case ExportCheck::Go:
        break;
    }
    QFileDialog dialog(&m_window);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("*.xls"), QStringLiteral("Все файлы (*)")});
    // The name actually written (its extension made .xls) is the one that may replace a file, so
    // the export asks about it, not the dialog.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // After a first export, the dialog opens in that file's folder with its name preselected;
    // before that, the dialog uses its own default folder.
    if (!m_lastName.isEmpty()) {
        dialog.setDirectory(QFileInfo(m_lastName).absolutePath());
        dialog.selectFile(QFileInfo(m_lastName).fileName());
    }
    InstallContextHelp(&dialog, HelpContext);
    // A cancelled dialog, or one that returns no file, ends the command without writing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ExportToExcelAccept(dialog.selectedFiles().front());
}

void ExcelExportCommand::ExportToExcelAccept(const QString &chosenName) {
    // The name is remembered before writing, so it is offered again even when the write reports an
    // error.
    const QString name = ExcelFileName(chosenName);
    m_lastName = name;
    // The wait cursor covers the whole write and is restored once the export call returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ::ExportToExcel(name, source(), m_session.prompter(), m_session.Memo2(), m_session.formatSettings());
    QApplication::restoreOverrideCursor();
}

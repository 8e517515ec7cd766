/*
 * Connects the main window's commands to the operation objects held by DeviceOperations, creates
 * the markers window, and mirrors OperationProgress into the progress box. Every progress change
 * goes to progressChanged. A start, an end or a new status shows at once through showProgress. A
 * plain step of a running bar shows when the pacer is due, or else from a single-shot timer, so
 * the last held-back step still appears. Page requests from the progress switch the data tabs.
 */
#include "OperationsWiring.h"

#include "FormMain.h"
#include "FormMarkers.h"
#include "operations/DeviceOperations.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>

#include <algorithm>

OperationsWiring::OperationsWiring(TFormMain &window, DeviceOperations &operations)
    : m_window(window), m_ops(operations) {
    // The markers window is parented to the main window. It receives the marker exchange, the
    // prompter and both marker actions.
    FormMarkers = new TFormMarkers(operations.markers(), window.session().prompter(),
                                   window.ActionReadMarkers, window.ActionWriteMarkers, &window);
    // bindActions adds an action to FormMarkers, so the window must exist first.
    bindActions();
    OperationProgress &progress = operations.progress();
    // This timer fires once, StepIntervalMs after a held-back step, so the final position of a run
    // of steps is not lost.
    m_lateStep.setSingleShot(true);
    m_lateStep.setInterval(StepIntervalMs);
    connect(&m_lateStep, &QTimer::timeout, this, &OperationsWiring::showProgress);
    connect(&progress, &OperationProgress::changed, this, &OperationsWiring::progressChanged);
    // OperationProgress::repaintRequested needs nothing here: the box's controls repaint what
    // changed with the next frame, paced by progressChanged. Repainting the whole box for every
    // record, let alone synchronously, cost more than the download itself.
    connect(&progress, &OperationProgress::pageRequested, this,
            [this](Session::DataPage page) { showPage(int(page)); });
}

void OperationsWiring::bindActions() {
    MemoryDownload *download = &m_ops.download();
    ChainPolling *polling = &m_ops.polling();
    ControllerCommands *commands = &m_ops.commands();
    MarkerExchange *markers = &m_ops.markers();
    // A generic lambda lets one helper connect actions to members of each of the different target
    // classes.
    const auto bind = [this](QAction *action, auto *target, auto handler) {
        connect(action, &QAction::triggered, target, handler);
    };
    bind(m_window.ActionDownloadData, download, &MemoryDownload::ActionDownloadDataExecute);
    bind(m_window.ActionCancelDataLoading, download, &MemoryDownload::ActionCancelDataLoadingExecute);
    bind(m_window.ActionStartChainPolling, polling, &ChainPolling::ActionStartChainPollingExecute);
    bind(m_window.ActionStopChainPolling, polling, &ChainPolling::ActionStopChainPollingExecute);
    bind(m_window.ActionPcTimeSync, commands, &ControllerCommands::ActionPcTimeSyncExecute);
    bind(m_window.ActionStartMeas, commands, &ControllerCommands::ActionStartMeasExecute);
    bind(m_window.ActionClearDeviceData, commands, &ControllerCommands::ActionClearDeviceDataExecute);
    bind(m_window.ActionReadMarkers, markers, &MarkerExchange::ActionReadMarkersExecute);
    bind(m_window.ActionWriteMarkers, markers, &MarkerExchange::ActionWriteMarkersExecute);
    bind(m_window.ActionShowMarkers, this, &OperationsWiring::ActionShowMarkersExecute);
    bind(m_window.ActionCancelCommand, &m_ops, &DeviceOperations::ActionCancelCommandExecute);
    // Esc cancels from the markers window too.
    FormMarkers->addAction(m_window.ActionCancelCommand);
}

void OperationsWiring::ActionShowMarkersExecute() {
    // The read is requested before the window shows; the window opens whether or not the read
    // could start.
    m_ops.markers().ActionReadMarkersExecute();
    FormMarkers->show();
    FormMarkers->raise();
    FormMarkers->activateWindow();
}

void OperationsWiring::progressChanged() {
    const OperationProgress &p = m_ops.progress();
    // An update counts as a mere step only when the bar was already shown and the status line is
    // unchanged. Only steps are paced.
    const bool stepping = p.bar().visible &&
                          m_window.ProgressBarExec->isVisibleTo(m_window.GroupBoxProgress) &&
                          p.JvLabelProgressStatus() == m_window.JvLabelProgressStatus->text();
    if (!stepping) {
        // An unpaced update shows at once and restarts the pacer, so the steps that follow are
        // measured from here.
        m_stepPacer.restart();
        showProgress();
    } else if (m_stepPacer.due()) {
        showProgress();
    } else if (!m_lateStep.isActive()) {
        m_lateStep.start();
    }
}

void OperationsWiring::showProgress() {
    // The pending late step is cancelled, because this update already shows everything it would.
    m_lateStep.stop();
    const OperationProgress &p = m_ops.progress();
    QProgressBar *bar = m_window.ProgressBarExec;
    // A bar of no steps (a download of one record) shows empty at 0: Qt would draw an equal minimum
    // and maximum as its busy animation.
    bar->setRange(p.bar().minimum, std::max(p.bar().maximum, p.bar().minimum + 1));
    bar->setValue(p.bar().position);
    bar->setVisible(p.bar().visible);
    m_window.LabelExecution->setText(p.LabelExecution());
    m_window.JvLabelProgressStatus->setText(p.JvLabelProgressStatus());
}

void OperationsWiring::showPage(int page) {
    // The page number indexes this array directly, so only 0, 1 and 2 are valid.
    QWidget *const pages[] = {m_window.TabSheetRawData, m_window.TabSheetStructuredData,
                              m_window.TabSheetCurrentData};
    m_window.PageControlData->setCurrentWidget(pages[page]);
}

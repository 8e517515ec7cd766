#pragma once

#include "util/ProgressPacer.h"

#include <QObject>
#include <QTimer>

class TFormMain;
class TFormMarkers;
class DeviceOperations;

// Binds the main window to the device operations: the download, polling, clock, measurement,
// erase and marker commands go to the core, the "Ход выполнения" box shows the operations'
// progress, and the markers window is created here. Every operation runs on replies in the event
// loop, so the window stays responsive and a message box never holds replies back.
class OperationsWiring : public QObject {
    Q_OBJECT
public:
    OperationsWiring(TFormMain &window, DeviceOperations &operations);

    TFormMarkers *FormMarkers;

    // Reads the markers from the controller (when it can start) and shows the markers window.
    void ActionShowMarkersExecute();

private:
    void bindActions();
    void progressChanged();
    void showProgress();
    void showPage(int page);

    TFormMain &m_window;
    DeviceOperations &m_ops;
    // While a bar runs, its steps reach the box at most every 100 ms (a download steps for every
    // record); a start, an end or a new status line shows at once.
    static constexpr int StepIntervalMs = 100;
    ProgressPacer m_stepPacer{StepIntervalMs};
    QTimer m_lateStep;
};

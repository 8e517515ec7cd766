#pragma once

#include <QString>
#include <QtGlobal>

// Which request-and-reply chain with the controller is running, if any.
enum PrgState : quint8 {
    PSNotConnected = 0,
    PSInit = 1,
    PSConnected = 2,
    PSClearMem = 3,
    PSLoadData = 4,
    PSSetTime = 5,
    PSGetMarkers = 6,
    PSSetMarkers = 7,
    PSStartMeasure = 8,
    PSPollChain = 9,
    PSOpenFile = 10,
};

// "PSNotConnected" … "PSOpenFile"; empty text for any other value.
QString PrgStateName(int state);

// Whether a request-and-reply chain with the controller runs in the state (every state but
// PSNotConnected, PSConnected and PSOpenFile).
bool DeviceOperationRuns(PrgState state);

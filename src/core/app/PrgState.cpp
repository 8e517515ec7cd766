/*
 * Names the program states for the event log and tells which states run a controller chain.
 */
#include "PrgState.h"

#include <array>

QString PrgStateName(int state) {
    static const std::array<const char *, 11> names = {
        "PSNotConnected", "PSInit",       "PSConnected",    "PSClearMem",  "PSLoadData", "PSSetTime",
        "PSGetMarkers",   "PSSetMarkers", "PSStartMeasure", "PSPollChain", "PSOpenFile",
    };
    if (state < 0 || state >= int(names.size()))
        return QString();
    return QString::fromLatin1(names[size_t(state)]);
}

bool DeviceOperationRuns(PrgState state) {
    // The last test makes values beyond PSOpenFile count as states where nothing runs.
    return state != PSNotConnected && state != PSConnected && state != PSOpenFile && state <= PSOpenFile;
}

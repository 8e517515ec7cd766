#include "CommandAvailability.h"

namespace {

// Rows by state value, columns as DeviceActions. PSOpenFile's "Подключить" is filled in below.
constexpr bool Table[11][13] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, // PSNotConnected
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // PSInit
    {0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1}, // PSConnected
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // PSClearMem
    {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // PSLoadData
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // PSSetTime
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // PSGetMarkers
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // PSSetMarkers
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // PSStartMeasure
    {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, // PSPollChain
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, // PSOpenFile
};

} // namespace

std::array<bool, DeviceActions.size()> DeviceCommandAvailability(PrgState state, bool controllerAttached) {
    std::array<bool, DeviceActions.size()> enabled{};
    if (state > PSOpenFile)
        return enabled;
    for (size_t i = 0; i < enabled.size(); ++i)
        enabled[i] = Table[state][i];
    if (state == PSOpenFile)
        enabled[0] = !controllerAttached;
    return enabled;
}

#pragma once

#include "Actions.h"
#include "PrgState.h"

#include <array>
#include <utility>

// Which device-related commands a program state allows. Other commands are decided elsewhere
// (export, save and graph by the data shown; exit is always on).
inline constexpr std::array<ActionId, 13> DeviceActions = {
    ActionId::ActionConnect,           ActionId::ActionDisconnect,       ActionId::ActionDownloadData,
    ActionId::ActionCancelDataLoading, ActionId::ActionStartChainPolling, ActionId::ActionStopChainPolling,
    ActionId::ActionStartMeas,         ActionId::ActionClearDeviceData,  ActionId::ActionDataFileOpen,
    ActionId::ActionPcTimeSync,        ActionId::ActionReadMarkers,      ActionId::ActionWriteMarkers,
    ActionId::ActionShowMarkers,
};

// The enabled flag of each of DeviceActions, in that order. In PSOpenFile "Подключить" is on
// unless a controller is attached; out-of-range states enable nothing.
std::array<bool, DeviceActions.size()> DeviceCommandAvailability(PrgState state, bool controllerAttached);

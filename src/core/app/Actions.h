#pragma once

#include <QString>
#include <array>

// The commands of the main window. The window binds each to a QAction; the core decides which
// are enabled.
enum class ActionId {
    ActionDataFileOpen,
    ActionSaveDataToFile,
    ActionShowGraphic,
    ActionExportToExcel,
    ActionPrgSettings,
    ActionFileExit,
    ActionConnect,
    ActionDisconnect,
    ActionDownloadData,
    ActionCancelDataLoading,
    ActionStartChainPolling,
    ActionStopChainPolling,
    ActionPcTimeSync,
    ActionStartMeas,
    ActionClearDeviceData,
    ActionShowMarkers,
    ActionReadMarkers,
    ActionWriteMarkers,
    ActionHelpContents,
    ActionAbout,
};

inline constexpr int ActionCount = int(ActionId::ActionAbout) + 1;

// Caption, hint and shortcut as the menus, the toolbar and the buttons show them.
struct ActionText {
    ActionId id;
    const char16_t *name;
    const char16_t *caption;
    const char16_t *hint;
    const char *shortcut;
};

const ActionText &ActionTextOf(ActionId id);
const std::array<ActionText, ActionCount> &AllActionTexts();

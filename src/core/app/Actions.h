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
    // Ends whatever device operation runs (Esc): the download and chain polling through their own
    // cancel, every other operation at once.
    ActionCancelCommand,
};

inline constexpr int ActionCount = int(ActionId::ActionCancelCommand) + 1;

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

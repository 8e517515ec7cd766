/*
 * Chooses command icons from a fixed table that pairs each command id with a desktop theme name
 * and a QStyle picture, and gives access to icons bundled as Qt resources. ActionIcon searches the
 * table in order and asks the theme first, with the style's picture as fallback. An id not in the
 * table gets an empty QIcon. BundledIcon registers the icons resource on its first call, then
 * builds a ":/icons/" path.
 */
#include "ActionIcons.h"

#include <QStyle>

namespace {

// One row of the table: the command, the theme icon name tried first, and the style picture used
// when the theme has none.
struct IconChoice {
    ActionId id;
    const char *themeName;
    QStyle::StandardPixmap fallback;
};

// Both cancel commands share the stop picture.
constexpr IconChoice Choices[] = {
    {ActionId::ActionDataFileOpen, "document-open", QStyle::SP_DialogOpenButton},
    {ActionId::ActionSaveDataToFile, "document-save", QStyle::SP_DialogSaveButton},
    {ActionId::ActionShowGraphic, "x-office-presentation", QStyle::SP_FileDialogContentsView},
    {ActionId::ActionExportToExcel, "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView},
    {ActionId::ActionDownloadData, "go-down", QStyle::SP_ArrowDown},
    {ActionId::ActionStartChainPolling, "media-playback-start", QStyle::SP_MediaPlay},
    {ActionId::ActionStopChainPolling, "media-playback-stop", QStyle::SP_MediaStop},
    {ActionId::ActionPcTimeSync, "appointment-new", QStyle::SP_BrowserReload},
    {ActionId::ActionStartMeas, "system-run", QStyle::SP_MediaSeekForward},
    {ActionId::ActionClearDeviceData, "edit-delete", QStyle::SP_TrashIcon},
    {ActionId::ActionShowMarkers, "bookmark-new", QStyle::SP_FileDialogListView},
    {ActionId::ActionPrgSettings, "preferences-system", QStyle::SP_ComputerIcon},
    {ActionId::ActionFileExit, "application-exit", QStyle::SP_DialogCloseButton},
    {ActionId::ActionConnect, "network-wired", QStyle::SP_DriveNetIcon},
    {ActionId::ActionHelpContents, "help-contents", QStyle::SP_DialogHelpButton},
    {ActionId::ActionAbout, "help-about", QStyle::SP_MessageBoxInformation},
    {ActionId::ActionCancelDataLoading, "process-stop", QStyle::SP_BrowserStop},
    {ActionId::ActionCancelCommand, "process-stop", QStyle::SP_BrowserStop},
};

} // namespace

// The first matching row wins, and style is dereferenced only for an id found in the table.
QIcon ActionIcon(ActionId id, const QStyle *style) {
    for (const IconChoice &c : Choices)
        if (c.id == id)
            return QIcon::fromTheme(QString::fromLatin1(c.themeName), style->standardIcon(c.fallback));
    return QIcon();
}

QIcon BundledIcon(const char *file) {
    // The pictures are compiled into the library; a static library has to register them.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(loaded);
    return QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(file));
}

QIcon ThemeIcon(const char *themeName, const QIcon &fallback) {
    return QIcon::fromTheme(QString::fromLatin1(themeName), fallback);
}

#pragma once

#include "ChainPolling.h"
#include "ControllerCommands.h"
#include "MarkerExchange.h"
#include "MemoryDownload.h"
#include "OperationProgress.h"

#include <QObject>

class Session;
class DeviceLink;

// The device operations of one session beside its device link: memory download, clock, measurement
// and erase, chain polling and the object markers, with the progress display they share. Each
// registers its reply branch with the link's intake.
class DeviceOperations : public QObject {
    Q_OBJECT
public:
    DeviceOperations(Session &session, DeviceLink &link, QObject *parent = nullptr);

    OperationProgress &progress() { return m_progress; }
    MemoryDownload &download() { return m_download; }
    ControllerCommands &commands() { return m_commands; }
    ChainPolling &polling() { return m_polling; }
    MarkerExchange &markers() { return m_markers; }

    // The operator's cancel of whatever runs ("Прервать выполнение команды", Esc): the download
    // and chain polling stop as their own commands stop them, every other operation ends at once.
    void ActionCancelCommandExecute();

private:
    Session &m_session;
    DeviceLink &m_link;
    OperationProgress m_progress;
    MemoryDownload m_download;
    ControllerCommands m_commands;
    ChainPolling m_polling;
    MarkerExchange m_markers;
};

#include "DeviceOperations.h"

#include "DeviceLink.h"
#include "app/Session.h"

DeviceOperations::DeviceOperations(Session &session, DeviceLink &link, QObject *parent)
    : QObject(parent), m_session(session), m_link(link), m_download(session, link, m_progress),
      m_commands(session, link, m_progress), m_polling(session, link, m_progress),
      m_markers(session, link, m_progress) {
    // A data file saved from downloaded records carries the identity of the controller they came from.
    const TOrvex2HidDevice &device = link.module().Orvex2HidDevice();
    session.queries().deviceIdentity = [&device] {
        return DataFileIdentity{device.DevHwVersion, device.DevSwVersion, device.DevSerialNum};
    };
    // Records from the controller exist only in the panels until a finished file holds them.
    connect(&m_download, &MemoryDownload::recordReceived, this,
            [&session] { session.unsavedRecords().received(UnsavedRecords::MemoryPanel); });
    connect(&m_polling, &ChainPolling::recordReceived, this,
            [&session] { session.unsavedRecords().received(UnsavedRecords::CurrentPanel); });
}

void DeviceOperations::ActionCancelCommandExecute() {
    switch (m_session.prgState()) {
    case PSLoadData:
        m_download.ActionCancelDataLoadingExecute();
        break;
    case PSPollChain:
        m_polling.ActionStopChainPollingExecute();
        break;
    default:
        m_link.connection().CancelOperation();
        break;
    }
}

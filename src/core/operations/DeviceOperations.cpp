#include "DeviceOperations.h"

#include "DeviceLink.h"
#include "app/Session.h"

DeviceOperations::DeviceOperations(Session &session, DeviceLink &link, QObject *parent)
    : QObject(parent), m_download(session, link, m_progress), m_commands(session, link, m_progress),
      m_polling(session, link, m_progress), m_markers(session, link, m_progress) {
    // A data file saved from downloaded records carries the identity of the controller they came from.
    const TOrvex2HidDevice &device = link.module().Orvex2HidDevice();
    session.queries().deviceIdentity = [&device] {
        return DataFileIdentity{device.DevHwVersion, device.DevSwVersion, device.DevSerialNum};
    };
}

#pragma once

#include "ConnectionReadout.h"
#include "IdentityPanel.h"
#include "device/DeviceConnection.h"
#include "device/HidBackend.h"
#include "device/HidDataModule.h"
#include "device/ReplyIntake.h"

#include <QObject>
#include <memory>

class Session;

// The device link of one session put together: the HID data module on a backend, the reply
// intake, attachment, the identity panel and the connection readout. Later operations register
// their state handlers with intake().
class DeviceLink : public QObject {
    Q_OBJECT
public:
    DeviceLink(Session &session, HidBackend &backend, QObject *parent = nullptr);

    // Wires the backend and searches the plugged-in devices; a controller found is connected
    // once the event loop runs.
    void start() { m_module.DataModuleCreate(); }

    THidDataModule1 &module() { return m_module; }
    ReplyIntake &intake() { return m_intake; }
    DeviceConnection &connection() { return m_connection; }
    IdentityPanel &identity() { return m_identity; }
    ConnectionReadout &readout() { return m_readout; }

private:
    THidDataModule1 m_module;
    ReplyIntake m_intake;
    DeviceConnection m_connection;
    IdentityPanel m_identity;
    ConnectionReadout m_readout;
};

// The backend the program runs on: hidapi, or with simulate the virtual controller from the
// scenario file (the built-in demo when the file name is empty). Null with *error set when the
// scenario cannot be read.
std::unique_ptr<HidBackend> CreateHidBackend(bool simulate, const QString &scenarioFile, QString *error);

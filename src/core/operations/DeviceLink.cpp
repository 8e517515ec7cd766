/*
 * Builds the device objects over one HID backend and chooses that backend: the hardware one, or a
 * simulated controller loaded from a scenario.
 */
#include "DeviceLink.h"

#include "device/HidApiBackend.h"
#include "device/VirtualBackend.h"

// Intake, connection and readout all work on the one module, and the readout also fills
// m_identity.
DeviceLink::DeviceLink(Session &session, HidBackend &backend, QObject *parent)
    : QObject(parent), m_module(session, backend), m_intake(session, m_module),
      m_connection(session, m_module, m_intake), m_readout(session, m_module, m_intake, m_identity) {}

std::unique_ptr<HidBackend> CreateHidBackend(bool simulate, const QString &scenarioFile, QString *error) {
    if (!simulate)
        return std::make_unique<HidApiBackend>();
    std::optional<VirtualScenario> scenario =
        scenarioFile.isEmpty() ? VirtualScenario::Demo() : VirtualScenario::fromFile(scenarioFile, error);
    if (!scenario)
        return nullptr;
    auto backend = std::make_unique<VirtualBackend>();
    backend->addController(*scenario);
    return backend;
}

/*
 * Simulates a HID bus of virtual controllers. Each VirtualOrvex2 appears as a VirtualHidDevice
 * while it is plugged in. A write goes straight to the controller, and its reply comes back after
 * a single-shot timer through deviceData, the same path a real report takes. Being plugged and
 * being reserved are independent flags. A device is deleted once it is both unplugged and
 * unreserved, either at unplug or at release, whichever comes last.
 */
#include "VirtualBackend.h"

#include <QTimer>

VirtualHidDevice::VirtualHidDevice(VirtualOrvex2 *controller, QObject *parent)
    : HidBackendDevice(parent), m_controller(controller) {}

bool VirtualHidDevice::write(const QByteArray &report, int *written) {
    *written = 0;
    // A write is refused when the device is unplugged, when its controller object is gone, or when
    // a RefuseWrite fault matches. In that case written stays 0.
    if (!plugged || !m_controller || !m_controller->acceptsWrite(report))
        return false;
    *written = int(report.size());
    // A request that draws no reply, because of a drop or an unplug, still counts as a successful
    // write.
    if (const auto reply = m_controller->handleRequest(report))
        emit replyReady(*reply, m_controller->replyDelayMs());
    return true;
}

VirtualBackend::VirtualBackend(QObject *parent) : HidBackend(parent) {}

VirtualOrvex2 *VirtualBackend::addController(const VirtualScenario &scenario) {
    auto *controller = new VirtualOrvex2(scenario, this);
    connect(controller, &VirtualOrvex2::unplugRequested, this, [this, controller](int replugAfterMs) {
        // The device goes away after the write that asked for it has returned.
        QTimer::singleShot(0, this, [this, controller, replugAfterMs] {
            unplug(controller);
            // A negative replug delay leaves the controller unplugged.
            if (replugAfterMs >= 0)
                QTimer::singleShot(replugAfterMs, this, [this, controller] { plugIn(controller); });
        });
    });
    plugIn(controller);
    return controller;
}

void VirtualBackend::plugIn(VirtualOrvex2 *controller) {
    // A controller shows at most one device.
    if (deviceOf(controller))
        return;
    auto *device = new VirtualHidDevice(controller, this);
    connect(device, &VirtualHidDevice::replyReady, this, [this, device](const QByteArray &data, int delayMs) {
        // The timer's context is the device, so deleting the device cancels delivery of its
        // pending replies.
        QTimer::singleShot(delayMs, Qt::PreciseTimer, device,
                           [this, device, data] { deliver(device, data); });
    });
    m_devices.append(device);
    emit arrival(device);
    emit deviceChange();
}

void VirtualBackend::unplug(VirtualOrvex2 *controller) {
    VirtualHidDevice *device = deviceOf(controller);
    if (!device)
        return;
    m_devices.removeOne(device);
    device->plugged = false;
    emit removal(device);
    // A reserved device is handed to its owner through deviceUnplug and is deleted only when
    // release is called.
    if (device->reserved)
        emit deviceUnplug(device);
    else
        device->deleteLater();
    emit deviceChange();
}

VirtualHidDevice *VirtualBackend::deviceOf(VirtualOrvex2 *controller) const {
    for (VirtualHidDevice *d : m_devices)
        if (d->controller() == controller)
            return d;
    return nullptr;
}

QList<HidBackendDevice *> VirtualBackend::devices() const {
    return QList<HidBackendDevice *>(m_devices.begin(), m_devices.end());
}

void VirtualBackend::refresh(bool force) {
    // The virtual bus is always up to date; changes are announced as they happen.
    if (force)
        emit deviceChange();
}

HidBackendDevice *VirtualBackend::reserve(int index) {
    // The index refers to the current device list. A device that is already reserved cannot be
    // reserved again and gives null.
    if (index < 0 || index >= m_devices.size() || m_devices[index]->reserved)
        return nullptr;
    m_devices[index]->reserved = true;
    return m_devices[index];
}

void VirtualBackend::release(HidBackendDevice *device) {
    auto *d = qobject_cast<VirtualHidDevice *>(device);
    if (!d)
        return;
    d->reserved = false;
    if (!d->plugged)
        d->deleteLater();
}

// The reader's hand-over: only a reserved, plugged-in device delivers its reports.
void VirtualBackend::deliver(VirtualHidDevice *device, const QByteArray &data) {
    // Replies that arrive after an unplug or a release are dropped. Reports go out with report ID
    // 1.
    if (device->reserved && device->plugged)
        emit deviceData(device, 1, data);
}

#pragma once

#include "HidBackend.h"
#include "VirtualOrvex2.h"

#include <QPointer>

// The device a virtual controller shows on the bus while it is plugged in.
class VirtualHidDevice : public HidBackendDevice {
    Q_OBJECT
public:
    VirtualHidDevice(VirtualOrvex2 *controller, QObject *parent);

    quint16 vendorId() const override { return m_controller->scenario().vendorId; }
    quint16 productId() const override { return m_controller->scenario().productId; }
    quint16 releaseNumber() const override { return m_controller->scenario().releaseNumber; }
    QString manufacturer() const override { return m_controller->scenario().manufacturer; }
    QString product() const override { return m_controller->scenario().product; }
    QString serialNumber() const override { return m_controller->scenario().serialString; }
    int outputReportLength() const override { return m_controller->scenario().outputReportLength; }
    bool write(const QByteArray &report, int *written) override;

    VirtualOrvex2 *controller() const { return m_controller; }
    bool plugged = true;
    bool reserved = false;

signals:
    // A reply of the controller, ready to be carried back after delayMs.
    void replyReady(const QByteArray &data, int delayMs);

private:
    QPointer<VirtualOrvex2> m_controller;
};

// A bus of virtual controllers. Replies travel back through the same reader signal as a real
// device's reports, after the scenario's latency (0 allowed, still asynchronous).
class VirtualBackend : public HidBackend {
    Q_OBJECT
public:
    explicit VirtualBackend(QObject *parent = nullptr);

    // Creates a controller from the scenario and plugs it in at the end of the list.
    VirtualOrvex2 *addController(const VirtualScenario &scenario);
    void plugIn(VirtualOrvex2 *controller);
    void unplug(VirtualOrvex2 *controller);
    // The device the controller shows while plugged in, or null.
    VirtualHidDevice *deviceOf(VirtualOrvex2 *controller) const;

    QList<HidBackendDevice *> devices() const override;
    void refresh(bool force = false) override;
    HidBackendDevice *reserve(int index) override;
    void release(HidBackendDevice *device) override;

private:
    void deliver(VirtualHidDevice *device, const QByteArray &data);

    QList<VirtualHidDevice *> m_devices;
};

#pragma once

#include "HidBackend.h"

#include <QTimer>
#include <memory>

class HidApiDeviceIo;

// One device found by hidapi. While open, its handle belongs to its I/O thread (HidApiDeviceIo).
class HidApiDevice : public HidBackendDevice {
    Q_OBJECT
public:
    struct Info {
        QByteArray path;
        quint16 vendorId = 0, productId = 0, releaseNumber = 0;
        QString manufacturer, product, serialNumber;
        bool operator==(const Info &) const = default;
    };

    HidApiDevice(Info info, QObject *parent);
    ~HidApiDevice() override;

    quint16 vendorId() const override { return m_info.vendorId; }
    quint16 productId() const override { return m_info.productId; }
    quint16 releaseNumber() const override { return m_info.releaseNumber; }
    QString manufacturer() const override { return m_info.manufacturer; }
    QString product() const override { return m_info.product; }
    QString serialNumber() const override { return m_info.serialNumber; }
    // hidapi does not tell the report length; the controller's output report is 64 bytes and the ID.
    int outputReportLength() const override { return 65; }
    bool write(const QByteArray &report, int *written) override;

    const Info &info() const { return m_info; }
    bool isOpen() const { return m_io != nullptr; }
    // Opens the device and starts its I/O thread; false with the system's reason when it cannot.
    bool open(QString *error);
    // Stops the I/O thread, which closes the device.
    void close();
    bool unplugged = false;
    // Rescans in a row that did not list the device.
    int missedScans = 0;

signals:
    void report(const QByteArray &bytes);
    void readFailed(int code);

private:
    Info m_info;
    std::unique_ptr<HidApiDeviceIo> m_io;
};

// The computer's HID devices through hidapi (hidraw). This hidapi has no hot-plug notification,
// so the list is read again on a timer and compared with the last one. A listed device that is not
// open leaves the list only when two rescans in a row miss it, so that one failed or empty
// enumeration is not taken for an unplug; an open device leaves it when its read fails.
class HidApiBackend : public HidBackend {
    Q_OBJECT
public:
    static constexpr int RescanIntervalMs = 1000;
    static constexpr int MissedScansToLeave = 2;

    explicit HidApiBackend(QObject *parent = nullptr);
    ~HidApiBackend() override;

    // False when hidapi could not be initialised; the backend then lists nothing.
    bool isAvailable() const { return m_available; }

    QList<HidBackendDevice *> devices() const override;
    void refresh(bool force = false) override;
    HidBackendDevice *reserve(int index) override;
    void release(HidBackendDevice *device) override;

private:
    QList<HidApiDevice::Info> enumerateDevices() const;
    bool dropMissing(const QList<HidApiDevice::Info> &found);
    bool addArrived(const QList<HidApiDevice::Info> &found);
    void deviceGone(HidApiDevice *device);

    QList<HidApiDevice *> m_devices;
    QTimer m_rescan;
    bool m_available = false;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// One HID device as the backend lists it. The backend owns it; a reserved device stays valid
// until it is released, even after it has been unplugged (its writes then fail).
class HidBackendDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual quint16 vendorId() const = 0;
    virtual quint16 productId() const = 0;
    virtual quint16 releaseNumber() const = 0;
    virtual QString manufacturer() const = 0;
    virtual QString product() const = 0;
    virtual QString serialNumber() const = 0;
    // Output report length from the device's capabilities, report ID included.
    virtual int outputReportLength() const = 0;
    // Writes one output report (report ID first) and waits until the driver has taken it.
    // Answers the driver's success; *written is the number of bytes it took.
    virtual bool write(const QByteArray &report, int *written) = 0;
};

// The computer's HID devices: the list with change notifications, enumeration, reserving a device
// for this program, and for a reserved device a reader that hands over each input report and
// each read failure on the thread the backend lives on, waiting until the handler has returned.
class HidBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The devices plugged in, as of the last refresh.
    virtual QList<HidBackendDevice *> devices() const = 0;
    // Reads the device list again; emits removal/arrival for each difference and deviceChange when
    // anything changed. With force, deviceChange is emitted even when nothing changed.
    virtual void refresh(bool force = false) = 0;
    // Reserves the device at the list index and starts its reader; null when that device is
    // already reserved or no longer plugged in, or when it cannot be opened (then openFailed).
    virtual HidBackendDevice *reserve(int index) = 0;
    // Stops the reader and gives the device back.
    virtual void release(HidBackendDevice *device) = 0;

    // Calls the handler with each listed device and its index for as long as it answers true.
    void enumerate(const std::function<bool(HidBackendDevice *, int)> &handler) const;

signals:
    void deviceChange();
    void arrival(HidBackendDevice *device);
    void removal(HidBackendDevice *device);
    // A reserved device has disappeared.
    void deviceUnplug(HidBackendDevice *device);
    // An input report of a reserved device, without the report ID in data.
    void deviceData(HidBackendDevice *device, quint8 reportId, const QByteArray &data);
    // The reader of a reserved device failed.
    void deviceDataError(HidBackendDevice *device, int code);
    // A listed device could not be opened to be reserved (no access to it, say); path is the
    // system's name of the device.
    void openFailed(HidBackendDevice *device, const QString &path, const QString &reason);
};

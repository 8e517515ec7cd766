#pragma once

#include <QString>
#include <QtGlobal>

class HidBackendDevice;

// The device connection object: the attached controller, its USB identity and the identity the
// connection readout found. One lives for the whole run.
class TOrvex2HidDevice {
public:
    HidBackendDevice *HidDevice = nullptr;
    bool Connected = false;
    QString DevDateTime;
    quint8 DevMode = 0;
    quint32 DevMeasCount = 0;
    // False after a measurement or an erase whose record count could not be read: the count
    // shown before is no longer the controller's.
    bool DevMeasCountKnown = true;
    quint16 UsbVendorId = 0;
    quint16 UsbProductId = 0;
    quint16 UsbVersion = 0;
    QString UsbVendorName;
    QString UsbProductName;
    QString UsbSerialNumber;
    quint16 DevType = 0;
    quint16 DevSerialNum = 0;
    quint8 DevHwVersion = 0;
    quint16 DevSwVersion = 0;

    // A controller counts as attached only with both set.
    bool attached() const { return Connected && HidDevice != nullptr; }
};

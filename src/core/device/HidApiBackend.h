#pragma once

#include "HidBackend.h"

#include <QAtomicInteger>
#include <QThread>
#include <QTimer>

struct hid_device_;

// Reads one opened device in a loop with a short timeout, so that it can be stopped, and hands
// each report and a read failure over to the thread of the backend, waiting for the handler.
class HidApiReader : public QThread {
    Q_OBJECT
public:
    static constexpr int ReadTimeoutMs = 50;

    explicit HidApiReader(hid_device_ *handle, QObject *parent = nullptr)
        : QThread(parent), m_handle(handle) {}
    void requestStop() { m_stop.storeRelaxed(1); }
    bool stopRequested() const { return m_stop.loadRelaxed() != 0; }

signals:
    void report(const QByteArray &bytes);
    void readFailed(int code);

protected:
    void run() override;

private:
    hid_device_ *m_handle;
    QAtomicInteger<int> m_stop{0};
};

// One device found by hidapi.
class HidApiDevice : public HidBackendDevice {
    Q_OBJECT
public:
    struct Info {
        QByteArray path;
        quint16 vendorId = 0, productId = 0, releaseNumber = 0;
        QString manufacturer, product, serialNumber;
    };

    HidApiDevice(Info info, QObject *parent) : HidBackendDevice(parent), m_info(std::move(info)) {}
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
    bool isOpen() const { return m_handle != nullptr; }
    bool open();
    void close();
    bool unplugged = false;

signals:
    void report(const QByteArray &bytes);
    void readFailed(int code);

private:
    Info m_info;
    hid_device_ *m_handle = nullptr;
    HidApiReader *m_reader = nullptr;
};

// The computer's HID devices through hidapi (hidraw). This hidapi has no hot-plug notification,
// so the list is read again on a timer and compared with the last one.
class HidApiBackend : public HidBackend {
    Q_OBJECT
public:
    static constexpr int RescanIntervalMs = 1000;

    explicit HidApiBackend(QObject *parent = nullptr);
    ~HidApiBackend() override;

    // False when hidapi could not be initialised; the backend then lists nothing.
    bool isAvailable() const { return m_available; }

    QList<HidBackendDevice *> devices() const override;
    void refresh(bool force = false) override;
    HidBackendDevice *reserve(int index) override;
    void release(HidBackendDevice *device) override;

private:
    void deviceGone(HidApiDevice *device);

    QList<HidApiDevice *> m_devices;
    QTimer m_rescan;
    bool m_available = false;
};

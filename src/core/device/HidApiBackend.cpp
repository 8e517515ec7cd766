#include "HidApiBackend.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <hidapi/hidapi.h>

namespace {

// hid_init() once for the whole program.
bool initHidApi() {
    static const bool ok = hid_init() == 0;
    return ok;
}

QString fromWide(const wchar_t *text) {
    return text ? QString::fromWCharArray(text) : QString();
}

} // namespace

void HidApiReader::run() {
    unsigned char buffer[65];
    while (!stopRequested()) {
        const int n = hid_read_timeout(m_handle, buffer, sizeof buffer, ReadTimeoutMs);
        if (stopRequested())
            return;
        if (n < 0) {
            emit readFailed(n);
            return;
        }
        if (n > 0)
            emit report(QByteArray(reinterpret_cast<const char *>(buffer), n));
    }
}

HidApiDevice::~HidApiDevice() {
    close();
}

bool HidApiDevice::open() {
    if (m_handle)
        return false;
    m_handle = hid_open_path(m_info.path.constData());
    if (!m_handle)
        return false;
    m_reader = new HidApiReader(m_handle, this);
    // The reader waits until the handler on this device's thread has returned.
    connect(m_reader, &HidApiReader::report, this, &HidApiDevice::report, Qt::BlockingQueuedConnection);
    connect(m_reader, &HidApiReader::readFailed, this, &HidApiDevice::readFailed,
            Qt::BlockingQueuedConnection);
    m_reader->start();
    return true;
}

void HidApiDevice::close() {
    if (m_reader) {
        m_reader->requestStop();
        // A reader waiting for its hand-over must get it, or it would wait for us forever.
        while (!m_reader->wait(10))
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        delete m_reader;
        m_reader = nullptr;
    }
    if (m_handle) {
        hid_close(m_handle);
        m_handle = nullptr;
    }
}

bool HidApiDevice::write(const QByteArray &report, int *written) {
    *written = 0;
    if (!m_handle || unplugged)
        return false;
    const int n = hid_write(m_handle, reinterpret_cast<const unsigned char *>(report.constData()),
                            size_t(report.size()));
    if (n < 0)
        return false;
    *written = n;
    return true;
}

HidApiBackend::HidApiBackend(QObject *parent) : HidBackend(parent), m_available(initHidApi()) {
    m_rescan.setInterval(RescanIntervalMs);
    connect(&m_rescan, &QTimer::timeout, this, [this] { refresh(); });
    if (m_available)
        m_rescan.start();
}

HidApiBackend::~HidApiBackend() {
    for (HidApiDevice *d : m_devices)
        d->close();
}

QList<HidBackendDevice *> HidApiBackend::devices() const {
    return QList<HidBackendDevice *>(m_devices.begin(), m_devices.end());
}

void HidApiBackend::refresh(bool force) {
    QHash<QByteArray, HidApiDevice::Info> found;
    QList<QByteArray> order;
    if (m_available) {
        hid_device_info *list = hid_enumerate(0, 0);
        for (hid_device_info *i = list; i; i = i->next) {
            HidApiDevice::Info info{QByteArray(i->path),
                                    i->vendor_id,
                                    i->product_id,
                                    i->release_number,
                                    fromWide(i->manufacturer_string),
                                    fromWide(i->product_string),
                                    fromWide(i->serial_number)};
            if (!found.contains(info.path))
                order.append(info.path);
            found.insert(info.path, info);
        }
        hid_free_enumeration(list);
    }
    bool changed = false;
    for (HidApiDevice *d : QList<HidApiDevice *>(m_devices))
        if (!found.contains(d->info().path)) {
            deviceGone(d);
            changed = true;
        }
    for (const QByteArray &path : order) {
        const bool known = std::any_of(m_devices.begin(), m_devices.end(),
                                       [&](HidApiDevice *d) { return d->info().path == path; });
        if (known)
            continue;
        auto *device = new HidApiDevice(found.value(path), this);
        connect(device, &HidApiDevice::report, this, [this, device](const QByteArray &bytes) {
            if (!bytes.isEmpty())
                emit deviceData(device, quint8(bytes[0]), bytes.mid(1));
        });
        connect(device, &HidApiDevice::readFailed, this, [this, device](int code) {
            emit deviceDataError(device, code);
            // A failing read is how an unplugged device shows itself to its reader. The reader
            // waits for this handler, so the device is given up only after it has returned.
            QTimer::singleShot(0, this, [this, device] { deviceGone(device); });
        });
        m_devices.append(device);
        emit arrival(device);
        changed = true;
    }
    if (changed || force)
        emit deviceChange();
}

void HidApiBackend::deviceGone(HidApiDevice *device) {
    if (device->unplugged)
        return;
    device->unplugged = true;
    m_devices.removeOne(device);
    emit removal(device);
    if (device->isOpen())
        emit deviceUnplug(device);
    else
        device->deleteLater();
}

HidBackendDevice *HidApiBackend::reserve(int index) {
    if (index < 0 || index >= m_devices.size() || m_devices[index]->isOpen() || !m_devices[index]->open())
        return nullptr;
    return m_devices[index];
}

void HidApiBackend::release(HidBackendDevice *device) {
    auto *d = qobject_cast<HidApiDevice *>(device);
    if (!d)
        return;
    d->close();
    if (d->unplugged)
        d->deleteLater();
}

#include "HidApiBackend.h"

#include "HidApiDeviceIo.h"

#include <QPointer>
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

const HidApiDevice::Info *findPath(const QList<HidApiDevice::Info> &list, const QByteArray &path) {
    for (const HidApiDevice::Info &info : list)
        if (info.path == path)
            return &info;
    return nullptr;
}

} // namespace

HidApiDevice::HidApiDevice(Info info, QObject *parent) : HidBackendDevice(parent), m_info(std::move(info)) {}

HidApiDevice::~HidApiDevice() {
    close();
}

bool HidApiDevice::open(QString *error) {
    if (m_io)
        return false;
    hid_device *handle = hid_open_path(m_info.path.constData());
    if (!handle) {
        *error = fromWide(hid_error(nullptr));
        return false;
    }
    m_io = std::make_unique<HidApiDeviceIo>(
        handle, this,
        HidApiDeviceIo::Handlers{[this](const QByteArray &bytes) { emit report(bytes); },
                                 [this](int code) { emit readFailed(code); }});
    return true;
}

void HidApiDevice::close() {
    m_io.reset();
}

bool HidApiDevice::write(const QByteArray &report, int *written) {
    *written = 0;
    if (!m_io || unplugged)
        return false;
    return m_io->write(report, written);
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
    const QList<HidApiDevice::Info> found = enumerateDevices();
    const bool dropped = dropMissing(found);
    const bool added = addArrived(found);
    if (dropped || added || force)
        emit deviceChange();
}

// The devices hidapi lists now, in its order, each path once. Empty both when there are none and
// when the enumeration failed: hidapi does not tell the two apart.
QList<HidApiDevice::Info> HidApiBackend::enumerateDevices() const {
    QList<HidApiDevice::Info> found;
    if (!m_available)
        return found;
    hid_device_info *list = hid_enumerate(0, 0);
    for (hid_device_info *i = list; i; i = i->next) {
        HidApiDevice::Info info{QByteArray(i->path),
                                i->vendor_id,
                                i->product_id,
                                i->release_number,
                                fromWide(i->manufacturer_string),
                                fromWide(i->product_string),
                                fromWide(i->serial_number)};
        if (!findPath(found, info.path))
            found.append(info);
    }
    hid_free_enumeration(list);
    return found;
}

// A device that is not open leaves the list when another device shows on its path, or when it has
// been missing from two rescans in a row. An open device is left alone: its reader reports its
// unplugging, at once and for certain, by failing.
bool HidApiBackend::dropMissing(const QList<HidApiDevice::Info> &found) {
    bool changed = false;
    for (HidApiDevice *d : QList<HidApiDevice *>(m_devices)) {
        const HidApiDevice::Info *now = findPath(found, d->info().path);
        if (now && *now == d->info()) {
            d->missedScans = 0;
            continue;
        }
        if (d->isOpen())
            continue;
        if (now || ++d->missedScans >= MissedScansToLeave) {
            deviceGone(d);
            changed = true;
        }
    }
    return changed;
}

bool HidApiBackend::addArrived(const QList<HidApiDevice::Info> &found) {
    bool changed = false;
    for (const HidApiDevice::Info &info : found) {
        const bool known = std::any_of(m_devices.begin(), m_devices.end(),
                                       [&](HidApiDevice *d) { return d->info().path == info.path; });
        if (known)
            continue;
        auto *device = new HidApiDevice(info, this);
        connect(device, &HidApiDevice::report, this, [this, device](const QByteArray &bytes) {
            if (!bytes.isEmpty())
                emit deviceData(device, quint8(bytes[0]), bytes.mid(1));
        });
        connect(device, &HidApiDevice::readFailed, this, [this, device](int code) {
            emit deviceDataError(device, code);
            // A failing read is how an unplugged device shows itself. Its I/O thread waits for
            // this handler, so the device is given up only after it has returned.
            QTimer::singleShot(0, this, [this, device = QPointer<HidApiDevice>(device)] {
                if (!device || device->unplugged)
                    return;
                deviceGone(device);
                emit deviceChange();
            });
        });
        m_devices.append(device);
        emit arrival(device);
        changed = true;
    }
    return changed;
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
    if (index < 0 || index >= m_devices.size() || m_devices[index]->isOpen())
        return nullptr;
    HidApiDevice *device = m_devices[index];
    QString error;
    if (!device->open(&error)) {
        emit openFailed(device, QString::fromLocal8Bit(device->info().path), error);
        return nullptr;
    }
    return device;
}

void HidApiBackend::release(HidBackendDevice *device) {
    auto *d = qobject_cast<HidApiDevice *>(device);
    if (!d)
        return;
    d->close();
    if (d->unplugged)
        d->deleteLater();
}

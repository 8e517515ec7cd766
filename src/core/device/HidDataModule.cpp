/*
 * Finds the controller among the backend's HID devices, keeps it reserved, writes command frames
 * to it and takes its input reports in. DataModuleCreate connects the backend's signals and forces
 * one deviceChange, which runs Enumerate; HidCtlEnumerate reserves the first device whose IDs and
 * strings match, then posts WM_HID_ATTACHED. RunCommand writes through writeFrame and, on a
 * complete write, records LastCommand, marks a request in flight and starts the resend timer.
 * HidCtlDeviceData stops that timer, copies the report into the receive buffer and posts a
 * snapshot of it as WM_HID_REPLY. ReleaseController undoes the attachment, so the next
 * deviceChange searches again.
 */
#include "HidDataModule.h"

#include "Registers.h"
#include "app/Session.h"

#include <QMetaObject>
#include <algorithm>

bool HasOrvex2Strings(const QString &manufacturer, const QString &product) {
    return manufacturer == QStringView(Orvex2Manufacturer) &&
           product.startsWith(QStringView(Orvex2ProductPrefix));
}

THidDataModule1::THidDataModule1(Session &session, HidBackend &backend, QObject *parent)
    : QObject(parent), m_session(session), m_backend(backend) {
    // The interval is set here, but the timer starts only in RunCommand.
    m_resendTimer.setInterval(ResendIntervalMs);
}

THidDataModule1::~THidDataModule1() {
    if (m_device.HidDevice)
        m_backend.release(m_device.HidDevice);
}

void THidDataModule1::DataModuleCreate() {
    // The connections must exist before the forced refresh below, or its deviceChange would reach
    // no handler.
    connect(&m_backend, &HidBackend::deviceData, this, &THidDataModule1::HidCtlDeviceData);
    connect(&m_backend, &HidBackend::deviceDataError, this, &THidDataModule1::HidCtlDeviceDataError);
    connect(&m_backend, &HidBackend::deviceChange, this, &THidDataModule1::HidCtlDeviceChange);
    connect(&m_backend, &HidBackend::deviceUnplug, this, &THidDataModule1::HidCtlDeviceUnplug);
    connect(&m_backend, &HidBackend::removal, this, &THidDataModule1::HidCtlRemoval);
    connect(&m_backend, &HidBackend::arrival, this, &THidDataModule1::HidCtlArrival);
    connect(&m_backend, &HidBackend::openFailed, this, &THidDataModule1::HidCtlOpenFailed);
    // The start-up search.
    m_backend.refresh(true);
}

bool THidDataModule1::RunCommand(quint8 command, quint16 reg, quint8 offset, const CommandData &data,
                                 quint32 recordNumber) {
    m_session.LogEventWith([&] {
        return QStringLiteral("RunCommand: cmd = %1; reg addr = %2; offset = %3; RecNo = %4; PrgState = %5")
            .arg(command)
            .arg(reg)
            .arg(offset)
            .arg(recordNumber)
            .arg(PrgStateName(m_session.prgState()));
    });
    if (!m_device.attached())
        return false;

    const CommandFrame frame = BuildCommandFrame(command, reg, offset, data, recordNumber);
    m_session.LogEventWith([&] {
        return QStringLiteral("PrgState=") + PrgStateName(m_session.prgState()) +
               QStringLiteral(" :: Sending: ") + HexBytes(frame.data(), RegSize(reg) + 6);
    });
    // Zeroed so the failure log below always shows defined numbers.
    int toWrite = 0, written = 0;
    if (!writeFrame(frame, &toWrite, &written)) {
        m_session.LogEvent(
            QStringLiteral("RunCommand: ToWrite = %1; Written = %2").arg(toWrite).arg(written));
        return false;
    }
    // Only a complete write is remembered; start() restarts a timer that was already running.
    m_lastCommand = {command, reg, offset, data, recordNumber};
    m_requestInFlight = true;
    m_resendTimer.start();
    m_session.LogEventWith([&] {
        return QStringLiteral("TimerResendIfNoAnswer.Enabled = %1").arg(m_resendTimer.isActive() ? -1 : 0);
    });
    return true;
}

// Writes as many bytes as the device's output report holds. A report longer than the frame is
// filled with zeros; nothing is read beyond the frame. Only a complete write counts as sent.
bool THidDataModule1::writeFrame(const CommandFrame &frame, int *toWrite, int *written) {
    *toWrite = m_device.HidDevice->outputReportLength();
    *written = 0;
    // A length of zero or less writes nothing and fails.
    if (*toWrite <= 0)
        return false;
    QByteArray report(*toWrite, '\0');
    // With the 65-byte report HidApiDevice gives and a shorter frame, the bytes after the frame
    // stay zero; a longer frame is cut at the report length.
    std::copy_n(frame.begin(), std::min(*toWrite, CommandFrameSize), report.begin());
    const bool ok = m_device.HidDevice->write(report, written);
    return ok && *written == *toWrite;
}

bool THidDataModule1::ResendLastCommand() {
    // Copied first because RunCommand assigns m_lastCommand from the very arguments it is given,
    // which would otherwise be references into it.
    const LastCommandInfo last = m_lastCommand;
    return RunCommand(last.command, last.reg, last.offset, last.data, last.recordNumber);
}

void THidDataModule1::Enumerate() {
    // The list collects the open failures reported while this search runs.
    m_openFailures.clear();
    m_backend.enumerate(
        [this](HidBackendDevice *device, int index) { return HidCtlEnumerate(device, index); });
    if (m_device.Connected) {
        // Forgotten once attached, so a later failure of that device does not count as repeated.
        m_lastOpenFailure = nullptr;
        return;
    }
    if (m_openFailures.isEmpty())
        return;
    const OpenFailure first = m_openFailures.first();
    // The non-null check keeps two deleted devices, both null, from matching. Example: device D
    // fails in two searches in a row, giving again false and then true.
    const bool again = first.device && first.device == m_lastOpenFailure;
    m_lastOpenFailure = first.device;
    emit controllerOpenFailed(first.path, first.reason, again);
}

void THidDataModule1::ReleaseController() {
    // Nothing waits for a reply from the released device any more.
    m_resendTimer.stop();
    m_requestInFlight = false;
    if (m_device.HidDevice)
        m_backend.release(m_device.HidDevice);
    m_device.HidDevice = nullptr;
    // With Connected false, the next HidCtlDeviceChange searches again.
    m_device.Connected = false;
    // The identity the readout found goes with the controller: it must not be taken for that of
    // the next controller, or for the origin of records read from a file. (The mode stays: a
    // controller that answers an unknown mode keeps the one known before.)
    m_device.DevType = 0;
    m_device.DevSerialNum = 0;
    m_device.DevHwVersion = 0;
    m_device.DevSwVersion = 0;
}

void THidDataModule1::HidCtlDeviceChange() {
    m_session.Memo2().append(QStringLiteral("In function \"HidCtlDeviceChange\""));
    // While a controller is attached, list changes are ignored here; its loss arrives through
    // HidCtlDeviceUnplug.
    if (!m_device.Connected)
        Enumerate();
}

bool THidDataModule1::HidCtlEnumerate(HidBackendDevice *device, int index) {
    if (device->vendorId() != Orvex2VendorId || device->productId() != Orvex2ProductId)
        return true;
    // The answer is always true, so every device is visited; once one is attached, Connected skips
    // the rest.
    if (!HasOrvex2Strings(device->manufacturer(), device->product()) || m_device.Connected)
        return true;
    // Null when the device is taken or cannot be opened; in the second case the backend emits
    // openFailed.
    if (HidBackendDevice *reserved = m_backend.reserve(index)) {
        m_device.Connected = true;
        m_device.HidDevice = reserved;
        // Queued, so listeners run after the search has finished.
        QMetaObject::invokeMethod(this, &THidDataModule1::WM_HID_ATTACHED, Qt::QueuedConnection);
    }
    return true;
}

void THidDataModule1::HidCtlDeviceUnplug(HidBackendDevice *device) {
    m_session.Memo2().append(QStringLiteral("In function \"HidCtlDeviceUnplug\""));
    m_session.Memo2().append(QStringLiteral("--> VendorName = ") + device->manufacturer() +
                             QStringLiteral("; ProductName = ") + device->product() +
                             QStringLiteral("; SerialNumber = ") + device->serialNumber());
    if (m_device.attached() && m_device.HidDevice == device)
        emit attachedControllerUnplugged();
}

void THidDataModule1::HidCtlDeviceDataError(HidBackendDevice *device, int code) {
    if (m_device.attached() && m_device.HidDevice == device)
        m_session.Memo2().append(QStringLiteral("--> HidCtlDeviceDataError = %1").arg(code));
}

void THidDataModule1::HidCtlRemoval(HidBackendDevice *) {
    m_session.Memo2().append(QStringLiteral("In function \"HidCtlRemoval\""));
}

void THidDataModule1::HidCtlArrival(HidBackendDevice *) {}

void THidDataModule1::HidCtlOpenFailed(HidBackendDevice *device, const QString &path, const QString &reason) {
    m_session.Memo2().append(QStringLiteral("--> HidCtlOpenFailed: ") + path + QStringLiteral(": ") + reason);
    m_openFailures.append({device, path, reason});
}

void THidDataModule1::HidCtlDeviceData(HidBackendDevice *device, quint8 reportId, const QByteArray &data) {
    // The strings are checked, not whether the device is the attached one.
    if (!HasOrvex2Strings(device->manufacturer(), device->product()))
        return;
    // The buffer holds 64 bytes; a longer report is cut there.
    const int size = std::min(int(data.size()), int(m_receiveBuffer.size()));
    QString dump = QStringLiteral("R ") + HexBytes(&reportId, 1) + QLatin1Char(' ');
    for (int i = 0; i < size; ++i)
        m_receiveBuffer[size_t(i)] = quint8(data[i]);
    dump += HexBytes(m_receiveBuffer.data(), size);
    m_session.LogEvent(dump);
    // While connected, the sender of the report becomes the attached device.
    if (m_device.Connected)
        m_device.HidDevice = device;
    // The in-flight flag stays set; the reply intake clears it through requestAnswered.
    m_resendTimer.stop();
    // All 64 bytes are copied now, so a later report cannot change what the queued WM_HID_REPLY
    // carries.
    const QByteArray snapshot(reinterpret_cast<const char *>(m_receiveBuffer.data()),
                              int(m_receiveBuffer.size()));
    QMetaObject::invokeMethod(
        this, [this, snapshot] { emit WM_HID_REPLY(snapshot); }, Qt::QueuedConnection);
}

#include "DeviceConnection.h"

#include "HidDataModule.h"
#include "Registers.h"
#include "ReplyIntake.h"
#include "app/Session.h"

DeviceConnection::DeviceConnection(Session &session, THidDataModule1 &module, ReplyIntake &intake,
                                   QObject *parent)
    : QObject(parent), m_session(session), m_module(module), m_intake(intake) {
    m_session.queries().controllerAttached = [&module] { return module.Orvex2HidDevice().attached(); };
    connect(&module, &THidDataModule1::WM_HID_ATTACHED, this, &DeviceConnection::WmHidAttached);
    connect(&module, &THidDataModule1::attachedControllerUnplugged, this,
            &DeviceConnection::ControllerUnplugged);
    connect(&intake, &ReplyIntake::errorLimitReached, this, &DeviceConnection::ErrorLimitReached);
    connect(&module, &THidDataModule1::controllerOpenFailed, this, &DeviceConnection::ControllerOpenFailed);
    connect(&intake, &ReplyIntake::operationFailed, this, &DeviceConnection::EndOperation);
}

QString CannotOpenControllerText(const QString &path, const QString &reason) {
    return QStringLiteral("Прибор найден (%1), но открыть его не удалось: %2.\n"
                          "Чтобы дать программе доступ к прибору, установите правило udev, выполнив в "
                          "каталоге исходных текстов программы:\n"
                          "sudo scripts/install-udev-rule\n"
                          "Затем отключите прибор и подключите снова.")
        .arg(path, reason);
}

void DeviceConnection::WmHidAttached() {
    m_unopenedText.clear();
    // A box still open (the message of an interrupted operation) is answered first: the data it
    // speaks of stay in view until then.
    if (m_session.prompter().boxOpen()) {
        if (!m_attachDeferred)
            m_session.prompter().whenNoBoxOpen(this, [this] {
                m_attachDeferred = false;
                WmHidAttached();
            });
        m_attachDeferred = true;
        return;
    }
    const PrgState state = m_session.prgState();
    if (state != PSNotConnected && state != PSOpenFile)
        return;
    if (state == PSOpenFile && m_module.Orvex2HidDevice().Connected &&
        !m_session.prompter().confirm(
            QStringLiteral("Было подключено устройство, выполнить соединение (текущие данные "
                           "программы будут очищены)?")))
        return;
    SetConnection();
}

void DeviceConnection::SetConnection() {
    const PrgState state = m_session.prgState();
    if (state != PSNotConnected && state != PSOpenFile) {
        m_session.prompter().show(QStringLiteral("Подключение к прибору по USB уже установлено!"),
                                  Prompter::Icon::Warning);
        return;
    }
    TOrvex2HidDevice &dev = m_module.Orvex2HidDevice();
    if (!dev.attached())
        return;
    // The readout starts from empty panels; records that exist only there are not dropped unasked.
    // Refused, the controller stays attached and "Подключить" connects it later.
    if (!m_session.MayClearDataPanels())
        return;
    m_session.setStatusText(0, QStringLiteral("Подключен"));
    dev.UsbVendorId = dev.HidDevice->vendorId();
    dev.UsbProductId = dev.HidDevice->productId();
    dev.UsbVersion = dev.HidDevice->releaseNumber();
    dev.UsbVendorName = dev.HidDevice->manufacturer();
    dev.UsbProductName = dev.HidDevice->product();
    dev.UsbSerialNumber = dev.HidDevice->serialNumber();
    m_session.ResetDataPanels();
    m_session.LogEvent(QStringLiteral("SetConnection: читаем конфигурацию устройства"));
    m_session.Memo2().append(QStringLiteral("RunCommand(DEVICE_TYPE_REG)"));
    if (m_module.RunCommand(CMD_READ, DEVICE_TYPE_REG, 0, m_commandData, NoRecordNumber)) {
        m_session.SetPrgState(PSInit);
        return;
    }
    m_session.setStatusText(0, QStringLiteral("Ошибка при чтении типа устройства."));
    m_session.Memo2().append(QStringLiteral("Ошибка при чтении типа устройства."));
    m_session.prompter().show(QStringLiteral("Ошибка при чтении типа устройства!"), Prompter::Icon::None);
}

void DeviceConnection::ActionConnectExecute() {
    if (m_module.Orvex2HidDevice().attached()) {
        SetConnection();
        return;
    }
    m_connectRequested = true;
    m_module.Enumerate();
    m_connectRequested = false;
}

// Told in the status bar and the log at every search; in a message box when it is news, or when
// the operator asked to connect. The box is posted, like WM_HID_ATTACHED, so that the start-up
// search shows it over the main window once the event loop runs.
void DeviceConnection::ControllerOpenFailed(const QString &path, const QString &reason, bool again) {
    m_unopenedText = CannotOpenControllerText(path, reason);
    m_session.setStatusText(0, QStringLiteral("Нет доступа к прибору"));
    const QString line = QString(m_unopenedText).replace(u'\n', u' ');
    m_session.LogEvent(line);
    m_session.Memo2().append(line);
    if (again && !m_connectRequested)
        return;
    QMetaObject::invokeMethod(
        this, [this, text = m_unopenedText] { m_session.prompter().showError(text); }, Qt::QueuedConnection);
}

void DeviceConnection::ActionDisconnectExecute() {
    if (m_session.prgState() == PSNotConnected)
        return;
    if (m_module.Orvex2HidDevice().Connected)
        m_module.ReleaseController();
    m_session.SetPrgState(PSNotConnected);
    m_session.setStatusText(0, QStringLiteral("Отключен"));
}

void DeviceConnection::ControllerUnplugged() {
    const PrgState state = m_session.prgState();
    m_module.ReleaseController();
    m_intake.resetCounters();
    m_session.setStatusText(0, QStringLiteral("Отключен"));
    if (state == PSOpenFile) {
        // The file's data stay in front; only "Подключить" comes back.
        m_session.SetPrgState(PSOpenFile);
        return;
    }
    const bool interrupted = state != PSNotConnected && state != PSConnected;
    if (interrupted)
        emit operationAborted(state); // the operation keeps what it has received
    m_session.SetPrgState(PSNotConnected);
    if (interrupted)
        reportInterruption(QStringLiteral("Прибор отключен, выполнение команды прервано."));
}

void DeviceConnection::ErrorLimitReached(quint8 code) {
    EndOperation(QStringLiteral("Прибор вернул код ошибки %1, выполнение команды прервано.").arg(code));
}

// The controller stays attached. An interrupted readout leaves the program where "Подключить"
// reads the controller again; any other operation returns to the idle state.
bool DeviceConnection::endRunningOperation() {
    const PrgState state = m_session.prgState();
    if (state == PSNotConnected || state == PSConnected || state == PSOpenFile)
        return false;
    m_intake.operationEnded();
    emit operationAborted(state);
    m_session.SetPrgState(state == PSInit ? PSNotConnected : PSConnected);
    return true;
}

void DeviceConnection::EndOperation(const QString &text) {
    if (endRunningOperation())
        reportInterruption(text);
}

void DeviceConnection::CancelOperation() {
    if (!endRunningOperation())
        return;
    const QString text = QStringLiteral("Выполнение команды прервано оператором");
    m_session.LogEvent(text);
    m_session.Memo2().append(text);
    m_session.setStatusText(1, text);
}

void DeviceConnection::reportInterruption(const QString &text) {
    m_session.LogEvent(text);
    m_session.Memo2().append(text);
    m_session.prompter().showError(text);
}

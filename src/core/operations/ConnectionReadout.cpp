/*
 * Runs the identity readout as a chain of read requests. Each PSInit reply is decoded by register
 * into the device object and the identity panel, then the next register is asked for, from the
 * type through the clock to the record count. RecordCountStep handles the record-count reply, ends
 * in PSConnected and signals the state that came before. If a request cannot be sent, the chain
 * stops in PSNotConnected.
 */
#include "ConnectionReadout.h"

#include "IdentityPanel.h"
#include "app/Session.h"
#include "device/DeviceReply.h"
#include "device/Registers.h"
#include "device/ReplyIntake.h"
#include "util/DateTimeText.h"

ConnectionReadout::ConnectionReadout(Session &session, THidDataModule1 &module, ReplyIntake &intake,
                                     IdentityPanel &panel, QObject *parent)
    : QObject(parent), m_session(session), m_module(module), m_panel(panel) {
    // Record-count replies have a handler of their own, so the same step also serves the count
    // read after a measurement or an erase.
    intake.setStateHandler(PSInit, [this](const DeviceReply &r) { HandleReply(r); });
    intake.setRecordCountHandler([this](const DeviceReply &r) { RecordCountStep(r); });
    // A reset of the data panels also blanks the identity panel.
    connect(&session, &Session::dataPanelsReset, &panel, &IdentityPanel::reset);
}

void ConnectionReadout::HandleReply(const DeviceReply &reply) {
    TOrvex2HidDevice &dev = m_module.Orvex2HidDevice();
    using T = IdentityPanel::Texts;
    switch (reply.ReplyRegAddr) {
    case DEVICE_TYPE_REG:
        dev.DevType = quint16(reply.dataBe(0, 2));
        // The type is stored whatever it is, but the panel only names the expected type.
        if (dev.DevType == Orvex2DeviceType)
            m_panel.set(&T::LabelDevType, IdentityPanel::DeviceTypeText(dev.DevType));
        sendNext(SERIAL_NUM_REG,
                 QStringLiteral("Ошибка при посылке команды чтения серийного номера устройства"));
        break;
    case SERIAL_NUM_REG:
        dev.DevSerialNum = quint16(reply.dataBe(0, 2));
        m_panel.set(&T::LabelDevSerialNum, IdentityPanel::SerialNumberText(dev.DevSerialNum));
        sendNext(DEVICE_MODE_REG,
                 QStringLiteral("Ошибка при посылке команды чтения текущего режима устройства"));
        break;
    case DEVICE_MODE_REG:
        // Only modes 2 and 3 are taken. Any other byte keeps the previous DevMode, and chain work
        // needs 3.
        if (reply.dataByte(0) == 2 || reply.dataByte(0) == 3)
            dev.DevMode = reply.dataByte(0);
        sendNext(HW_VERSION_REG,
                 QStringLiteral("Ошибка при посылке команды чтения аппаратной версии устройства"));
        break;
    case HW_VERSION_REG:
        dev.DevHwVersion = reply.dataByte(0);
        m_panel.set(&T::LabelDevHwVersion, IdentityPanel::HwVersionText(dev.DevHwVersion));
        sendNext(SW_VERSION_REG,
                 QStringLiteral("Ошибка при посылке команды чтения программной версии устройства"));
        break;
    case SW_VERSION_REG:
        dev.DevSwVersion = quint16(reply.dataBe(0, 2));
        m_panel.set(&T::LabelDevSwVersion, IdentityPanel::SwVersionText(dev.DevSwVersion));
        sendNext(DEVICE_TIME_DATE_REG,
                 QStringLiteral("Ошибка при посылке команды чтения времени и даты из устройства"));
        break;
    case DEVICE_TIME_DATE_REG:
        ClockCheck(reply);
        sendNext(REC_COUNT_REG,
                 QStringLiteral("Ошибка при посылке команды чтения количества записей в архиве устройства"));
        break;
    default:
        break; // REC_COUNT_REG is done by the record-count step; anything else is not ours
    }
}

// A request that cannot be sent ends the readout; the controller stays attached and
// "Подключить" starts the readout again.
void ConnectionReadout::sendNext(quint16 reg, const QString &failText) {
    // Once a request is sent, the next step waits for its reply.
    if (m_module.RunCommand(CMD_READ, reg, 0, m_commandData, NoRecordNumber))
        return;
    m_session.LogEvent(failText);
    m_session.Memo2().append(failText);
    // The readout ends here; the failure text is logged, added to the memo, put in status panel 1
    // and shown in an error box.
    m_session.SetPrgState(PSNotConnected);
    m_session.setStatusText(1, failText);
    m_session.prompter().showError(failText);
}

void ConnectionReadout::ClockCheck(const DeviceReply &reply) {
    // The clock comes as six bytes: day, month, year counted from 2000, hour, minute, second.
    const int day = reply.dataByte(0), month = reply.dataByte(1), year = reply.dataByte(2) + 2000;
    const int hour = reply.dataByte(3), minute = reply.dataByte(4), second = reply.dataByte(5);
    // Pads each field to two digits, so 7 becomes 07.
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // The text is built from the raw bytes, so an impossible date still shows as it was read.
    const QString text = two(day) + u'.' + two(month) + u'.' + QString::number(year) + u' ' + two(hour) +
                         u':' + two(minute) + u':' + two(second);
    m_panel.set(&IdentityPanel::Texts::LabelDevDateTime, QStringLiteral("Дата, время: ") + text);
    m_module.Orvex2HidDevice().DevDateTime = text;

    // A clock that does not even hold a valid date is as wrong as one that runs off. Both clocks
    // are compared as they read, with no time zone: a controller showing 02:30 on the night the
    // PC's clock skips that hour is not an invalid one.
    const QDateTime device = WallClock(QDate(year, month, day), QTime(hour, minute, second));
    // An invalid date, such as month 13, gives no difference; otherwise the difference is the
    // controller's time minus the computer's, in milliseconds.
    m_clockDifferenceMs =
        device.isValid() ? std::optional<qint64>(AsWallClock(m_now()).msecsTo(device)) : std::nullopt;
    // The label turns red when there is no difference or its size exceeds the tolerance: 31000 or
    // −31000 ms turns it red, while exactly 30000 does not.
    const bool off = !m_clockDifferenceMs || qAbs(*m_clockDifferenceMs) > ClockToleranceMs;
    if (off) {
        const QString warning = QStringLiteral("Время на устройстве не соответствует текущему времени!");
        m_session.LogEvent(warning);
        m_session.Memo2().append(warning);
    }
    m_panel.setDateTimeRed(off);
}

void ConnectionReadout::RecordCountStep(const DeviceReply &reply) {
    TOrvex2HidDevice &dev = m_module.Orvex2HidDevice();
    // The count is four bytes, and marking it known lets the download use it again.
    dev.DevMeasCount = reply.dataBe(0, 4);
    dev.DevMeasCountKnown = true;
    m_panel.set(&IdentityPanel::Texts::LabelDevMeasCount, IdentityPanel::MeasCountText(dev.DevMeasCount));
    // The state is read before the change so listeners can tell a connection from a finished
    // measurement or erase.
    const PrgState previous = m_session.prgState();
    m_session.SetPrgState(PSConnected);
    emit recordCountRead(previous);
}

#include "ControllerCommands.h"

#include "ChainPolling.h"
#include "DeviceLink.h"
#include "OperationProgress.h"
#include "app/Session.h"
#include "device/Registers.h"

ControllerCommands::ControllerCommands(Session &session, DeviceLink &link, OperationProgress &progress,
                                       QObject *parent)
    : QObject(parent), m_session(session), m_link(link), m_progress(progress) {
    m_timer.setInterval(m_tickMs);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ControllerCommands::TimerLongCmdDelayTimer);
    ReplyIntake &intake = link.intake();
    intake.setStateHandler(PSSetTime, [this](const DeviceReply &r) { HandleSetTimeReply(r); });
    intake.setStateHandler(PSStartMeasure, [this](const DeviceReply &r) { HandleStartMeasureReply(r); });
    intake.setStateHandler(PSClearMem, [this](const DeviceReply &r) { HandleClearMemReply(r); });
    connect(&link.readout(), &ConnectionReadout::recordCountRead, this, &ControllerCommands::recordCountRead);
    connect(&session, &Session::prgStateChanged, this, &ControllerCommands::ended);
}

TOrvex2HidDevice &ControllerCommands::device() {
    return m_link.module().Orvex2HidDevice();
}

void ControllerCommands::setWaits(int tickMs, int measurementMs, int eraseMs) {
    m_tickMs = tickMs;
    m_measurementMs = measurementMs;
    m_eraseMs = eraseMs;
    m_timer.setInterval(tickMs);
}

std::array<quint8, 6> ControllerCommands::ClockBytes(const QDateTime &time) {
    const QDate d = time.date();
    const QTime t = time.time();
    return {quint8(d.year() - 2000), quint8(d.month()),  quint8(d.day()),
            quint8(t.hour()),        quint8(t.minute()), quint8(t.second())};
}

void ControllerCommands::reportSendFailure(const char *reg, const QString &text) {
    m_session.LogEvent(text);
    m_session.Memo2().append(QStringLiteral("RunCommand(%1) - ").arg(QLatin1StringView(reg)) + text);
    m_session.prompter().showError(text);
}

void ControllerCommands::ActionPcTimeSyncExecute() {
    if (!m_session.DeviceCommandGuard())
        return;
    CommandData data{};
    const std::array<quint8, 6> clock = ClockBytes(m_now());
    std::copy(clock.begin(), clock.end(), data.begin());
    if (m_link.module().RunCommand(CMD_WRITE, DEVICE_TIME_DATE_REG, 0, data, NoRecordNumber))
        m_session.SetPrgState(PSSetTime);
    else
        reportSendFailure("DEVICE_TIME_DATE_REG",
                          QStringLiteral("Ошибка при посылке команды записи даты и времени в ОРВЕКС2"));
}

// The write's acknowledgement asks for the clock back; the read-back shows it and ends the command.
void ControllerCommands::HandleSetTimeReply(const DeviceReply &reply) {
    if (reply.ReplyRegAddr != DEVICE_TIME_DATE_REG)
        return;
    THidDataModule1 &module = m_link.module();
    if (module.LastCommand().command == CMD_WRITE) {
        if (module.RunCommand(CMD_READ, DEVICE_TIME_DATE_REG, 0, CommandData{}, NoRecordNumber))
            return;
        // The clock is set; only its read-back failed. Nothing is in flight: back to idle.
        const QString text = QStringLiteral("Ошибка при посылке команды чтения времени и даты из устройства");
        m_session.LogEvent(text);
        m_session.Memo2().append(text);
        m_session.SetPrgState(PSConnected);
        m_session.setStatusText(1, text);
        return;
    }
    m_link.readout().ClockCheck(reply);
    m_session.SetPrgState(PSConnected);
}

void ControllerCommands::ActionStartMeasExecute() {
    if (!m_session.DeviceCommandGuard())
        return;
    if (m_link.module().Orvex2HidDevice().DevMode != ChainMode) {
        m_session.prompter().showError(RadioLoggerModeText);
        return;
    }
    if (m_link.module().RunCommand(CMD_WRITE, START_MEAS, 0, CommandData{}, NoRecordNumber))
        m_session.SetPrgState(PSStartMeasure);
    else
        reportSendFailure("START_MEAS",
                          QStringLiteral("Ошибка при посылке команды опроса термокосы и сохранения "
                                         "значений в архив (внутреннюю память) ОРВЕКС2"));
}

void ControllerCommands::HandleStartMeasureReply(const DeviceReply &reply) {
    if (reply.ReplyRegAddr == START_MEAS)
        startWait(m_measurementMs, QStringLiteral("Выполнение замера..."));
}

void ControllerCommands::ActionClearDeviceDataExecute() {
    if (!m_session.DeviceCommandGuard())
        return;
    QString question =
        QStringLiteral("Вы действительно хотите удалить все сохранённые данные из памяти прибора?");
    if (const QString file = m_downloadFile(); !file.isEmpty())
        question += QStringLiteral("\r\nДанные, принятые при этом подключении, сохранены в файле ") + file;
    if (!m_session.prompter().confirm(question))
        return;
    if (m_link.module().RunCommand(CMD_WRITE, ERASE_M95, 0, CommandData{}, NoRecordNumber))
        m_session.SetPrgState(PSClearMem);
    else
        reportSendFailure("ERASE_M95", QStringLiteral("Ошибка при посылке команды удалния всех сохранённых "
                                                      "данных из памяти прибора"));
}

void ControllerCommands::HandleClearMemReply(const DeviceReply &reply) {
    if (reply.ReplyRegAddr == ERASE_M95)
        startWait(m_eraseMs, QStringLiteral("Стирание памяти..."));
}

void ControllerCommands::startWait(int waitMs, const QString &status) {
    m_waiting = true;
    m_waitMs = waitMs;
    m_countdown = waitMs;
    m_waitClock.start();
    m_timer.start(std::min(m_tickMs, waitMs));
    m_progress.showBar(waitMs, waitMs / std::max(1, waitMs / m_tickMs));
    m_progress.setExecution(QString());
    m_progress.setStatus(status);
}

void ControllerCommands::stopWait() {
    m_waiting = false;
    m_timer.stop();
    m_progress.hideBar();
    m_progress.setExecution(QString());
}

// The bar moves one step per tick; the record count is asked for only when the whole wait has
// passed, however early a tick came.
void ControllerCommands::TimerLongCmdDelayTimer() {
    m_countdown = std::max<qint64>(0, m_waitMs - m_waitClock.elapsed());
    if (m_countdown > 0) {
        const int step = m_progress.bar().step;
        const qint64 passed = m_waitMs - m_countdown;
        m_progress.setPosition(int(passed - passed % std::max(1, step)));
        m_progress.repaintNow();
        m_timer.start(int(std::min<qint64>(m_tickMs, m_countdown)));
        return;
    }
    readRecordCount();
}

void ControllerCommands::readRecordCount() {
    if (m_link.module().RunCommand(CMD_READ, REC_COUNT_REG, 0, CommandData{}, NoRecordNumber))
        return;
    const QString text =
        QStringLiteral("Ошибка при посылке команды чтения количества записей в архиве устройства");
    m_session.LogEvent(text);
    m_session.SetPrgState(PSConnected); // ended() clears the display
    m_session.setStatusText(1, text);   // after the state change, which empties status panel 1
}

// A measurement or an erase that ends without its record count (the request cannot be sent, no
// answer, a refused command, the operator's cancel, an unplugged controller): the progress display
// goes away, and the count shown is marked unknown, since the controller may have changed its
// memory. The download refuses until the count is read again at the next connection.
void ControllerCommands::ended(PrgState state) {
    if (!m_waiting || state == PSStartMeasure || state == PSClearMem)
        return;
    stopWait();
    m_progress.setStatus(QString());
    device().DevMeasCountKnown = false;
    m_link.identity().set(&IdentityPanel::Texts::LabelDevMeasCount, IdentityPanel::MeasCountUnknownText());
}

// The record count has been read, at connection or after a wait: the progress display is
// cleared, and a measurement or an erase says it is done.
void ControllerCommands::recordCountRead(PrgState previous) {
    if (!device().DevMeasCountKnown) {
        // The state change just before this signal took the count for lost; it has come.
        device().DevMeasCountKnown = true;
        m_link.identity().set(&IdentityPanel::Texts::LabelDevMeasCount,
                              IdentityPanel::MeasCountText(device().DevMeasCount));
    }
    m_progress.hideBar();
    m_progress.setExecution(QString());
    if (previous == PSStartMeasure) {
        m_session.setActionEnabled(ActionId::ActionStartMeas, true);
        m_progress.setStatus(QStringLiteral("Замер выполнен"));
    } else if (previous == PSClearMem) {
        m_session.setActionEnabled(ActionId::ActionClearDeviceData, true);
        m_progress.setStatus(QStringLiteral("Данные удалены"));
    }
}

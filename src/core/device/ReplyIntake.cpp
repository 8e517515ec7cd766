/*
 * Receives raw reports from the data module and sorts each one into one of four kinds: an error
 * reply, a not-ready error turned into a not-ready reply, a reply that fits the protocol, or a
 * reply to pass over. Only a fitting reply that answers the request in flight reaches the handler
 * registered for the current program state. Three counters are kept. Any report that is not an
 * error reply clears the count of consecutive errors. A matching reply, an error reply or a
 * not-ready error clears the count of unanswered resends. A successful resend clears the count of
 * failed resends. m_reply holds the last dispatched reply, and the accessors report its values.
 */
#include "ReplyIntake.h"

#include "Registers.h"
#include "app/Session.h"
#include "util/DateTimeText.h"

ReplyIntake::ReplyIntake(Session &session, THidDataModule1 &module, QObject *parent)
    : QObject(parent), m_session(session), m_module(module) {
    // Both connections must exist before any command is sent; otherwise replies and resend ticks
    // would go unhandled.
    connect(&module, &THidDataModule1::WM_HID_REPLY, this, &ReplyIntake::HandleReply);
    connect(&module.TimerResendIfNoAnswer(), &QTimer::timeout, this,
            &ReplyIntake::TimerResendIfNoAnswerTimer);
}

void ReplyIntake::setStateHandler(PrgState state, Handler handler) {
    // The state's numeric value indexes an 11-slot array, so it must be below 11.
    m_stateHandlers[size_t(state)] = std::move(handler);
}

void ReplyIntake::setSilentCancelHandler(PrgState state, std::function<void()> handler) {
    m_silentCancelHandlers[size_t(state)] = std::move(handler);
}

void ReplyIntake::resetCounters() {
    m_errorCount = 0;
    m_resendFailCount = 0;
    m_unansweredResends = 0;
}

// The error count is kept here; only resetCounters and a non-error report clear it.
void ReplyIntake::operationEnded() {
    m_module.TimerResendIfNoAnswer().stop();
    m_module.requestAnswered();
    m_resendFailCount = 0;
    m_unansweredResends = 0;
}

QString ReplyIntake::DeviceErrorText(quint8 code) {
    // Codes 6 and 7 share a text. Any other code gives an empty string, and ShowDeviceError then
    // logs and shows an empty line.
    switch (code) {
    case 1:
        return QStringLiteral(": Принятая функция не поддерживается");
    case 2:
        return QStringLiteral(": Недопустимый адрес регистра");
    case 3:
        return QStringLiteral(": Некорректное значение данных");
    case 4:
        return QStringLiteral(": Невозможно выполнить команду");
    case 5:
        return QStringLiteral(": Недопустимый адрес EEPROM");
    case 6:
    case 7:
        return QStringLiteral(": Недопустимый формат команды");
    case 8:
        return QStringLiteral(": Опрос термокосы еще не завершен");
    default:
        return QString();
    }
}

void ReplyIntake::ShowDeviceError(quint8 code) {
    const QString codeText = DeviceErrorText(code);
    const QString text = codeText.isEmpty()
                             ? QString()
                             : FormatDateTimePattern(QStringLiteral("hh:nn:ss"), QDateTime::currentDateTime(),
                                                     m_session.formatSettings()) +
                                   codeText;
    m_session.LogEvent(text);
    m_session.Memo2().append(text);
    m_session.setStatusText(1, text);
}

void ReplyIntake::logAndNote(const QString &text) {
    m_session.LogEvent(text);
    m_session.Memo2().append(text);
}

void ReplyIntake::HandleReply(const QByteArray &receiveBuffer) {
    // Nothing is done while no controller is attached, and none of the counters change.
    if (!m_module.Orvex2HidDevice().attached())
        return;
    ReceiveBufferBytes b{};
    // The report is cut or zero-padded to the buffer size. An empty report therefore reads as
    // length 0 and fits no acceptance rule.
    std::copy_n(receiveBuffer.constBegin(), std::min(qsizetype(b.size()), receiveBuffer.size()), b.begin());

    const quint8 length = b[0];
    // An error reply from the virtual controller is 3 bytes plus 0, 1 or 2 extra bytes plus the
    // report ID, which gives a length of 4 to 6.
    if (length >= 4 && length <= 6 && b[1] == REPLY_ERROR) {
        if (!m_module.RequestInFlight()) {
            // Nothing was asked: resending the last command would carry out a write once more.
            logAndNote(QStringLiteral("Ответ с кодом ошибки %1 без отправленной команды пропущен").arg(b[2]));
            return;
        }
        if (isNotReadyError(b))
            takeNotReadyError();
        else
            handleErrorReply(b);
        return;
    }
    // The reset happens before acceptance, so even a report rejected below clears the run of
    // errors.
    m_session.LogEvent(
        QStringLiteral("SequentialOrvex2ErrorCount сброшен (значение было %1)").arg(m_errorCount));
    m_errorCount = 0;
    const std::optional<DeviceReply> reply = accept(b);
    if (!reply) {
        // A reply that fits no rule counts as no reply: the last command goes out again when the
        // resend interval has passed.
        restartResendTimerIfWaiting();
        return;
    }
    if (!m_module.RequestInFlight() || !AnswersRequest(*reply, m_module.LastCommand())) {
        passOver(*reply);
        return;
    }
    m_module.requestAnswered();
    m_unansweredResends = 0;
    if (reply->writeNotDone) {
        const QString text =
            QStringLiteral("Команда записи в прибор по адресу ") +
            QStringLiteral("%1").arg(reply->ReplyRegAddr, 2, 16, QLatin1Char('0')).toUpper() +
            QStringLiteral(" не выполнена!");
        // The controller has refused the write: the operation cannot be reported as done. Its end
        // logs the text and notes it in the diagnostic list.
        fail(text);
        return;
    }
    // In a second-rule write acknowledgement, length is 8 and the count is 0, so 0 + 6 + 1 = 7
    // differs from 8. The previous offset and not-ready flag are then kept. A first-rule reply has
    // length n + 7, which equals n + 6 + 1, so it takes the new values.
    const quint8 keptOffset = m_reply.ReplyOffset;
    const bool keptNotReady = m_reply.ReplyNotReady;
    m_reply = *reply;
    if (reply->function == CMD_WRITE && reply->bytes[0] != reply->dataCount + reply->dataOffset + 1) {
        // The second acceptance rule leaves these two as the last reply of the first rule set them.
        m_reply.ReplyOffset = keptOffset;
        m_reply.ReplyNotReady = keptNotReady;
    }
    dispatch();
}

void ReplyIntake::dispatch() {
    // The record-count handler runs first. The state is read again afterwards, so if that handler
    // changes the state, the branch of the new state receives the same reply.
    const PrgState state = m_session.prgState();
    if (m_reply.ReplyRegAddr == REC_COUNT_REG &&
        (state == PSInit || state == PSClearMem || state == PSStartMeasure) &&
        m_module.Orvex2HidDevice().attached() && m_recordCountHandler)
        m_recordCountHandler(m_reply);

    const size_t branch = size_t(m_session.prgState());
    // A state with no registered branch drops the reply silently.
    if (branch < m_stateHandlers.size() && m_stateHandlers[branch])
        m_stateHandlers[branch](m_reply);
}

// A report that does not answer the request in flight: an answer to an earlier request that
// came after its resend, or one when nothing was asked. The request in flight keeps waiting and
// is sent again if its own reply does not come.
void ReplyIntake::passOver(const DeviceReply &reply) {
    logAndNote(QStringLiteral("Ответ не на отправленную команду пропущен: ") + DescribeReply(reply));
    restartResendTimerIfWaiting();
}

void ReplyIntake::restartResendTimerIfWaiting() {
    // The timer is restarted only while a request still waits; after operationEnded nothing
    // resends.
    if (m_module.RequestInFlight())
        m_module.TimerResendIfNoAnswer().start();
}

// While chain polling waits for a reading, the controller may answer its metadata request with
// error 8 instead of the not-ready code; both mean the same and neither counts as an error.
bool ReplyIntake::isNotReadyError(const ReceiveBufferBytes &b) const {
    const LastCommandInfo &request = m_module.LastCommand();
    // Only error code 8, during PSPollChain, and answering a read of CURRDATA_SYS_REG_ADR
    // qualifies.
    return b[2] == 8 && m_session.prgState() == PSPollChain && request.command == CMD_READ &&
           request.reg == CURRDATA_SYS_REG_ADR;
}

void ReplyIntake::takeNotReadyError() {
    m_session.LogEvent(QStringLiteral("Прибор вернул код ошибки 8") + DeviceErrorText(8));
    m_session.LogEvent(
        QStringLiteral("SequentialOrvex2ErrorCount сброшен (значение было %1)").arg(m_errorCount));
    m_errorCount = 0;
    m_module.requestAnswered();
    m_unansweredResends = 0;
    const LastCommandInfo &request = m_module.LastCommand();
    // The synthesized reply copies the register and offset of the last command, so the branch
    // handles it like a real REPLY_NOT_READY. Its dataOffset is 10 because the register holds
    // records.
    DeviceReply reply;
    reply.function = REPLY_NOT_READY;
    reply.ReplyRegAddr = request.reg;
    reply.ReplyOffset = request.offset;
    reply.ReplyNotReady = true;
    reply.dataOffset = 10;
    m_reply = reply;
    dispatch();
}

void ReplyIntake::fail(const QString &text) {
    // The operation ends before the signal is sent, so the signal's handlers already see no
    // request waiting.
    operationEnded();
    emit operationFailed(text);
}

void ReplyIntake::handleErrorReply(const ReceiveBufferBytes &b) {
    const quint8 code = b[2];
    ShowDeviceError(code);
    // For code 1, byte 3 holds the refused function. For code 2, bytes 3 and 4 hold the register.
    if (code == 1)
        logAndNote(QStringLiteral("_код функции: %1").arg(b[3]));
    else if (code == 2)
        logAndNote(QStringLiteral("_адрес регистра: ") + HexBytes(&b[3], 2).trimmed());

    ++m_errorCount;
    const QString codeText = QStringLiteral("Прибор вернул код ошибки %1").arg(code);
    // With a limit of 10, the tenth consecutive error ends the operation, so at most nine resends
    // happen in a row.
    if (m_errorCount >= ErrorLimit) {
        m_session.LogEvent(QStringLiteral("Лимит ответов о повторяющейся ошибке от прибора превышен. "
                                          "SequentialOrvex2ErrorCount = %1; ")
                               .arg(m_errorCount) +
                           codeText);
        operationEnded();
        emit errorLimitReached(code);
        return;
    }
    // The resend timer is stopped so that no resend tick also fires for the command the controller
    // just refused.
    m_module.TimerResendIfNoAnswer().stop();
    m_session.LogEvent(QStringLiteral("SequentialOrvex2ErrorCount = %1; ").arg(m_errorCount) + codeText +
                       QStringLiteral(". Повторная посылка последней команды..."));
    m_session.Memo2().append(codeText + QStringLiteral(". Повторная посылка последней команды..."));
    m_unansweredResends = 0; // the controller answers, if with an error
    if (!m_module.ResendLastCommand()) {
        const QString failed = codeText + QStringLiteral(". Ошибка при повторной посылке команды!");
        logAndNote(failed);
        fail(failed);
    }
}

// The two acceptance rules. Answers nothing for a reply neither fits.
std::optional<DeviceReply> ReplyIntake::accept(const ReceiveBufferBytes &b) const {
    // The register is big-endian at bytes 3 and 4, and byte 2 counts the data bytes. A time read
    // carries 6 header bytes plus 6 data bytes plus the report ID, which is 13, equal to 6 + 7. A
    // metadata read is 6 + 4 + 30 + 1 = 41, equal to 30 + 11.
    const quint16 reg = quint16(b[3] << 8 | b[4]);
    const int n = b[2];
    const bool recordReg = IsRecordRegister(reg);
    const int expected = n + (recordReg ? 11 : 7);
    const quint8 function = b[1];
    const quint8 length = b[0];

    DeviceReply reply;
    if ((function == CMD_READ || function == CMD_WRITE || function == REPLY_NOT_READY) &&
        length == expected) {
        reply.ReplyNotReady = function == REPLY_NOT_READY;
    } else if (length == 8 && function == CMD_WRITE) {
        reply.writeNotDone = b[6] != 1;
    } else {
        return std::nullopt;
    }
    reply.ReplyRegAddr = reg;
    reply.ReplyOffset = b[5];
    reply.bytes = b;
    reply.function = function;
    reply.dataCount = n;
    reply.dataOffset = recordReg ? 10 : 6;
    // The record number is big-endian at bytes 6 to 9. It is 0 for registers that do not hold
    // records.
    reply.recordNumber =
        recordReg ? quint32(b[6]) << 24 | quint32(b[7]) << 16 | quint32(b[8]) << 8 | b[9] : 0;
    return reply;
}

void ReplyIntake::TimerResendIfNoAnswerTimer() {
    QTimer &timer = m_module.TimerResendIfNoAnswer();
    timer.stop();
    const PrgState state = m_session.prgState();
    // A silent-cancel handler runs only for states up to PSOpenFile that have one, and it runs
    // even when no request waits.
    if (m_session.CancelRequested && state <= PSOpenFile && m_silentCancelHandlers[size_t(state)]) {
        m_silentCancelHandlers[size_t(state)]();
        return;
    }
    if (!m_module.RequestInFlight())
        return;
    // The counter rises before each resend. With a limit of 20, the 21st tick without an answer
    // ends the operation.
    if (m_unansweredResends >= SilenceLimitResends) {
        logAndNote(QStringLiteral("Ответ не был получен после %1 повторных посылок команды")
                       .arg(m_unansweredResends));
        fail(QStringLiteral("Ответ не получен."));
        return;
    }
    ++m_unansweredResends;
    logAndNote(QStringLiteral("Ответ не был получен. Повторная посылка последней команды..."));
    if (m_module.ResendLastCommand()) {
        m_resendFailCount = 0;
        return;
    }
    logAndNote(QStringLiteral("Ответ не был получен. Ошибка при повторной посылке команды!"));
    ++m_resendFailCount;
    // With a limit of 5, the fifth resend failure in a row ends the operation. Until then, each
    // failure restarts the timer to try again.
    if (m_resendFailCount < ResendFailLimit)
        timer.start();
    else
        fail(QStringLiteral("Ответ не получен. Ошибка при повторной посылке команды!"));
}

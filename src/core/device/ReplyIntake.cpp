#include "ReplyIntake.h"

#include "Registers.h"
#include "app/Session.h"
#include "util/DateTimeText.h"

ReplyIntake::ReplyIntake(Session &session, THidDataModule1 &module, QObject *parent)
    : QObject(parent), m_session(session), m_module(module) {
    connect(&module, &THidDataModule1::WM_HID_REPLY, this, &ReplyIntake::HandleReply);
    connect(&module.TimerResendIfNoAnswer(), &QTimer::timeout, this,
            &ReplyIntake::TimerResendIfNoAnswerTimer);
}

void ReplyIntake::setStateHandler(PrgState state, Handler handler) {
    m_stateHandlers[size_t(state)] = std::move(handler);
}

void ReplyIntake::setSilentCancelHandler(PrgState state, std::function<void()> handler) {
    m_silentCancelHandlers[size_t(state)] = std::move(handler);
}

void ReplyIntake::resetCounters() {
    m_errorCount = 0;
    m_resendFailCount = 0;
}

QString ReplyIntake::DeviceErrorText(quint8 code) {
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
    if (!m_module.Orvex2HidDevice().attached())
        return;
    ReceiveBufferBytes b{};
    std::copy_n(receiveBuffer.constBegin(), std::min(qsizetype(b.size()), receiveBuffer.size()), b.begin());

    const quint8 length = b[0];
    if (length >= 4 && length <= 6 && b[1] == REPLY_ERROR) {
        handleErrorReply(b);
        return;
    }
    m_session.LogEvent(
        QStringLiteral("SequentialOrvex2ErrorCount сброшен (значение было %1)").arg(m_errorCount));
    m_errorCount = 0;
    if (!accept(b)) {
        // A reply that fits no rule counts as no reply: while an operation waits for one, the
        // last command goes out again when the resend interval has passed.
        const PrgState state = m_session.prgState();
        if (state != PSNotConnected && state != PSConnected && state != PSOpenFile)
            m_module.TimerResendIfNoAnswer().start();
        return;
    }

    const PrgState state = m_session.prgState();
    if (m_reply.ReplyRegAddr == REC_COUNT_REG &&
        (state == PSInit || state == PSClearMem || state == PSStartMeasure) &&
        m_module.Orvex2HidDevice().attached() && m_recordCountHandler)
        m_recordCountHandler(m_reply);

    const size_t branch = size_t(m_session.prgState());
    if (branch < m_stateHandlers.size() && m_stateHandlers[branch])
        m_stateHandlers[branch](m_reply);
}

void ReplyIntake::handleErrorReply(const ReceiveBufferBytes &b) {
    const quint8 code = b[2];
    ShowDeviceError(code);
    if (code == 1)
        logAndNote(QStringLiteral("_код функции: %1").arg(b[3]));
    else if (code == 2)
        logAndNote(QStringLiteral("_адрес регистра: ") + HexBytes(&b[3], 2).trimmed());

    ++m_errorCount;
    const QString codeText = QStringLiteral("Прибор вернул код ошибки %1").arg(code);
    if (m_errorCount >= ErrorLimit) {
        m_session.LogEvent(QStringLiteral("Лимит ответов о повторяющейся ошибке от прибора превышен. "
                                          "SequentialOrvex2ErrorCount = %1; ")
                               .arg(m_errorCount) +
                           codeText);
        emit errorLimitReached(code);
        return;
    }
    m_module.TimerResendIfNoAnswer().stop();
    m_session.LogEvent(QStringLiteral("SequentialOrvex2ErrorCount = %1; ").arg(m_errorCount) + codeText +
                       QStringLiteral(". Повторная посылка последней команды..."));
    m_session.Memo2().append(codeText + QStringLiteral(". Повторная посылка последней команды..."));
    if (!m_module.ResendLastCommand()) {
        const QString failed = codeText + QStringLiteral(". Ошибка при повторной посылке команды!");
        logAndNote(failed);
        m_session.prompter().showError(failed);
        m_module.TimerResendIfNoAnswer().stop();
    }
}

// The two acceptance rules. Answers false for a reply neither fits.
bool ReplyIntake::accept(const ReceiveBufferBytes &b) {
    const quint16 reg = quint16(b[3] << 8 | b[4]);
    const int n = b[2];
    const bool recordReg = IsRecordRegister(reg);
    const int expected = n + (recordReg ? 11 : 7);
    const quint8 function = b[1];
    const quint8 length = b[0];

    if ((function == CMD_READ || function == CMD_WRITE || function == REPLY_NOT_READY) &&
        length == expected) {
        m_reply.ReplyRegAddr = reg;
        m_reply.ReplyOffset = b[5];
        m_reply.ReplyNotReady = function == REPLY_NOT_READY;
    } else if (length == 8 && function == CMD_WRITE) {
        m_reply.ReplyRegAddr = reg;
        if (b[6] != 1)
            logAndNote(QStringLiteral("Команда записи в прибор по адресу ") +
                       QStringLiteral("%1").arg(reg, 2, 16, QLatin1Char('0')).toUpper() +
                       QStringLiteral(" не выполнена!"));
    } else {
        return false;
    }
    m_reply.bytes = b;
    m_reply.function = function;
    m_reply.dataCount = n;
    m_reply.dataOffset = recordReg ? 10 : 6;
    m_reply.recordNumber =
        recordReg ? quint32(b[6]) << 24 | quint32(b[7]) << 16 | quint32(b[8]) << 8 | b[9] : 0;
    return true;
}

void ReplyIntake::TimerResendIfNoAnswerTimer() {
    QTimer &timer = m_module.TimerResendIfNoAnswer();
    timer.stop();
    const PrgState state = m_session.prgState();
    if (m_session.CancelRequested && state <= PSOpenFile && m_silentCancelHandlers[size_t(state)]) {
        m_silentCancelHandlers[size_t(state)]();
        return;
    }
    logAndNote(QStringLiteral("Ответ не был получен. Повторная посылка последней команды..."));
    if (m_module.ResendLastCommand()) {
        m_resendFailCount = 0;
        return;
    }
    logAndNote(QStringLiteral("Ответ не был получен. Ошибка при повторной посылке команды!"));
    ++m_resendFailCount;
    if (m_resendFailCount < ResendFailLimit)
        timer.start();
    else
        m_session.prompter().showError(
            QStringLiteral("Ответ не получен. Ошибка при повторной посылке команды!"));
}

#pragma once

#include "DeviceReply.h"
#include "app/PrgState.h"

#include <QObject>
#include <array>
#include <functional>

class Session;

// The reply handler's first part: takes each report the data module posted, handles error
// replies (resending up to nine times in a row), accepts the replies that fit the protocol and
// hands them to the handler registered for the current program state. It also resends the last
// command when no report came in time.
class ReplyIntake : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const DeviceReply &)>;

    static constexpr int ErrorLimit = 10;
    static constexpr int ResendFailLimit = 5;

    ReplyIntake(Session &session, THidDataModule1 &module, QObject *parent = nullptr);

    // The branch that receives accepted replies while the program is in the state.
    void setStateHandler(PrgState state, Handler handler);
    // What ends the state's operation when the operator has asked it to stop (CancelRequested)
    // and the controller has not answered: the resend tick runs it instead of sending again. While
    // replies come, the operation stops at the next reply as usual.
    void setSilentCancelHandler(PrgState state, std::function<void()> handler);
    // The record-count step, run for a REC_COUNT_REG reply in PSInit, PSClearMem or PSStartMeasure
    // before the branch of the state.
    void setRecordCountHandler(Handler handler) { m_recordCountHandler = std::move(handler); }

    // Handler of WM_HID_REPLY.
    void HandleReply(const QByteArray &receiveBuffer);
    // Puts the error code's text into the log, the diagnostic list and status panel 1.
    void ShowDeviceError(quint8 code);
    // Tick of TimerResendIfNoAnswer.
    void TimerResendIfNoAnswerTimer();
    // Forget the error counts, for a new connection.
    void resetCounters();

    static QString DeviceErrorText(quint8 code);

    quint16 ReplyRegAddr() const { return m_reply.ReplyRegAddr; }
    quint8 ReplyOffset() const { return m_reply.ReplyOffset; }
    bool ReplyNotReady() const { return m_reply.ReplyNotReady; }
    int SequentialOrvex2ErrorCount() const { return m_errorCount; }
    int ResendFailCount() const { return m_resendFailCount; }

signals:
    // The controller has answered the same request with errors too often; nothing more is sent.
    void errorLimitReached(quint8 code);

private:
    void handleErrorReply(const ReceiveBufferBytes &b);
    bool accept(const ReceiveBufferBytes &b);
    void logAndNote(const QString &text);

    Session &m_session;
    THidDataModule1 &m_module;
    std::array<Handler, 11> m_stateHandlers;
    std::array<std::function<void()>, 11> m_silentCancelHandlers;
    Handler m_recordCountHandler;
    DeviceReply m_reply;
    int m_errorCount = 0;
    int m_resendFailCount = 0;
};

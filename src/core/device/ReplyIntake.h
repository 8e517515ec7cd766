#pragma once

#include "DeviceReply.h"
#include "app/PrgState.h"

#include <QObject>
#include <array>
#include <functional>
#include <optional>

class Session;

// The reply handler's first part: takes each report the data module posted, handles error
// replies (resending up to nine times in a row), accepts the replies that fit the protocol and
// hands them to the handler registered for the current program state. One rule holds in every
// state: a reply is taken only when it answers the request in flight; anything else (a late copy
// after a resend, a reply when nothing was asked) is logged and passed over, and the request in
// flight keeps waiting. It also resends the last command when no report came in time, and ends
// the running operation when the controller stays silent or cannot be written to.
class ReplyIntake : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const DeviceReply &)>;

    static constexpr int ErrorLimit = 10;
    static constexpr int ResendFailLimit = 5;
    // Resends of an unanswered request before the operation ends: 10 s at the 500 ms interval.
    static constexpr int SilenceLimitResends = 20;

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
    // The running operation has ended: nothing waits for a reply any more, so replies still to
    // come are passed over and nothing is resent.
    void operationEnded();

    static QString DeviceErrorText(quint8 code);

    quint16 ReplyRegAddr() const { return m_reply.ReplyRegAddr; }
    quint8 ReplyOffset() const { return m_reply.ReplyOffset; }
    bool ReplyNotReady() const { return m_reply.ReplyNotReady; }
    int SequentialOrvex2ErrorCount() const { return m_errorCount; }
    int ResendFailCount() const { return m_resendFailCount; }
    int UnansweredResends() const { return m_unansweredResends; }

signals:
    // The controller has answered the same request with errors too often; nothing more is sent.
    void errorLimitReached(quint8 code);
    // The running operation cannot go on (no answer, a command that cannot be written, a write
    // the controller did not carry out); text is the message for the operator.
    void operationFailed(const QString &text);

private:
    void handleErrorReply(const ReceiveBufferBytes &b);
    bool isNotReadyError(const ReceiveBufferBytes &b) const;
    void takeNotReadyError();
    std::optional<DeviceReply> accept(const ReceiveBufferBytes &b) const;
    void passOver(const DeviceReply &reply);
    void dispatch();
    void restartResendTimerIfWaiting();
    void fail(const QString &text);
    void logAndNote(const QString &text);

    Session &m_session;
    THidDataModule1 &m_module;
    std::array<Handler, 11> m_stateHandlers;
    std::array<std::function<void()>, 11> m_silentCancelHandlers;
    Handler m_recordCountHandler;
    DeviceReply m_reply;
    int m_errorCount = 0;
    int m_resendFailCount = 0;
    int m_unansweredResends = 0;
};

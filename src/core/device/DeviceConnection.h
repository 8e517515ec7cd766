#pragma once

#include "CommandFrame.h"
#include "app/PrgState.h"

#include <QObject>

class Session;
class THidDataModule1;
class ReplyIntake;

// The main window's side of attaching the controller: reacts to an attached controller, starts
// the connection readout, and connects and disconnects on the operator's command. When the
// attached controller is unplugged, whatever runs is ended and the device is given back, so the
// controller is found again when it comes back.
class DeviceConnection : public QObject {
    Q_OBJECT
public:
    DeviceConnection(Session &session, THidDataModule1 &module, ReplyIntake &intake,
                     QObject *parent = nullptr);

    // Handler of WM_HID_ATTACHED.
    void WmHidAttached();
    // Sends the first request of the connection readout to the attached controller.
    void SetConnection();
    // "Подключить".
    void ActionConnectExecute();
    // Gives the controller back and returns to PSNotConnected.
    void ActionDisconnectExecute();
    // The attached controller has disappeared, in whatever state.
    void ControllerUnplugged();
    // The controller keeps answering with an error: the running operation ends.
    void ErrorLimitReached(quint8 code);
    // A search found a controller it could not open: says which, and how to give access to it.
    void ControllerOpenFailed(const QString &path, const QString &reason, bool again);
    // What ControllerOpenFailed said last; empty once a controller has been attached.
    const QString &unopenedControllerText() const { return m_unopenedText; }
    // The running operation cannot go on: it ends with the message, keeping what it received.
    // An interrupted readout leaves the program where "Подключить" reads the controller again;
    // any other operation returns to the idle state.
    void EndOperation(const QString &text);
    // The operator's cancel of an operation that has no cancel of its own: it ends at once, and
    // whatever it has received stays. The status line says so; no box is shown.
    void CancelOperation();

signals:
    // An unplug ended the operation that ran in this state; what it had received stays.
    void operationAborted(PrgState state);

private:
    void reportInterruption(const QString &text);
    // Ends the running operation; false when none runs.
    bool endRunningOperation();

    Session &m_session;
    THidDataModule1 &m_module;
    ReplyIntake &m_intake;
    CommandData m_commandData{};
    QString m_unopenedText;
    bool m_connectRequested = false;
    bool m_attachDeferred = false; // an attach waits for an open box to be closed
};

// The message for a controller that is listed but cannot be opened, with the command that installs
// the access rule (the README's).
QString CannotOpenControllerText(const QString &path, const QString &reason);

#pragma once

#include "app/PrgState.h"
#include "device/CommandFrame.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

class Session;
class THidDataModule1;
class ReplyIntake;
class IdentityPanel;
struct DeviceReply;

// Reads the attached controller's identity, one read request per reply: device type, serial
// number, mode, hardware and software versions, clock and record count. Fills the device
// connection object and the identity panel and ends in PSConnected.
class ConnectionReadout : public QObject {
    Q_OBJECT
public:
    // The clocks may differ by this much before the clock label turns red.
    static constexpr qint64 ClockToleranceMs = 30000;

    ConnectionReadout(Session &session, THidDataModule1 &module, ReplyIntake &intake, IdentityPanel &panel,
                      QObject *parent = nullptr);

    // The PSInit branch of the reply handler.
    void HandleReply(const DeviceReply &reply);
    // The record-count step, also run after a measurement or an erase.
    void RecordCountStep(const DeviceReply &reply);
    // Shows the controller's clock from a clock reply and compares it with the computer's.
    void ClockCheck(const DeviceReply &reply);

    // Controller clock minus the computer's at the last clock check; nothing when the controller's
    // clock held no valid date.
    std::optional<qint64> clockDifferenceMs() const { return m_clockDifferenceMs; }

    // Tests replace the computer's clock.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

signals:
    // The record count has been read and the state is PSConnected; previous is the state before.
    void recordCountRead(PrgState previous);

private:
    void sendNext(quint16 reg, const QString &failText);

    Session &m_session;
    THidDataModule1 &m_module;
    IdentityPanel &m_panel;
    CommandData m_commandData{};
    std::optional<qint64> m_clockDifferenceMs;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
};

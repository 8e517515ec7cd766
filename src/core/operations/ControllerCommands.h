#pragma once

#include "app/PrgState.h"
#include "device/CommandFrame.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <functional>

class Session;
class DeviceLink;
class OperationProgress;
class TOrvex2HidDevice;
struct DeviceReply;

// The three commands that change the controller: setting its clock from the computer's, making it
// measure the chain into a new record, and erasing its memory. A measurement and an erase take the
// controller a while; the program waits at least the time the controller promises, with a progress
// bar, then reads the record count again so that the identity panel and the next download see the
// new memory size. The wait is measured, not counted in ticks, since a timer may fire early.
class ControllerCommands : public QObject {
    Q_OBJECT
public:
    // The progress ticks and the least waits after a measurement and an erase are acknowledged.
    static constexpr int LongCmdTickMs = 1000;
    static constexpr int MeasurementWaitMs = 7000;
    static constexpr int EraseWaitMs = 20000;

    ControllerCommands(Session &session, DeviceLink &link, OperationProgress &progress,
                       QObject *parent = nullptr);

    void ActionPcTimeSyncExecute();
    void ActionStartMeasExecute();
    void ActionClearDeviceDataExecute();

    // Reply branches of PSSetTime, PSStartMeasure and PSClearMem.
    void HandleSetTimeReply(const DeviceReply &reply);
    void HandleStartMeasureReply(const DeviceReply &reply);
    void HandleClearMemReply(const DeviceReply &reply);
    // Tick of TimerLongCmdDelay.
    void TimerLongCmdDelayTimer();

    // The clock write's data: year − 2000, month, day, hour, minute, second.
    static std::array<quint8, 6> ClockBytes(const QDateTime &time);

    QTimer &TimerLongCmdDelay() { return m_timer; }
    qint64 LongCommandCountdown() const { return m_countdown; }
    // Tests shorten the waits.
    void setWaits(int tickMs, int measurementMs, int eraseMs);
    // The file that holds the records downloaded in this connection (empty when none): the erase
    // question names it.
    void setDownloadFile(std::function<QString()> file) { m_downloadFile = std::move(file); }
    // Tests replace the computer's clock.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    void startWait(int waitMs, const QString &status);
    void readRecordCount();
    void stopWait();
    void ended(PrgState state);
    TOrvex2HidDevice &device();
    void recordCountRead(PrgState previous);
    void reportSendFailure(const char *reg, const QString &text);

    Session &m_session;
    DeviceLink &m_link;
    OperationProgress &m_progress;
    QTimer m_timer;
    QElapsedTimer m_waitClock;
    qint64 m_waitMs = 0;
    qint64 m_countdown = 0;
    bool m_waiting = false; // from the acknowledgement to the record count
    int m_tickMs = LongCmdTickMs;
    int m_measurementMs = MeasurementWaitMs;
    int m_eraseMs = EraseWaitMs;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    std::function<QString()> m_downloadFile = [] { return QString(); };
};

#pragma once

#include "VirtualScenario.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <optional>

// The virtual controller: answers every register the program uses, with the reply layout and
// error codes of the real one, from the content of a scenario, and plays the scenario's faults.
// It knows nothing of USB; VirtualBackend carries its reports.
class VirtualOrvex2 : public QObject {
    Q_OBJECT
public:
    static constexpr int ReportDataSize = 64;

    explicit VirtualOrvex2(VirtualScenario scenario, QObject *parent = nullptr);

    const VirtualScenario &scenario() const { return m_scenario; }

    // Takes one output report (report ID first) and answers the data of the input report to send
    // back (64 bytes, without the report ID), or nothing when the reply is lost.
    std::optional<QByteArray> handleRequest(const QByteArray &frame);
    // How long the reply handleRequest answered last takes to come back.
    int replyDelayMs() const { return m_replyDelayMs; }
    // False when a fault makes the write of this output report fail.
    bool acceptsWrite(const QByteArray &frame);

    // The controller's clock now.
    QDateTime clock() const;
    int recordCount() const { return int(m_records.size()); }
    const QList<VirtualRecord> &records() const { return m_records; }
    // Requests taken so far, and the last output report.
    int requestCount() const { return m_requestCount; }
    QByteArray lastRequest() const { return m_lastRequest; }
    QByteArray markerPacket(int packet) const;

    // Tests replace the computer's clock.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

signals:
    // A fault asks the device to disappear; replugAfterMs < 0: it stays away.
    void unplugRequested(int replugAfterMs);

private:
    struct Request {
        quint8 command;
        quint16 reg;
        quint8 offset;
        quint32 recordNumber;
        QByteArray data; // bytes 6 onward
    };

    QByteArray answer(const Request &r);
    QByteArray answerRead(const Request &r);
    QByteArray answerWrite(const Request &r);
    QByteArray answerCurrentMetadata(const Request &r);
    QByteArray clockBytes() const;
    void completeMeasurements();
    static Request parse(const QByteArray &frame);
    VirtualFault *activeFault(const Request &r, int requestNumber, bool refusing);
    static void applyFault(const VirtualFault &fault, const Request &r, QByteArray &reply);

    static QByteArray reply(quint8 function, const Request &r, const QByteArray &data,
                            bool withRecord = false, quint32 recordNumber = 0);
    static QByteArray errorReply(quint8 code, const Request &r);
    static QByteArray writeAck(const Request &r, bool done = true);

    VirtualScenario m_scenario;
    QList<VirtualRecord> m_records;
    QByteArray m_markers; // 20 slots of 10 codes
    QElapsedTimer m_uptime;
    QList<qint64> m_measurementsDue; // uptime in ms at which a started measurement is stored
    quint32 m_readingCycle = 0;
    qint64 m_readingStarted = 0;
    std::optional<VirtualRecord> m_currentReading;
    int m_requestCount = 0;
    int m_replyDelayMs = 0;
    QByteArray m_lastRequest;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
};

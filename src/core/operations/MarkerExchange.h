#pragma once

#include "app/PrgState.h"

#include <QObject>
#include <QStringList>

class Session;
class DeviceLink;
class OperationProgress;
struct DeviceReply;

// Reads the controller's object markers into the marker list and writes the list back, one
// packet of five slots per request. The list lives as long as the program; the markers window
// shows and edits it. While an exchange runs the list cannot be edited, so the texts being sent
// cannot change under it.
class MarkerExchange : public QObject {
    Q_OBJECT
public:
    MarkerExchange(Session &session, DeviceLink &link, OperationProgress &progress,
                   QObject *parent = nullptr);

    void ActionReadMarkersExecute();
    void ActionWriteMarkersExecute();
    // Reply branches of PSGetMarkers and PSSetMarkers.
    void HandleGetMarkersReply(const DeviceReply &reply);
    void HandleSetMarkersReply(const DeviceReply &reply);

    // All 20 slots; the window shows the first 18.
    const QStringList &texts() const { return m_texts; }
    QStringList &texts() { return m_texts; }
    // A cell edited in the window (the text already filtered) or rows loaded from a file.
    void setText(int row, const QString &text);
    void textsReplaced() { emit markersChanged(); }

    bool gridEnabled() const { return m_gridEnabled; }
    int MarkerPacketIndex() const { return m_packet; }

signals:
    void markersChanged();
    void gridEnabledChanged(bool enabled);

private:
    enum class Direction { Read, Write };

    void start(Direction direction);
    bool sendPacket(Direction direction);
    void packetDone(Direction direction);
    void reportSendFailure(Direction direction);
    void end();
    void setGridEnabled(bool enabled);

    Session &m_session;
    DeviceLink &m_link;
    OperationProgress &m_progress;
    QStringList m_texts;
    bool m_gridEnabled = true;
    bool m_running = false;
    int m_packet = 0;
};

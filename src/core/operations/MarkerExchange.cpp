/*
 * Runs a marker read or write as four request–reply rounds. start() sends packet 0 and moves the
 * session to PSGetMarkers or PSSetMarkers, the intake hands each reply in that state to the
 * matching handler, and packetDone() sends the next packet until the last one is answered.
 * m_packet is both the packet in flight and the progress position. end() runs on completion, on a
 * failed send and on any state change away from the two marker states.
 */
#include "MarkerExchange.h"

#include "DeviceLink.h"
#include "MarkerText.h"
#include "OperationProgress.h"
#include "app/Session.h"
#include "device/Registers.h"

namespace {

// The texts that differ between reading and writing, so start, packetDone and reportSendFailure
// share one path for both directions.
struct DirectionTexts {
    const char16_t *packet;  // "… пакета маркеров № "
    const char16_t *status;  // while it runs
    const char16_t *failure; // the box; the log line adds " (группа N)"
};

const DirectionTexts ReadTexts{u"Чтение пакета маркеров № ", u"Идёт чтение маркеров...",
                               u"Ошибка при посылке команды чтения маркеров из ОРВЕКС2"};
const DirectionTexts WriteTexts{u"Запись пакета маркеров № ", u"Идёт запись маркеров...",
                                u"Ошибка при посылке команды записи маркеров в ОРВЕКС2"};

} // namespace

MarkerExchange::MarkerExchange(Session &session, DeviceLink &link, OperationProgress &progress,
                               QObject *parent)
    : QObject(parent), m_session(session), m_link(link), m_progress(progress) {
    // Twenty empty slots are made up front, so rows 0..19 exist for setText and the packet
    // functions.
    for (int i = 0; i < Markers::SlotCount; ++i)
        m_texts.append(QString());
    link.intake().setStateHandler(PSGetMarkers, [this](const DeviceReply &r) { HandleGetMarkersReply(r); });
    link.intake().setStateHandler(PSSetMarkers, [this](const DeviceReply &r) { HandleSetMarkersReply(r); });
    // An unplugged controller or an error limit ends the exchange elsewhere: the list becomes
    // editable again with what was read or written so far.
    connect(&session, &Session::prgStateChanged, this, [this](PrgState state) {
        // m_running keeps this from acting when no exchange runs; end() clears it before setting
        // PSConnected, so that change does not come back into end().
        if (m_running && state != PSGetMarkers && state != PSSetMarkers)
            end();
    });
}

void MarkerExchange::setText(int row, const QString &text) {
    // Out-of-range rows and unchanged text emit nothing.
    if (row < 0 || row >= m_texts.size() || m_texts[row] == text)
        return;
    m_texts[row] = text;
    emit markersChanged();
}

void MarkerExchange::setGridEnabled(bool enabled) {
    if (m_gridEnabled == enabled)
        return;
    m_gridEnabled = enabled;
    emit gridEnabledChanged(enabled);
}

void MarkerExchange::ActionReadMarkersExecute() {
    start(Direction::Read);
}
void MarkerExchange::ActionWriteMarkersExecute() {
    start(Direction::Write);
}

bool MarkerExchange::sendPacket(Direction direction) {
    // For a read the data block stays zeroed; only a write fills it with the 50 bytes of packet
    // m_packet.
    CommandData data{};
    quint8 command = CMD_READ;
    if (direction == Direction::Write) {
        const QByteArray packet = Markers::BuildPacket(m_texts, m_packet);
        std::copy(packet.begin(), packet.end(), data.begin());
        command = CMD_WRITE;
    }
    return m_link.module().RunCommand(command, MARKERS_LIST, quint8(m_packet), data, NoRecordNumber);
}

void MarkerExchange::reportSendFailure(Direction direction) {
    const DirectionTexts &t = direction == Direction::Read ? ReadTexts : WriteTexts;
    const QString box = QString::fromUtf16(t.failure);
    // Example: a write failing on the third packet logs the box text plus " (группа 2)", since
    // m_packet counts from 0.
    const QString line = box + QStringLiteral(" (группа %1)").arg(m_packet);
    m_session.LogEvent(line);
    m_session.Memo2().append(QStringLiteral("RunCommand(MARKERS_LIST) - ") + line);
    m_session.prompter().showError(box);
}

void MarkerExchange::start(Direction direction) {
    if (!m_session.DeviceCommandGuard())
        return;
    // A failed first send returns before m_running is set, so the grid stays editable and the
    // program state is unchanged.
    m_packet = 0;
    if (!sendPacket(direction)) {
        reportSendFailure(direction);
        return;
    }
    const DirectionTexts &t = direction == Direction::Read ? ReadTexts : WriteTexts;
    m_running = true;
    setGridEnabled(false);
    // The bar runs 0..3, one step per packet, while the execution text shows packet numbers 1..4.
    m_progress.showBar(Markers::PacketCount - 1);
    m_progress.setExecution(QString::fromUtf16(t.packet) + QString::number(m_progress.bar().position + 1));
    m_progress.setStatus(QString::fromUtf16(t.status));
    m_session.SetPrgState(direction == Direction::Read ? PSGetMarkers : PSSetMarkers);
}

// The reply's packet index is not compared with the one asked for: its place in the sequence
// decides, as the controller answers one request at a time.
void MarkerExchange::HandleGetMarkersReply(const DeviceReply &reply) {
    // A reply from another register, or one that comes while the last command was not a read, is
    // ignored and the exchange keeps waiting.
    if (reply.ReplyRegAddr != MARKERS_LIST || m_link.module().LastCommand().command != CMD_READ)
        return;
    Markers::ReadPacket(m_texts, m_packet,
                        QByteArray(reinterpret_cast<const char *>(reply.data()), Markers::PacketBytes));
    emit markersChanged();
    packetDone(Direction::Read);
}

void MarkerExchange::HandleSetMarkersReply(const DeviceReply &reply) {
    if (reply.ReplyRegAddr != MARKERS_LIST || m_link.module().LastCommand().command != CMD_WRITE)
        return;
    packetDone(Direction::Write);
}

void MarkerExchange::packetDone(Direction direction) {
    // Once packet 3, the fourth, is answered the exchange ends; otherwise the next index is sent.
    if (m_packet >= Markers::PacketCount - 1) {
        end();
        return;
    }
    ++m_packet;
    // A send failing partway ends the exchange, and the slots of the packets already done are
    // kept.
    if (!sendPacket(direction)) {
        reportSendFailure(direction);
        end();
        return;
    }
    const DirectionTexts &t = direction == Direction::Read ? ReadTexts : WriteTexts;
    m_progress.setPosition(m_packet);
    m_progress.setExecution(QString::fromUtf16(t.packet) + QString::number(m_progress.bar().position + 1));
    m_progress.repaintNow();
}

// The end of an exchange, complete or not: the slots done so far stay as they are and the list
// can be edited again.
void MarkerExchange::end() {
    m_running = false;
    setGridEnabled(true);
    m_progress.hideBar();
    m_progress.setExecution(QString());
    m_progress.setStatus(QString());
    // Checked because end() also runs from the state-change handler, when the state has already
    // moved elsewhere.
    if (m_session.prgState() == PSGetMarkers || m_session.prgState() == PSSetMarkers)
        m_session.SetPrgState(PSConnected);
}

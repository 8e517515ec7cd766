/*
 * Plays a controller for the virtual bus. For each request it parses the frame, stores the
 * measurements whose time has come, applies at most one scenario fault, and builds the reply in
 * the controller's frame layout. State lives in a copy of the scenario together with the record
 * list, the marker bytes, the clock offset, the measurement deadlines and the current chain
 * reading. Every duration is measured from the elapsed timer started at construction. The device
 * asks acceptsWrite before handleRequest. Each match lowers a fault's count, so a fault fires as
 * many times as its count allows.
 */
#include "VirtualOrvex2.h"

#include "RecordEncoder.h"
#include "Registers.h"
#include "util/DateTimeText.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr quint8 ErrFunction = 1;
constexpr quint8 ErrAddress = 2;
constexpr quint8 ErrValue = 3;
constexpr quint8 ErrCannotExecute = 4;
constexpr quint8 ErrChainBusy = 8;
constexpr int MarkerPackets = 4;
constexpr int MarkerPacketSize = 50;

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out += char(quint8(v));
    return out;
}

QByteArray be16(quint16 v) {
    return bytes({v >> 8, v & 0xFF});
}

QByteArray be32(quint32 v) {
    return be16(quint16(v >> 16)) + be16(quint16(v & 0xFFFF));
}

} // namespace

VirtualOrvex2::VirtualOrvex2(VirtualScenario scenario, QObject *parent)
    : QObject(parent), m_scenario(std::move(scenario)), m_records(m_scenario.records) {
    // Twenty labels of ten codes make 200 bytes, which is four packets of 50. A marker missing
    // from the scenario becomes ten blanks.
    for (int i = 0; i < 20; ++i)
        m_markers += RecordEncoder::Label(m_scenario.markers.value(i));
    m_uptime.start();
}

// The controller's clock is a wall clock with no time zone: it runs on from the PC's clock as it
// reads, so it neither skips nor repeats an hour when the PC's clock changes to or from summer time.
QDateTime VirtualOrvex2::clock() const {
    return AsWallClock(m_now()).addSecs(m_scenario.clockOffsetSeconds);
}

QByteArray VirtualOrvex2::markerPacket(int packet) const {
    return m_markers.mid(packet * MarkerPacketSize, MarkerPacketSize);
}

VirtualOrvex2::Request VirtualOrvex2::parse(const QByteArray &frame) {
    // The frame is zero-padded so that short frames read as zero fields. The command is at byte 2,
    // the register big-endian at 3 and 4, the offset at 5 and the record number big-endian at 6 to
    // 9. The data starts at byte 6.
    const QByteArray f = frame.leftJustified(VirtualOrvex2::ReportDataSize + 1, '\0');
    const auto byte = [&](int i) { return quint8(f[i]); };
    return {byte(2), quint16(byte(3) << 8 | byte(4)), byte(5),
            quint32(byte(6)) << 24 | quint32(byte(7)) << 16 | quint32(byte(8)) << 8 | byte(9), f.mid(6)};
}

bool VirtualOrvex2::acceptsWrite(const QByteArray &frame) {
    // handleRequest has not yet counted this request, hence the +1. Only RefuseWrite faults are
    // checked here, and a match uses up one of its count.
    return activeFault(parse(frame), m_requestCount + 1, true) == nullptr;
}

std::optional<QByteArray> VirtualOrvex2::handleRequest(const QByteArray &frame) {
    ++m_requestCount;
    m_lastRequest = frame;
    const Request r = parse(frame);

    // Measurements that are due are stored before the answer, so a record-count read already
    // includes them.
    completeMeasurements();
    // The delay is reset for every request, so a Late fault affects only its own reply.
    m_replyDelayMs = m_scenario.latencyMs;
    VirtualFault *fault = activeFault(r, m_requestCount, false);
    if (fault) {
        switch (fault->kind) {
        case VirtualFault::Kind::Unplug:
            // Setting the count to 0 makes an Unplug fault fire once, whatever its count was.
            fault->count = 0;
            emit unplugRequested(fault->replugAfterMs);
            return std::nullopt;
        case VirtualFault::Kind::Error:
        case VirtualFault::Kind::Refuse:
            return errorReply(quint8(fault->code), r);
        case VirtualFault::Kind::WriteNak:
            // A write not carried out changes nothing.
            if (r.command == CMD_WRITE)
                return writeAck(r, false);
            // A WriteNak that meets a read falls through to the normal answer.
            break;
        case VirtualFault::Kind::Late:
            m_replyDelayMs = fault->delayMs;
            break;
        default:
            break;
        }
    }
    QByteArray out = answer(r);
    if (fault) {
        // The answer is built before the drop, so a dropped write still takes effect even though
        // no reply comes.
        if (fault->kind == VirtualFault::Kind::Drop)
            return std::nullopt;
        applyFault(*fault, r, out);
    }
    return out;
}

// The first matching fault in scenario order wins. f.at is the first request number it applies to,
// and a negative reg matches any register. Refuse faults apply only to writes.
VirtualFault *VirtualOrvex2::activeFault(const Request &r, int requestNumber, bool refusing) {
    for (VirtualFault &f : m_scenario.faults) {
        if ((f.kind == VirtualFault::Kind::RefuseWrite) != refusing)
            continue;
        if (f.count <= 0 || requestNumber < f.at || (f.reg >= 0 && f.reg != r.reg))
            continue;
        if (f.kind == VirtualFault::Kind::Refuse && r.command != CMD_WRITE)
            continue;
        --f.count;
        return &f;
    }
    return nullptr;
}

void VirtualOrvex2::applyFault(const VirtualFault &fault, const Request &r, QByteArray &reply) {
    switch (fault.kind) {
    case VirtualFault::Kind::Malformed:
        // The length check on the receiving side then fails, and the reply counts as no reply.
        reply[0] = char(quint8(reply[0]) + 1); // one byte more than the header promises
        break;
    case VirtualFault::Kind::WrongRecord:
        // Raises the low byte of the record number.
        if (IsRecordRegister(r.reg))
            reply[9] = char(quint8(reply[9]) + 1);
        break;
    case VirtualFault::Kind::WrongOffset:
        reply[5] = char(quint8(reply[5]) + 1);
        break;
    default:
        break;
    }
}

QByteArray VirtualOrvex2::answer(const Request &r) {
    if (r.command == CMD_READ)
        return answerRead(r);
    if (r.command == CMD_WRITE)
        return answerWrite(r);
    return errorReply(ErrFunction, r);
}

QByteArray VirtualOrvex2::answerRead(const Request &r) {
    const VirtualScenario &s = m_scenario;
    switch (r.reg) {
    case DEVICE_TYPE_REG:
        return reply(CMD_READ, r, be16(s.deviceType));
    case SERIAL_NUM_REG:
        return reply(CMD_READ, r, be16(s.serialNumber));
    case HW_VERSION_REG:
        return reply(CMD_READ, r, QByteArray(1, char(s.hwVersion)));
    case SW_VERSION_REG:
        return reply(CMD_READ, r, be16(s.swVersion));
    case DEVICE_MODE_REG:
        return reply(CMD_READ, r, QByteArray(1, char(s.mode)));
    case DEVICE_TIME_DATE_REG:
        return reply(CMD_READ, r, clockBytes());
    case REC_COUNT_REG:
        return reply(CMD_READ, r, be32(quint32(m_records.size())));
    case M95KOS_SYS_REG_ADR:
        // Records are numbered from 1, so 0 or a number past the end gets ErrValue.
        if (r.recordNumber < 1 || r.recordNumber > quint32(m_records.size()))
            return errorReply(ErrValue, r);
        return reply(CMD_READ, r, RecordEncoder::Metadata(m_records[r.recordNumber - 1]), true,
                     r.recordNumber);
    case M95KOS_DAT_REG_ADR: {
        if (r.recordNumber < 1 || r.recordNumber > quint32(m_records.size()))
            return errorReply(ErrValue, r);
        const QByteArray group = RecordEncoder::Group(m_records[r.recordNumber - 1], r.offset);
        if (group.isEmpty())
            return errorReply(ErrValue, r);
        return reply(CMD_READ, r, group, true, r.recordNumber);
    }
    case CURRDATA_SYS_REG_ADR:
        return answerCurrentMetadata(r);
    case CURRDATA_DAT_REG_ADR: {
        const QByteArray group =
            m_currentReading ? RecordEncoder::Group(*m_currentReading, r.offset) : QByteArray();
        if (group.isEmpty())
            return errorReply(m_currentReading ? ErrValue : ErrCannotExecute, r);
        return reply(CMD_READ, r, group, true, 0);
    }
    case MARKERS_LIST:
        // Marker packets are numbered 0 to 3.
        if (r.offset >= MarkerPackets)
            return errorReply(ErrValue, r);
        return reply(CMD_READ, r, markerPacket(r.offset));
    default:
        return errorReply(ErrAddress, r);
    }
}

// Every new cycle number starts a reading of the chain, which takes chainReadingMs; until then
// the metadata request is answered "not ready" (or with error 8).
QByteArray VirtualOrvex2::answerCurrentMetadata(const Request &r) {
    // Any mode but 3 gets ErrCannotExecute.
    if (m_scenario.mode != 3)
        return errorReply(ErrCannotExecute, r);
    // A new cycle number restarts the reading. With chainReadingMs at 2000, a request 500 ms after
    // the start is answered not ready, and one at 2100 ms builds the reading. Later requests with
    // the same number reuse that reading.
    if (r.recordNumber != m_readingCycle || !m_currentReading) {
        if (r.recordNumber != m_readingCycle) {
            m_readingCycle = r.recordNumber;
            m_readingStarted = m_uptime.elapsed();
            m_currentReading.reset();
        }
        if (m_uptime.elapsed() - m_readingStarted < m_scenario.chainReadingMs)
            return m_scenario.notReadyAsError8 ? errorReply(ErrChainBusy, r)
                                               : reply(REPLY_NOT_READY, r, {}, true, 0);
        VirtualRecord reading = m_scenario.chain;
        reading.time = RawDateTime::from(clock());
        for (int i = 0; i < reading.readings.size(); ++i)
            reading.readings[i].temperature += 0.05 * std::sin(double(m_readingCycle + i));
        m_currentReading = reading;
    }
    return reply(CMD_READ, r, RecordEncoder::Metadata(*m_currentReading), true, 0);
}

QByteArray VirtualOrvex2::answerWrite(const Request &r) {
    switch (r.reg) {
    case DEVICE_TIME_DATE_REG: {
        const auto b = [&](int i) { return int(quint8(r.data[i])); };
        // A written time is read as year minus 2000, month, day, hour, minute and second. A date
        // or time that is not valid gets ErrValue.
        const QDateTime written = WallClock(QDate(2000 + b(0), b(1), b(2)), QTime(b(3), b(4), b(5)));
        if (!written.isValid())
            return errorReply(ErrValue, r);
        // Keeping only the offset from the wall clock lets clock() run on from the written time.
        m_scenario.clockOffsetSeconds = AsWallClock(m_now()).secsTo(written);
        return writeAck(r);
    }
    case START_MEAS:
        if (m_scenario.mode != 3)
            return errorReply(ErrCannotExecute, r);
        // The record appears at the first request after its deadline has passed.
        m_measurementsDue.append(m_uptime.elapsed() + m_scenario.measurementMs);
        return writeAck(r);
    case ERASE_M95:
        // An erase also drops measurements still pending, so none of them can appear afterwards.
        m_records.clear();
        m_measurementsDue.clear();
        return writeAck(r);
    case MARKERS_LIST:
        if (r.offset >= MarkerPackets)
            return errorReply(ErrValue, r);
        m_markers.replace(r.offset * MarkerPacketSize, MarkerPacketSize, r.data.left(MarkerPacketSize));
        return writeAck(r);
    default:
        return errorReply(ErrAddress, r);
    }
}

// A measurement that has had its time is stored as a new record of the chain.
void VirtualOrvex2::completeMeasurements() {
    const qint64 now = m_uptime.elapsed();
    while (!m_measurementsDue.isEmpty() && m_measurementsDue.first() <= now) {
        m_measurementsDue.removeFirst();
        VirtualRecord record = m_scenario.chain;
        record.time = RawDateTime::from(clock());
        m_records.append(record);
    }
}

QByteArray VirtualOrvex2::clockBytes() const {
    const QDateTime c = clock();
    const QDate d = c.date();
    const QTime t = c.time();
    // Read order is day, month, year minus 2000, hour, minute and second.
    return bytes({d.day(), d.month(), d.year() - 2000, t.hour(), t.minute(), t.second()});
}

QByteArray VirtualOrvex2::reply(quint8 function, const Request &r, const QByteArray &data, bool withRecord,
                                quint32 recordNumber) {
    QByteArray out;
    out += char(0); // length, filled below
    out += char(function);
    out += char(quint8(data.size()));
    out += be16(r.reg);
    out += char(r.offset);
    if (withRecord)
        out += be32(recordNumber);
    out += data;
    // A record-count read has 6 header bytes and 4 data bytes, so the length byte is 11, which
    // equals 4 + 7.
    out[0] = char(quint8(out.size() + 1)); // the report ID counts too
    // The reply is padded or cut to exactly ReportDataSize.
    return out.leftJustified(ReportDataSize, '\0', true);
}

QByteArray VirtualOrvex2::errorReply(quint8 code, const Request &r) {
    QByteArray out = bytes({0, REPLY_ERROR, code});
    // Code 1 adds the command that was received and code 2 adds the register, which gives the
    // receiver's error lengths of 5 and 6.
    if (code == ErrFunction)
        out += char(r.command);
    else if (code == ErrAddress)
        out += be16(r.reg);
    out[0] = char(quint8(out.size() + 1));
    return out.leftJustified(ReportDataSize, '\0', true);
}

// The acknowledgement of a write: no data counted, byte 6 is 1 when the write was carried out.
QByteArray VirtualOrvex2::writeAck(const Request &r, bool done) {
    // The length is fixed at 8 with a count of 0, which matches the receiver's second acceptance
    // rule.
    QByteArray out = bytes({8, CMD_WRITE, 0});
    out += be16(r.reg);
    out += char(r.offset);
    out += char(done ? 1 : 0);
    return out.leftJustified(ReportDataSize, '\0', true);
}

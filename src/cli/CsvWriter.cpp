#include "CsvWriter.h"

#include "data/RecordGridModel.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr qsizetype BlockSize = 64 * 1024;
// The longest temperature text: a float's largest value has 39 digits, then sign and ".00".
constexpr qsizetype MaxNumberBytes = 48;

char *writeInteger(char *p, qint64 value) {
    if (value < 0 || value > 9999)
        return std::to_chars(p, p + MaxNumberBytes, value).ptr;
    // Most numbers of a row are short: their digits written at once.
    const int digits = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : 4;
    for (int k = digits - 1; k >= 0; --k, value /= 10)
        p[k] = char('0' + value % 10);
    return p + digits;
}

// |hundredths| / 100 with two decimals after a point, the sign given apart.
char *writeHundredths(char *p, bool negative, qint64 hundredths) {
    if (negative)
        *p++ = '-';
    p = writeInteger(p, hundredths / 100);
    *p++ = '.';
    *p++ = char('0' + hundredths % 100 / 10);
    *p++ = char('0' + hundredths % 10);
    return p;
}

// The text QString::number(value, 'f', 2) gives: halves rounded away from zero, "-0.00" for a
// negative value that rounds to zero, "0.00" for -0.0. A float times 100 is exact in a double
// (24 bits times 7), so the halves are found exactly; very large values and NaN go through Qt.
char *writeTemperature(char *p, float reading) {
    const double value = reading;
    if (!(std::fabs(value) < 1e13)) {
        const QByteArray text = QString::number(value, 'f', 2).toLatin1();
        std::memcpy(p, text.constData(), size_t(text.size()));
        return p + text.size();
    }
    const double scaled = std::fabs(value) * 100.0;
    const double whole = std::floor(scaled);
    return writeHundredths(p, value < 0, qint64(whole) + (scaled - whole >= 0.5 ? 1 : 0));
}

// How a record's readings are placed along the chain, decided once for all its rows.
enum class PositionKind { Sensor, Distance, None };

PositionKind positionKind(quint8 tkType) {
    if (RecordText::IsSensorNumberType(tkType))
        return PositionKind::Sensor;
    return RecordText::IsDistanceType(tkType) ? PositionKind::Distance : PositionKind::None;
}

const char *positionKindText(PositionKind kind) {
    switch (kind) {
    case PositionKind::Sensor:
        return "sensor";
    case PositionKind::Distance:
        return "distance_m";
    case PositionKind::None:
        break;
    }
    return "none";
}

// The position as the grids show it: the sensor number (truncated toward zero), metres with two
// decimals, or nothing for other chain types.
char *writePosition(char *p, qint16 distance, PositionKind kind) {
    if (kind == PositionKind::Sensor)
        return writeInteger(p, distance / 100);
    if (kind == PositionKind::Distance)
        return writeHundredths(p, distance < 0, std::abs(int(distance)));
    return p;
}

// The label as a csv field: quoted, with its quotes doubled, when it holds a comma, a quote or a
// line end.
void appendLabel(QByteArray &fields, const QString &label) {
    const QByteArray text = label.toUtf8();
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r')) {
        fields += text;
        return;
    }
    fields += '"';
    for (char c : text) {
        if (c == '"')
            fields += '"';
        fields += c;
    }
    fields += '"';
}

// "yyyy-MM-ddTHH:mm:ss" of the record's own date and time (the reader keeps years 1 to 9999).
void appendIsoTime(QByteArray &fields, const QDateTime &t) {
    const QDate d = t.date();
    const QTime h = t.time();
    if (!t.isValid() || d.year() < 1 || d.year() > 9999) {
        fields += t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8();
        return;
    }
    char text[20];
    const auto two = [&](int at, int value) {
        text[at] = char('0' + value / 10);
        text[at + 1] = char('0' + value % 10);
    };
    two(0, d.year() / 100);
    two(2, d.year() % 100);
    text[4] = '-';
    two(5, d.month());
    text[7] = '-';
    two(8, d.day());
    text[10] = 'T';
    two(11, h.hour());
    text[13] = ':';
    two(14, h.minute());
    text[16] = ':';
    two(17, h.second());
    fields.append(text, 19);
}

void appendInteger(QByteArray &fields, qint64 value) {
    char digits[MaxNumberBytes];
    fields.append(digits, writeInteger(digits, value) - digits);
}

// The fields every row of the record starts with, up to and with the comma before the position.
QByteArray recordFields(const TOrvex2DataRec &r, PositionKind kind) {
    QByteArray fields;
    fields.reserve(128);
    appendInteger(fields, r.MeasNum);
    fields += ',';
    appendIsoTime(fields, r.MeasTime);
    fields += r.isLogger() ? ",logger," : ",chain,";
    appendLabel(fields, r.LTkLabel);
    fields += ',';
    appendInteger(fields, r.TkNum);
    fields += ',';
    fields += positionKindText(kind);
    fields += ',';
    return fields;
}

} // namespace

const QByteArray CsvWriter::Header = "record,time,type,label,chain,position_kind,position,temperature\n";

CsvWriter::CsvWriter(Sink sink) : m_sink(std::move(sink)) {}

char *CsvWriter::reserve(qsizetype bytes) {
    if (m_used > 0 && m_used + bytes > BlockSize)
        flush();
    if (m_block.size() < m_used + bytes)
        m_block.resize(std::max(BlockSize, m_used + bytes));
    return m_block.data() + m_used;
}

void CsvWriter::flush() {
    if (m_used > 0)
        m_ok = m_sink(QByteArrayView(m_block.constData(), m_used)) && m_ok;
    m_used = 0;
}

void CsvWriter::writeHeader() {
    char *p = reserve(Header.size());
    std::memcpy(p, Header.constData(), size_t(Header.size()));
    m_used += Header.size();
}

void CsvWriter::writeRecord(const TOrvex2DataRec &r) {
    const PositionKind kind = positionKind(r.TkType);
    const QByteArray fields = recordFields(r, kind);
    const int rows = r.shownReadings();
    char *const start = reserve(rows * (fields.size() + 2 * MaxNumberBytes + 2));
    char *p = start;
    for (int i = 0; i < rows; ++i) {
        const TSensorReading &s = r.SensorData[i];
        std::memcpy(p, fields.constData(), size_t(fields.size()));
        p = writePosition(p + fields.size(), s.SensorDistance, kind);
        *p++ = ',';
        p = writeTemperature(p, s.SensorVal);
        *p++ = '\n';
    }
    m_used += p - start;
}

bool CsvWriter::finish() {
    flush();
    return m_ok;
}

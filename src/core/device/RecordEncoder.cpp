/*
 * Encodes a scenario's stored record into the controller's byte layout: a 30-byte metadata block
 * holding the length, numbers, a ten-code label and the time, and data groups of six-byte
 * readings. Text is first converted to Windows-1251 and then mapped through a range table to
 * controller codes. Chain records and logger records differ in the metadata tail and in the
 * reading format: chain readings carry a little-endian float, and logger readings carry a
 * big-endian integer in hundredths. Metadata and Group are independent of each other and can be
 * called in any order.
 */
#include "RecordEncoder.h"

#include "util/Cp1251Codec.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace RecordEncoder {

namespace {

struct CodeRange {
    quint8 firstAnsi, lastAnsi, firstCode;
};

// Windows-1251 ranges and the controller codes they map to.
constexpr CodeRange EncodingRanges[] = {
    {0x20, 0x2F, 0x40}, {0x30, 0x39, 0x5E}, {0x3A, 0x3A, 0x51}, {0x3C, 0x40, 0x52},
    {0x41, 0x5A, 0x1F}, {0x5C, 0x5C, 0x50}, {0x78, 0x78, 0x5C}, {0x7E, 0x7E, 0x57},
    {0x95, 0x95, 0x59}, {0xA4, 0xA4, 0x5D}, {0xA5, 0xA5, 0x5B}, {0xA7, 0xA7, 0x3B},
    {0xAA, 0xAA, 0x58}, {0xB9, 0xB9, 0x5A}, {0xC0, 0xC8, 0x00}, {0xCA, 0xDF, 0x09},
};

constexpr quint8 BlankCode = 0x40;
constexpr quint8 ChainRecordMark = 0x52; // 'R'

void putLe32(QByteArray &bytes, int at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

void putBe16(QByteArray &bytes, int at, quint16 value) {
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value & 0xFF);
}

// Byte 0 holds the position and bytes 1 to 4 hold the float's bit image. Byte 5 stays zero. A
// reading marked noValue is sent as a quiet NaN instead of its temperature.
QByteArray chainReading(const VirtualReading &r) {
    QByteArray entry(ReadingSize, '\0');
    entry[0] = char(quint8(r.position));
    const float value = r.noValue ? std::numeric_limits<float>::quiet_NaN() : float(r.temperature);
    quint32 image;
    std::memcpy(&image, &value, sizeof image);
    for (int i = 0; i < 4; ++i)
        entry[1 + i] = char((image >> (8 * i)) & 0xFF); // least significant byte first
    return entry;
}

// Bytes 0 and 5 stay zero. The temperature is scaled by 100 and rounded, so 21.37 becomes 2137,
// which is 0x08 0x59 at bytes 1 and 2. A negative value such as -0.5 becomes -50 and is stored in
// two's complement as 0xFF 0xCE.
QByteArray loggerReading(const VirtualReading &r) {
    QByteArray entry(ReadingSize, '\0');
    putBe16(entry, 1, quint16(qint16(std::lround(r.temperature * 100.0))));
    putBe16(entry, 3, quint16(r.position));
    return entry;
}

} // namespace

quint8 DeviceCode(QChar ch) {
    const quint8 ansi = quint8(Cp1251::fromUnicode(ch));
    // A '?' byte that came from any character other than '?' itself gets the blank code.
    if (ansi == quint8('?') && ch != u'?')
        return BlankCode;
    // A byte inside a range maps to firstCode plus its distance from firstAnsi. A byte that falls
    // in no range drops through to the blank.
    for (const CodeRange &range : EncodingRanges)
        if (ansi >= range.firstAnsi && ansi <= range.lastAnsi)
            return quint8(range.firstCode + (ansi - range.firstAnsi));
    return BlankCode;
}

QByteArray Label(const QString &text) {
    QByteArray codes(10, char(BlankCode));
    for (int i = 0; i < qMin(10, int(text.size())); ++i)
        codes[i] = char(DeviceCode(text[i]));
    return codes;
}

// A negative length means the scenario gives no override.
quint32 RecordLength(const VirtualRecord &record) {
    if (record.length >= 0)
        return quint32(record.length);
    return quint32(MetadataSize + ReadingSize * record.readings.size());
}

QByteArray Metadata(const VirtualRecord &record) {
    QByteArray bytes(MetadataSize, '\0');
    // Layout: the length is little-endian at bytes 0 to 3 and tkNum is little-endian at 4 to 5.
    // The sensor count is at 6, the label at 7 to 16, the time at 17 to 22 and tkType at 23. The
    // tail starts at 24.
    putLe32(bytes, 0, RecordLength(record));
    bytes[4] = char(record.tkNum & 0xFF);
    bytes[5] = char(record.tkNum >> 8);
    // A negative sensorCount means the number of readings is used instead. The byte is capped, so
    // 300 readings give 255.
    const int sensors = record.sensorCount >= 0 ? record.sensorCount : int(record.readings.size());
    bytes[6] = char(quint8(qMin(sensors, 255)));
    bytes.replace(7, 10, Label(record.label));
    const RawDateTime &t = record.time;
    // The year is stored minus 2000, so it fits the byte only from 2000 to 2255.
    bytes[17] = char(quint8(t.year - 2000));
    bytes[18] = char(quint8(t.month));
    bytes[19] = char(quint8(t.day));
    bytes[20] = char(quint8(t.hour));
    bytes[21] = char(quint8(t.minute));
    bytes[22] = char(quint8(t.second));
    bytes[23] = char(record.tkType);
    // Logger records put errCode, vcc, measPeriod and measCount in bytes 24 to 29. Chain records
    // put the mark at 24 and leave 25 to 29 zero.
    if (record.logger) {
        bytes[24] = char(record.errCode);
        putBe16(bytes, 25, record.vcc);
        bytes[27] = char(record.measPeriod);
        putBe16(bytes, 28, record.measCount);
    } else {
        bytes[24] = char(ChainRecordMark);
    }
    return bytes;
}

int GroupCount(const VirtualRecord &record) {
    // Rounds up: 17 readings give (17 + 7) / 8 = 3 groups, and no readings give 0.
    return int((record.readings.size() + ReadingsPerGroup - 1) / ReadingsPerGroup);
}

QByteArray Group(const VirtualRecord &record, int group) {
    QByteArray bytes;
    if (group < 1 || group > GroupCount(record))
        return bytes;
    // For group 3 of 17 readings, first is 16 and last is min(24, 17) = 17, so the group is one
    // reading of 6 bytes.
    const int first = (group - 1) * ReadingsPerGroup;
    const int last = qMin(first + ReadingsPerGroup, int(record.readings.size()));
    for (int i = first; i < last; ++i)
        bytes += record.logger ? loggerReading(record.readings[i]) : chainReading(record.readings[i]);
    return bytes;
}

} // namespace RecordEncoder

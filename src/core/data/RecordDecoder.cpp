/*
 * Turns a controller's raw record bytes into a TOrvex2DataRec in two steps: DecodeRecordMetadata
 * fills the header fields and empties SensorData, then DecodeSensorGroup is called for each group
 * and appends its readings. GroupPlan says how many groups of up to eight six-byte readings a data
 * size gives. Every byte read goes through byteAt, which answers 0 past the end, so short input
 * yields zero fields instead of a read out of range. WriteRecordDump writes the finished record to
 * the dump log.
 */
#include "RecordDecoder.h"

#include "DeviceCharset.h"
#include "util/DateTimeText.h"
#include "util/StringFunc.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr int ReadingBytes = 6;
constexpr int GroupSize = 8;
constexpr quint8 ChainMarker = 0x52; // the letter R

quint8 byteAt(QByteArrayView data, qsizetype i) {
    return i < data.size() ? quint8(data[i]) : 0;
}

// Little-endian: the bytes 0x34, 0x12 give 0x1234; be16 reads the same pair the other way round.
quint16 le16(QByteArrayView d, int i) {
    return quint16(byteAt(d, i) | (byteAt(d, i + 1) << 8));
}
quint16 be16(QByteArrayView d, int i) {
    return quint16((byteAt(d, i) << 8) | byteAt(d, i + 1));
}
quint32 le32(QByteArrayView d, int i) {
    return quint32(le16(d, i)) | (quint32(le16(d, i + 2)) << 16);
}

// "Запись № 5, коса № 17, датчиков: 8, метка косы: LABEL"
QString recordIdentity(const TOrvex2DataRec &r) {
    return QStringLiteral("Запись № %1, коса № %2, датчиков: %3, метка косы: ")
               .arg(r.MeasNum)
               .arg(r.TkNum)
               .arg(r.SensorCount) +
           r.LTkLabel;
}

struct RawDate {
    int year, month, day, hour, minute, second;

    // A date QDate rejects or a time field out of range gives an invalid QDateTime, which the
    // caller replaces.
    QDateTime toMeasTime() const {
        const QDate date(year, month, day);
        const bool valid = date.isValid() && hour < 24 && minute < 60 && second < 60;
        return valid ? MeasDateTime(date, QTime(hour, minute, second)) : QDateTime();
    }
    // Raw, unpadded numbers, so an impossible date is logged as it was received.
    QString text() const {
        return QStringLiteral("%1.%2.%3 %4:%5:%6")
            .arg(day)
            .arg(month)
            .arg(year)
            .arg(hour)
            .arg(minute)
            .arg(second);
    }
};

RawDate rawDateOf(QByteArrayView d) {
    // The year byte counts from 2000: 25 gives 2025.
    return {byteAt(d, 17) + 2000, byteAt(d, 18), byteAt(d, 19), byteAt(d, 20), byteAt(d, 21), byteAt(d, 22)};
}

// DataSize 0 or SensorCount 0 is refused, as is anything above the two limits.
bool isAccepted(const TOrvex2DataRec &r) {
    return r.DataSize >= 1 && r.DataSize <= MaxRecordDataSize && r.SensorCount >= 1 &&
           r.SensorCount <= MaxSensorCount;
}

QString measTimeText(const TOrvex2DataRec &r, const FormatSettings &fs) {
    return FormatDateTimePattern(QStringLiteral("dd/mm/yyyy hh:nn:ss"), r.MeasTime, fs);
}

} // namespace

// Example: dataSize 62 gives 10 readings (the 2 spare bytes are dropped) and 2 groups.
GroupPlan GroupPlan::forDataSize(quint32 dataSize) {
    GroupPlan plan;
    plan.readings = int(dataSize / ReadingBytes);
    plan.groups = (plan.readings + GroupSize - 1) / GroupSize;
    return plan;
}

// Every group holds 8 except a short last one: with 10 readings group 1 has 8 and group 2 has 2; g
// outside 1 to groups gives 0.
int GroupPlan::entriesInGroup(int g) const {
    if (g < 1 || g > groups)
        return 0;
    const int rest = readings % GroupSize;
    return (g == groups && rest != 0) ? rest : GroupSize;
}

float BytesToSingle(quint8 b0, quint8 b1, quint8 b2, quint8 b3) {
    const quint32 bits = quint32(b0) | (quint32(b1) << 8) | (quint32(b2) << 16) | (quint32(b3) << 24);
    return std::bit_cast<float>(bits);
}

bool DecodeRecordMetadata(QByteArrayView data, quint8 replyDataCount, quint32 replyRecordNumber,
                          TOrvex2DataRec &record, const RecordLog &log, const QString &prefix) {
    record.MeasNum = replyRecordNumber;
    // If the reply's count exceeds the size field, the unsigned subtraction wraps to a huge value,
    // which isAccepted then refuses.
    record.DataSize = le32(data, 0) - quint32(replyDataCount);
    record.TkNum = le16(data, 4);
    record.SensorCount = byteAt(data, 6);
    record.TkType = byteAt(data, 23);
    // Any byte other than ChainMarker makes a logger record, and for a logger the same byte is
    // kept as LErrCode.
    record.RecordType = byteAt(data, 24) == ChainMarker ? ChainRecordType : LoggerRecordType;
    // The label is the ten bytes from offset 7, converted by DeviceTextToAnsi.
    QByteArray labelCodes(10, '\0');
    for (int i = 0; i < 10; ++i)
        labelCodes[i] = char(byteAt(data, 7 + i));
    record.LTkLabel = DeviceTextToAnsi(labelCodes);

    const RawDate raw = rawDateOf(data);
    record.MeasTime = raw.toMeasTime();
    // The flag is taken before the placeholder is set, since the placeholder time is itself valid.
    const bool impossibleDate = !record.MeasTime.isValid();
    if (impossibleDate)
        record.MeasTime = InvalidMeasTime();

    // A refused record is logged with its identity and time, and false comes back before the
    // logger fields or readings are touched.
    if (!isAccepted(record)) {
        log.line(prefix + QStringLiteral("= некорректные данные == ") + recordIdentity(record));
        log.dump(measTimeText(record, log.fs), XDataFileName);
        return false;
    }
    if (impossibleDate)
        log.line(prefix + QStringLiteral("= некорректная дата/время ") + raw.text() + QStringLiteral(" == ") +
                 recordIdentity(record));

    if (record.isLogger()) {
        record.LErrCode = byteAt(data, 24);
        record.LVcc = be16(data, 25);
        record.LMeasPeriod = byteAt(data, 27);
        record.LMeasCount = be16(data, 28);
    } else {
        record.LErrCode = 0;
        record.LVcc = 0;
        record.LMeasPeriod = 0;
        record.LMeasCount = 0;
    }
    record.SensorData.clear();
    return true;
}

int DecodeSensorGroup(QByteArrayView data, TOrvex2DataRec &record, int k, int g, const RecordLog &log) {
    // Only whole six-byte entries are decoded: k = 8 with 40 bytes yields 6.
    const int complete = std::min<int>(k, int(data.size() / ReadingBytes));
    for (int i = 0; i < complete; ++i) {
        const QByteArrayView e = data.sliced(qsizetype(i) * ReadingBytes, ReadingBytes);
        TSensorReading reading;
        if (record.isLogger()) {
            // A logger entry holds big-endian signed hundredths in bytes 1 and 2, so 0x08, 0x52
            // give 2130 and 21.3; the distance is in bytes 3 and 4.
            reading.SensorVal = float(qint16(be16(e, 1)) / 100.0);
            reading.SensorDistance = qint16(be16(e, 3));
        } else {
            // A chain entry's byte 0 is scaled by 10 for TkType 1 and by 100 otherwise; its value
            // is the little-endian single in bytes 1 to 4.
            reading.SensorDistance = qint16(byteAt(e, 0) * (record.TkType == 1 ? 10 : 100));
            reading.SensorVal = BytesToSingle(byteAt(e, 1), byteAt(e, 2), byteAt(e, 3), byteAt(e, 4));
            // Infinities are refused as well: they could be neither shown nor written to a file.
            if (!std::isfinite(reading.SensorVal)) {
                reading.SensorVal = NoValueTemperature;
                // The sensor number logged is the index within this group, counted from 0.
                log.line(QStringLiteral("Ошибка некорректные данные датчика № %1 записи № %2 группа № %3")
                             .arg(i)
                             .arg(record.MeasNum)
                             .arg(g));
            }
        }
        record.SensorData.append(reading);
    }
    return complete;
}

// Does nothing unless logging is enabled; for a logger record the head line adds the logger
// fields.
void WriteRecordDump(const TOrvex2DataRec &r, const RecordLog &log, const QString &prefix) {
    if (!log.loggingEnabled())
        return;
    QString head = QStringLiteral("=== Запись № %1, коса № %2, датчиков: %3")
                       .arg(r.MeasNum)
                       .arg(r.TkNum)
                       .arg(r.SensorCount);
    if (r.isLogger())
        head +=
            QStringLiteral(", логгер: ") + r.LTkLabel +
            QStringLiteral(", Код ошибки: %1, Напряжение: %2, Период изм: %3, Кол-во измерений в логгере: %4")
                .arg(r.LErrCode)
                .arg(r.LVcc)
                .arg(r.LMeasPeriod)
                .arg(r.LMeasCount);
    else
        head += QStringLiteral(", метка косы: ") + r.LTkLabel;
    log.dump(prefix + head, XDataFileName);
    log.dump(measTimeText(r, log.fs), XDataFileName);
    for (const TSensorReading &s : r.SensorData) {
        // Logger values are rounded to whole numbers for the dump; chain values go through
        // FloatToStr with the log's format settings.
        const QString t = r.isLogger() ? QString::number(qint64(std::nearbyint(double(s.SensorVal))))
                                       : FloatToStr(double(s.SensorVal), log.fs);
        log.dump(QStringLiteral("Id=%1, T=%2; ").arg(s.SensorDistance).arg(t), XDataFileName);
    }
}

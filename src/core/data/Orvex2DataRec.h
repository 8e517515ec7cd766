#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <algorithm>

// One sensor reading of a record. SensorDistance is read after the record's TkType: a sensor
// number × 100 (TkType 0 and 3) or a distance in centimetres (TkType 1 and 2).
struct TSensorReading {
    qint16 SensorDistance = 0;
    float SensorVal = 0.0f;

    bool operator==(const TSensorReading &) const = default;
};

// The temperature kept for a reading whose four bytes are no number.
inline constexpr float NoValueTemperature = -273.0f;

// Record types of RecordType.
inline constexpr quint8 ChainRecordType = 0;
inline constexpr quint8 LoggerRecordType = 1;

// Measurement times are wall-clock times of the controller with no time zone; they are kept as
// UTC date-times so that no daylight-saving rule can move or reject them.
inline QDateTime MeasDateTime(const QDate &date, const QTime &time) {
    return QDateTime(date, time, Qt::UTC);
}

// The moment given to a record whose date bytes form no valid date: 0001-01-01 01:01:01.
inline QDateTime InvalidMeasTime() {
    return MeasDateTime(QDate(1, 1, 1), QTime(1, 1, 1));
}

// One measurement record: a chain record or a radio-logger record, downloaded, polled or read
// back from a data file. A value: copies carry their own label and readings.
struct TOrvex2DataRec {
    quint8 RecordType = ChainRecordType;
    quint32 MeasNum = 0;
    quint32 DataSize = 0;
    quint8 TkType = 0;
    quint16 TkNum = 0;
    quint8 SensorCount = 0;
    QString LTkLabel;
    QDateTime MeasTime;
    // Logger fields; a chain record keeps them at 0.
    quint8 LErrCode = 0;
    quint16 LVcc = 0;
    quint8 LMeasPeriod = 0;
    quint16 LMeasCount = 0;
    QList<TSensorReading> SensorData;

    bool isLogger() const { return RecordType != ChainRecordType; }

    // How many readings may be walked: SensorCount, but never past the readings held. Every
    // consumer that walks "the first SensorCount readings" uses this bound.
    int shownReadings() const { return std::min<int>(SensorCount, int(SensorData.size())); }

    bool operator==(const TOrvex2DataRec &) const = default;
};

/*
 * Builds byte and record inputs for the data tests. Metadata packs the 30-byte data area of a
 * metadata reply from its fields. record() makes a complete chain or logger record whose label,
 * chain number, time and readings all follow from its arguments, so tests can predict the exact
 * text a file will hold.
 */
#pragma once

#include "data/DeviceCharset.h"
#include "data/Orvex2DataRec.h"
#include "util/DateTimeText.h"

#include <QByteArray>
#include <QString>

// Byte and record fixtures shared by the data tests.
namespace Fixtures {

// The data area of a metadata reply.
struct Metadata {
    quint32 recordLength = 30 + 48;
    quint16 tkNum = 17;
    quint8 sensorCount = 8;
    QString label = QStringLiteral("ПС 12");
    quint8 year = 24, month = 3, day = 15, hour = 10, minute = 5, second = 0;
    quint8 tkType = 0;
    quint8 marker = 0x52; // R for a chain record, the error code of a logger record
    quint16 vcc = 365;
    quint8 period = 6;
    quint16 count = 1234;

    // Byte order is mixed: recordLength and tkNum go low byte first, and vcc and count go high
    // byte first. With the defaults, recordLength 78 gives 4E 00 00 00, vcc 365 gives 01 6D at
    // offsets 25 and 26, and count 1234 gives 04 D2 at 28 and 29.
    QByteArray bytes() const {
        QByteArray d(30, '\0');
        for (int i = 0; i < 4; ++i)
            d[i] = char(recordLength >> (8 * i));
        d[4] = char(tkNum & 0xFF);
        d[5] = char(tkNum >> 8);
        d[6] = char(sensorCount);
        // The label is padded with blanks to ten characters before conversion and fills offsets 7
        // to 16.
        d.replace(7, 10, AnsiTextToDevice(label.leftJustified(10, u' ')));
        const quint8 date[6] = {year, month, day, hour, minute, second};
        for (int i = 0; i < 6; ++i)
            d[17 + i] = char(date[i]);
        d[23] = char(tkType);
        d[24] = char(marker);
        d[25] = char(vcc >> 8);
        d[26] = char(vcc & 0xFF);
        d[27] = char(period);
        d[28] = char(count >> 8);
        d[29] = char(count & 0xFF);
        return d;
    }
};

inline TSensorReading reading(int distance, float value) {
    return TSensorReading{qint16(distance), value};
}

// A record as the download or the reader hands it on.
inline TOrvex2DataRec record(quint32 measNum, quint8 tkType, int readings, bool logger = false) {
    TOrvex2DataRec r;
    r.RecordType = logger ? LoggerRecordType : ChainRecordType;
    r.MeasNum = measNum;
    r.TkType = tkType;
    // The chain number is 100 plus the measurement number, so record 8 carries 108, which a logger
    // line shows as its chain number.
    r.TkNum = quint16(100 + measNum);
    r.SensorCount = quint8(readings);
    r.DataSize = quint32(readings * 6);
    r.LTkLabel = logger ? QStringLiteral("ЛОГГЕР %1").arg(measNum).leftJustified(10, u' ')
                        : QStringLiteral("КОСА-%1").arg(measNum).leftJustified(10, u' ');
    // The seconds follow measNum modulo 60, so record 7 is stamped 10:05:07.
    r.MeasTime = MeasDateTime(QDate(2024, 3, 15), QTime(10, 5, int(measNum % 60)));
    if (logger) {
        r.LErrCode = 3;
        r.LVcc = 365;
        r.LMeasPeriod = 6;
        r.LMeasCount = 1234;
    }
    for (int i = 0; i < readings; ++i)
        r.SensorData.append(reading((i + 1) * (tkType == 1 ? 10 : 100), float(-5.25 + i * 0.5)));
    return r;
}

} // namespace Fixtures

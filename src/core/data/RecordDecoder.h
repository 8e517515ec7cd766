#pragma once

#include "Orvex2DataRec.h"
#include "RecordLog.h"

#include <QByteArrayView>
#include <QString>

// Decoding of the controller's record replies. Both work on the data area of a reply (the bytes
// after the reply header) and need no device, so they are tested from byte fixtures.

// Readings and groups of a record: n = DataSize div 6 readings, fetched in groups of 8, the last
// group holding n mod 8 when that is not 0.
struct GroupPlan {
    int readings = 0;
    int groups = 0;

    static GroupPlan forDataSize(quint32 dataSize);
    // Entries of the 1-based group g.
    int entriesInGroup(int g) const;
};

// Upper bounds of an accepted record.
inline constexpr quint32 MaxRecordDataSize = 1000;
inline constexpr int MaxSensorCount = 102;

// Fills the record from a metadata reply and answers whether it is accepted. A rejected record
// is logged (prefix in front) and must not be used. An accepted record has no readings yet.
// Bytes missing from a short data area read as 0.
bool DecodeRecordMetadata(QByteArrayView data, quint8 replyDataCount, quint32 replyRecordNumber,
                          TOrvex2DataRec &record, const RecordLog &log, const QString &prefix = QString());

// Appends the k entries of data group g (1-based) to the record's readings. Only entries the
// data area holds completely are taken; answers how many were appended.
int DecodeSensorGroup(QByteArrayView data, TOrvex2DataRec &record, int k, int g, const RecordLog &log);

// The single whose memory image, least significant byte first, is b0 b1 b2 b3.
float BytesToSingle(quint8 b0, quint8 b1, quint8 b2, quint8 b3);

// Writes the lines of a finished record to "xData.txt" while logging is on.
void WriteRecordDump(const TOrvex2DataRec &record, const RecordLog &log, const QString &prefix = QString());

inline const QString XDataFileName = QStringLiteral("xData.txt");

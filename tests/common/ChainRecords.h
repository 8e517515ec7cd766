#pragma once

#include "data/Orvex2DataRec.h"

#include <QDateTime>

// A record of chain 7 "КОСА-1" with two readings (1.5 at 1 m, 2.5 at 2 m), taken on 05.03.2024 at
// 10:00 plus measNum minutes (UTC).
inline TOrvex2DataRec chainRecord(quint32 measNum) {
    TOrvex2DataRec r;
    r.MeasNum = measNum;
    r.TkNum = 7;
    r.LTkLabel = QStringLiteral("КОСА-1    ");
    r.MeasTime = QDateTime(QDate(2024, 3, 5), QTime(10, int(measNum)), Qt::UTC);
    r.SensorData = {TSensorReading{100, 1.5f}, TSensorReading{200, 2.5f}};
    r.SensorCount = 2;
    r.DataSize = 12;
    return r;
}

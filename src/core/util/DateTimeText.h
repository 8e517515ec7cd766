#pragma once

#include "FormatSettings.h"

#include <QDateTime>
#include <QString>

// Date-time patterns of the program: yyyy year, mm month, dd day, hh hour, nn minute, ss second,
// zzz milliseconds; "/" prints the date separator and ":" the time separator of the settings.
// Any other character is copied as it is.
QString FormatDateTimePattern(const QString &pattern, const QDateTime &value, const FormatSettings &fs);

// Date-times as the controller's files count them: days since 1899-12-30 00:00, the fraction
// being the time of day.
double DateTimeToDays(const QDateTime &value);
QDateTime DaysToDateTime(double days);

#pragma once

#include "FormatSettings.h"

#include <QDateTime>
#include <QString>

// Date-time patterns of the program: yyyy year, mm month, dd day, hh hour, nn minute, ss second,
// zzz milliseconds; "/" prints the date separator and ":" the time separator of the settings.
// Any other character is copied as it is.
QString FormatDateTimePattern(const QString &pattern, const QDateTime &value, const FormatSettings &fs);

// Wall-clock values (a measurement time, the controller's clock, the PC's clock as it reads) are
// kept as date-times in UTC: they carry no time zone, and in UTC no daylight-saving rule can skip
// or repeat an hour, so 31.03.2024 02:30 exists and compares like any other time.
// An invalid date-time when the date or the time is not valid (31.02, 24:00).
QDateTime WallClock(const QDate &date, const QTime &time);
// The date and the time of day that value shows, as a wall-clock value.
QDateTime AsWallClock(const QDateTime &value);

// Date-times as the controller's files count them: days since 1899-12-30 00:00, the fraction
// being the time of day. The day count is taken from the date and time the value shows; the
// date-time made from a count is a wall-clock value.
double DateTimeToDays(const QDateTime &value);
QDateTime DaysToDateTime(double days);

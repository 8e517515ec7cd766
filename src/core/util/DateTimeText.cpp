/*
 * Formats date-times by the program's patterns and converts between wall-clock values and the day
 * counts of the controller's files. Every value built here goes through WallClock, so it is in UTC
 * and invalid when its date or time is invalid.
 */
#include "DateTimeText.h"

#include <cmath>

namespace {

// 30.12.1899, constant-initialised so that other constants may count days from it.
constexpr QDate DayZero = QDate::fromJulianDay(2415019);
constexpr qint64 MsPerDay = 24LL * 60 * 60 * 1000;

QString twoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0'));
}

} // namespace

QString FormatDateTimePattern(const QString &pattern, const QDateTime &value, const FormatSettings &fs) {
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    int i = 0;
    // Matching ignores case, so "YYYY" and "HH" work too; i moves on only when the token matches.
    auto takes = [&](QLatin1StringView token) {
        if (pattern.mid(i, token.size()).compare(token, Qt::CaseInsensitive) != 0)
            return false;
        i += int(token.size());
        return true;
    };
    // "mm" is always the month and "nn" the minute: with a '.' time separator, "hh:nn" prints
    // 14:05 as "14.05".
    while (i < pattern.size()) {
        if (takes(QLatin1StringView("yyyy")))
            out += QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'));
        else if (takes(QLatin1StringView("mm")))
            out += twoDigits(d.month());
        else if (takes(QLatin1StringView("dd")))
            out += twoDigits(d.day());
        else if (takes(QLatin1StringView("hh")))
            out += twoDigits(t.hour());
        else if (takes(QLatin1StringView("nn")))
            out += twoDigits(t.minute());
        else if (takes(QLatin1StringView("ss")))
            out += twoDigits(t.second());
        else if (takes(QLatin1StringView("zzz")))
            out += QStringLiteral("%1").arg(t.msec(), 3, 10, QChar(u'0'));
        else {
            const QChar ch = pattern.at(i++);
            out += ch == u'/' ? fs.dateSeparator : ch == u':' ? fs.timeSeparator : ch;
        }
    }
    return out;
}

QDateTime WallClock(const QDate &date, const QTime &time) {
    // QDateTime would take an invalid time as midnight.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

QDateTime AsWallClock(const QDateTime &value) {
    return WallClock(value.date(), value.time());
}

double DateTimeToDays(const QDateTime &value) {
    // 31.12.1899 12:00 is 1 day after day zero plus a fraction of 0.5, which gives 1.5.
    const qint64 days = DayZero.daysTo(value.date());
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(MsPerDay);
    return double(days) + fraction;
}

QDateTime DaysToDateTime(double days) {
    // The whole part counts days; the fraction is the time of day even for dates before day zero.
    const double whole = std::trunc(days);
    // The fraction is taken as an absolute value: -1.25 gives whole -1 and 6 hours, which is
    // 29.12.1899 06:00.
    const qint64 ms = std::llround(std::fabs(days - whole) * double(MsPerDay));
    QDate date = DayZero.addDays(qint64(whole));
    // A fraction that rounds up to a full day gives 23:59:59.999 of the same day instead of an
    // invalid time.
    QTime time = QTime::fromMSecsSinceStartOfDay(int(std::min(ms, MsPerDay - 1)));
    return WallClock(date, time);
}

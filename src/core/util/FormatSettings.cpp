/*
 * Builds FormatSettings from the system locale or from the separators given, and derives the date
 * and time patterns from those separators.
 */
#include "FormatSettings.h"

#include <QLocale>

namespace {

// The first character of a locale pattern that is neither a letter nor a quote nor a blank.
QChar separatorOf(const QString &pattern, QChar fallback) {
    // "dd.MM.yyyy" gives '.', and "HH:mm:ss" gives ':'.
    for (QChar ch : pattern)
        if (!ch.isLetter() && ch != u'\'' && !ch.isSpace())
            return ch;
    return fallback;
}

} // namespace

FormatSettings FormatSettings::fromSystem() {
    const QLocale locale = QLocale::system();
    FormatSettings fs;
    const QString decimal = locale.decimalPoint();
    // An empty locale string falls back to '.' for the decimal separator and to a blank for the
    // group separator.
    fs.decimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal.front();
    const QString group = locale.groupSeparator();
    fs.thousandSeparator = group.isEmpty() ? QChar(u' ') : group.front();
    fs.dateSeparator = separatorOf(locale.dateFormat(QLocale::ShortFormat), u'.');
    fs.timeSeparator = separatorOf(locale.timeFormat(QLocale::LongFormat), u':');
    // The pattern is written in the program's own tokens, not in those of QLocale: a '/' separator
    // gives "dd/mm/yyyy".
    fs.shortDateFormat = QStringLiteral("dd%1mm%1yyyy").arg(fs.dateSeparator);
    fs.longTimeFormat = QStringLiteral("hh%1mm%1ss").arg(fs.timeSeparator);
    return fs;
}

// thousandSeparator keeps its default blank.
FormatSettings FormatSettings::with(QChar decimal, QChar date, QChar time) {
    FormatSettings fs;
    fs.decimalSeparator = decimal;
    fs.dateSeparator = date;
    fs.timeSeparator = time;
    fs.shortDateFormat = QStringLiteral("dd%1mm%1yyyy").arg(date);
    fs.longTimeFormat = QStringLiteral("hh%1mm%1ss").arg(time);
    return fs;
}

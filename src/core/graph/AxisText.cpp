/*
 * Turns graph numbers and titles into axis texts: values are rounded to thousandths and written
 * with grouped digits and the configured separators. Unit suffixes are cut from titles at the
 * first comma, and labels are cut at the first line break.
 */
#include "AxisText.h"

#include "GraphScale.h"

#include <QRegularExpression>
#include <cmath>

QString FormatAxisValue(double value, const FormatSettings &fs) {
    const double rounded = RoundHalfEven(value * 1000) / 1000;
    // Values that round to zero, such as -0.0004, give "0" with no sign.
    if (rounded == 0)
        return QStringLiteral("0");
    QString digits = QString::number(std::abs(rounded), 'f', 3);
    while (digits.endsWith(u'0'))
        digits.chop(1);
    if (digits.endsWith(u'.'))
        digits.chop(1);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // E.g. 1234.5678 becomes "1234.568", and "1234" gets the thousands separator after its first
    // digit.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, fs.thousandSeparator);
    QString text = rounded < 0 ? QStringLiteral("-") + whole : whole;
    if (!fraction.isEmpty())
        text += fs.decimalSeparator + fraction;
    return text;
}

QString UnitSuffixOf(const QString &axisTitle) {
    const qsizetype comma = axisTitle.indexOf(u',');
    return comma < 0 ? QString() : axisTitle.mid(comma + 1);
}

QString FirstLine(const QString &text) {
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

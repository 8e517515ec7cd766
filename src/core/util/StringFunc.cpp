/*
 * Reads and writes real numbers under the decimal separator of a FormatSettings, and also removes
 * blanks and pads text. StrToFloat trims the text and first tries plainDecimal, a quick exact path
 * for short plain decimals. When that declines, it uses fullConversion, which rewrites the text
 * into the ASCII form std::from_chars reads and falls back to Qt's conversion when from_chars
 * refuses it. IsFloatStr checks the characters more strictly and then passes the text to the same
 * StrToFloat. FormatFixed and FloatToStr format with Qt, which always writes a point, then swap
 * that point for the settings' separator.
 */
#include "StringFunc.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

QString RemoveSpaces(const QString &text) {
    QString out = text;
    out.remove(QChar(u' '));
    return out;
}

namespace {

bool isDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

// Every character a digit or the decimal separator, after an optional leading minus.
bool passesMantissaRule(const QString &s, QChar decimal) {
    // A lone "-" and a text with two separators such as "1,2,3" both pass this rule; the
    // conversion that IsFloatStr runs afterwards refuses them. A leading plus fails here, although
    // StrToFloat reads it.
    const int start = s.startsWith(u'-') ? 1 : 0;
    for (int i = start; i < s.size(); ++i)
        if (!isDigit(s[i]) && s[i] != decimal)
            return false;
    return true;
}

bool passesExponentRule(const QString &s) {
    const int start = (s.startsWith(u'+') || s.startsWith(u'-')) ? 1 : 0;
    for (int i = start; i < s.size(); ++i)
        if (!isDigit(s[i]))
            return false;
    return true;
}

} // namespace

bool IsFloatStr(const QString &text, const FormatSettings &fs) {
    // Blanks anywhere are removed before any check, so "1 234,5" is checked and read as "1234,5".
    const QString s = RemoveSpaces(text);
    // The last E or e splits the text, so "1,5e-3" gives mantissa "1,5" and exponent "-3". In
    // "1e2e3" the mantissa "1e2" keeps a letter and fails the mantissa rule.
    const int e = std::max(s.lastIndexOf(u'E'), s.lastIndexOf(u'e'));
    if (e >= 0) {
        const QString mantissa = s.left(e);
        const QString exponent = s.mid(e + 1);
        // "e5" and "1e" each leave one side empty.
        if (mantissa.isEmpty() || exponent.isEmpty())
            return false;
        if (!passesMantissaRule(mantissa, fs.decimalSeparator) || !passesExponentRule(exponent))
            return false;
    } else if (s.isEmpty() || !passesMantissaRule(s, fs.decimalSeparator)) {
        return false;
    }
    // The rules only screen the shape; the conversion decides, so a value beyond double range also
    // fails.
    bool ok = false;
    StrToFloat(s, fs, &ok);
    return ok;
}

FormatSettings FixedFormatSettings() {
    // Starting from the system settings, every field not set below keeps its system value.
    FormatSettings fs = FormatSettings::fromSystem();
    fs.thousandSeparator = u' ';
    fs.decimalSeparator = u',';
    fs.dateSeparator = u'.';
    fs.timeSeparator = u':';
    fs.shortDateFormat = QStringLiteral("dd.mm.yyyy");
    fs.longTimeFormat = QStringLiteral("hh:mm:ss");
    return fs;
}

QString PadStr(const QString &text, QChar fill, int width, bool left) {
    // PadStr("7", '0', 3, true) gives "007"; a width of zero or less leaves the text unchanged.
    const int missing = width - int(text.size());
    if (missing <= 0)
        return text;
    const QString pad(missing, fill);
    return left ? pad + text : text + pad;
}

namespace {

// A number with no blanks, no exponent and at most 15 digits: "-12,50", "7", "+0.5". Such a number
// and 10^decimals are exact doubles, so one division rounds as a full conversion does and gives
// the same value. Anything else is left to the full conversion.
std::optional<double> plainDecimal(QStringView s, QChar separator) {
    static constexpr double Pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const QChar *p = s.data();
    const QChar *const end = p + s.size();
    // The sign is noted before it is skipped; a plus has no effect.
    const bool negative = p != end && *p == u'-';
    if (p != end && (*p == u'-' || *p == u'+'))
        ++p;
    quint64 mantissa = 0;
    // Both calls add to the same mantissa, so for "12,50" the mantissa becomes 1250, with 2
    // decimals, and the result is 1250 / 100 = 12.5.
    const auto digits = [&] {
        const QChar *const first = p;
        for (; p != end && isDigit(*p); ++p)
            mantissa = mantissa * 10 + (p->unicode() - u'0');
        return p - first;
    };
    const qsizetype whole = digits();
    qsizetype decimals = 0;
    if (p != end && *p == separator) {
        ++p;
        decimals = digits();
    }
    // This refuses trailing characters, a text with no digit ("-", ","), and more than 15 digits.
    // The 15-digit limit also keeps the Pow10 index within the table. ",5" and "5," are read as
    // 0.5 and 5.
    if (p != end || whole + decimals == 0 || whole + decimals > 15)
        return std::nullopt;
    const double value = double(mantissa) / Pow10[decimals];
    return negative ? -value : value;
}

// Any other number: optional sign, digits with at most one separator, optional exponent, in the
// form from_chars takes.
std::optional<double> fullConversion(QStringView s, QChar separator) {
    QVarLengthArray<char, 64> c;
    qsizetype i = 0;
    const auto sign = [&] {
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            c.append(char(s[i++].unicode()));
    };
    const auto digits = [&] {
        int n = 0;
        for (; i < s.size() && isDigit(s[i]); ++i, ++n)
            c.append(char(s[i].unicode()));
        return n;
    };
    sign();
    int count = digits();
    // from_chars reads only a point, so with ',' as separator "1,5e3" is rewritten as "1.5e3".
    if (i < s.size() && s[i] == separator) {
        c.append('.');
        ++i;
        count += digits();
    }
    // count covers the digits on both sides of the separator, so a lone separator or "e3" is
    // refused.
    bool good = count > 0;
    if (good && i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        c.append('e');
        ++i;
        sign();
        // The exponent needs a digit: "1e" and "1e+" are refused.
        good = digits() > 0;
    }
    // Anything left over, such as a second separator or an inner blank, refuses the whole text.
    if (!good || i != s.size())
        return std::nullopt;
    // from_chars rounds as Qt does (correctly) and faster; what it refuses ("+1", a number out of
    // range) goes to Qt's conversion.
    double value = 0;
    const char *const end = c.constData() + c.size();
    const auto [stop, error] = std::from_chars(c.constData(), end, value);
    if (error != std::errc() || stop != end)
        value = QByteArrayView(c.constData(), c.size()).toDouble(&good);
    // A conversion that gives infinity is refused like one that fails.
    if (!good || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

double StrToFloat(QStringView text, const FormatSettings &fs, bool *ok) {
    // Only blanks at the ends are trimmed. For example, "  -12,50 " becomes "-12,50", which
    // plainDecimal reads as -12.5. "1,5e3" stops plainDecimal at the 'e', and fullConversion then
    // reads it as 1500. A failure returns 0.0, and ok may be null.
    const QStringView s = text.trimmed();
    std::optional<double> value = plainDecimal(s, fs.decimalSeparator);
    if (!value)
        value = fullConversion(s, fs.decimalSeparator);
    if (ok)
        *ok = value.has_value();
    return value.value_or(0.0);
}

QString FormatFixed(double value, int decimals, const FormatSettings &fs) {
    // Qt writes a point and no group separators, so one replace is enough: 3.14159 with 2 decimals
    // gives "3.14", then "3,14".
    QString s = QString::number(value, 'f', decimals);
    if (fs.decimalSeparator != u'.')
        s.replace(u'.', fs.decimalSeparator);
    return s;
}

QString FloatToStr(double value, const FormatSettings &fs) {
    // 15 significant digits in 'g' form, with trailing zeros dropped: 0.1 gives "0.1", and 1e20
    // gives "1e+20".
    QString s = QString::number(value, 'g', 15);
    if (fs.decimalSeparator != u'.')
        s.replace(u'.', fs.decimalSeparator);
    return s;
}

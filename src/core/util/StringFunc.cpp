#include "StringFunc.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>

QString RemoveSpaces(const QString &text) {
    QString out = text;
    out.remove(QChar(u' '));
    return out;
}

namespace {

bool isDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

// Every character a digit or the decimal separator, after an optional leading minus.
bool passesMantissaRule(const QString &s, QChar decimal) {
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
    const QString s = RemoveSpaces(text);
    const int e = std::max(s.lastIndexOf(u'E'), s.lastIndexOf(u'e'));
    if (e >= 0) {
        const QString mantissa = s.left(e);
        const QString exponent = s.mid(e + 1);
        if (mantissa.isEmpty() || exponent.isEmpty())
            return false;
        if (!passesMantissaRule(mantissa, fs.decimalSeparator) || !passesExponentRule(exponent))
            return false;
    } else if (s.isEmpty() || !passesMantissaRule(s, fs.decimalSeparator)) {
        return false;
    }
    bool ok = false;
    StrToFloat(s, fs, &ok);
    return ok;
}

FormatSettings FixedFormatSettings() {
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
    const int missing = width - int(text.size());
    if (missing <= 0)
        return text;
    const QString pad(missing, fill);
    return left ? pad + text : text + pad;
}

double StrToFloat(QStringView text, const FormatSettings &fs, bool *ok) {
    const QStringView s = text.trimmed();
    // The number in the form toDouble takes; on the stack for any number a file or a field holds.
    QVarLengthArray<char, 64> c;
    // Its digits as an integer and how many follow the separator, for the plain numbers below.
    quint64 mantissa = 0;
    int decimals = 0;
    qsizetype i = 0;
    auto sign = [&] {
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            c.append(char(s[i++].unicode()));
    };
    auto digits = [&] {
        int n = 0;
        while (i < s.size() && isDigit(s[i])) {
            mantissa = mantissa * 10 + (s[i].unicode() - u'0');
            c.append(char(s[i++].unicode()));
            ++n;
        }
        return n;
    };
    sign();
    int count = digits();
    if (i < s.size() && s[i] == fs.decimalSeparator) {
        c.append('.');
        ++i;
        decimals = digits();
        count += decimals;
    }
    bool good = count > 0;
    bool plain = count <= 15;
    if (good && i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        plain = false;
        c.append('e');
        ++i;
        sign();
        good = digits() > 0;
    }
    good = good && i == s.size();
    double value = 0;
    if (good && plain) {
        // At most 15 digits are an exact double, and so is 10^decimals: one division rounds as
        // a full conversion does and gives the same value.
        static constexpr double Pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        value = double(mantissa) / Pow10[decimals];
        if (c[0] == '-')
            value = -value;
    } else if (good) {
        // from_chars rounds as Qt does (correctly) and faster; what it refuses ("+1", a number
        // out of range) goes to Qt's conversion.
        const char *const end = c.constData() + c.size();
        const auto [stop, error] = std::from_chars(c.constData(), end, value);
        if (error != std::errc() || stop != end)
            value = QByteArrayView(c.constData(), c.size()).toDouble(&good);
        good = good && std::isfinite(value);
    }
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

QString FormatFixed(double value, int decimals, const FormatSettings &fs) {
    QString s = QString::number(value, 'f', decimals);
    if (fs.decimalSeparator != u'.')
        s.replace(u'.', fs.decimalSeparator);
    return s;
}

QString FloatToStr(double value, const FormatSettings &fs) {
    QString s = QString::number(value, 'g', 15);
    if (fs.decimalSeparator != u'.')
        s.replace(u'.', fs.decimalSeparator);
    return s;
}

/*
 * Turns QDoubleSpinBox into a plain number edit with no arrows and a range of ±Limit. validate,
 * valueFromText and typedValue all read text through parse, which accepts the configured
 * separator, a comma or a point as the decimal mark. textFromValue writes numbers back without
 * trailing zeros and with the configured separator.
 */
#include "BoundEdit.h"

#include <QLineEdit>

#include <cmath>

BoundEdit::BoundEdit(QChar decimalSeparator, QWidget *parent)
    : QDoubleSpinBox(parent), m_separator(decimalSeparator) {
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setDecimals(Decimals);
    setRange(-Limit, Limit);
    // Unacceptable text left in the box is replaced by the previous value.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

std::optional<double> BoundEdit::parse(const QString &text) const {
    QString plain = text.trimmed();
    plain.replace(m_separator, u'.').replace(u',', u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> BoundEdit::typedValue() const {
    const std::optional<double> value = parse(lineEdit()->text());
    if (!value || std::abs(*value) > Limit)
        return std::nullopt;
    return value;
}

void BoundEdit::restoreText(const QString &text) {
    lineEdit()->setText(text);
}

QValidator::State BoundEdit::validate(QString &text, int &) const {
    // Characters of no number are refused as typed; anything else may still become one.
    for (const QChar c : text)
        if (!c.isDigit() && c != m_separator && !QStringLiteral("+-.,eE ").contains(c))
            return QValidator::Invalid;
    const std::optional<double> value = parse(text);
    // Intermediate lets typing go on through partial texts such as "-" or "1e".
    return value && std::abs(*value) <= Limit ? QValidator::Acceptable : QValidator::Intermediate;
}

QString BoundEdit::textFromValue(double value) const {
    // 2.5 gives "2.5000000000", then "2.5"; 3.0 ends as "3"; and -0.0 is shown as "0".
    QString text = QString::number(value, 'f', Decimals);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text.replace(u'.', m_separator);
}

double BoundEdit::valueFromText(const QString &text) const {
    // A text that is not a number keeps the current value.
    return parse(text).value_or(value());
}

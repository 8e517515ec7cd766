#pragma once

#include "FormatSettings.h"

#include <QString>

// Small text helpers used when reading data files and formatting numbers.

// The text without any blank (code 32); tabs and other characters stay.
QString RemoveSpaces(const QString &text);

// True when the text, blanks removed, is a decimal number written with the settings' decimal
// separator and made only of digits, that separator, a leading minus and an exponent.
bool IsFloatStr(const QString &text, const FormatSettings &fs);

// Comma decimal separator, point date separator, "dd.mm.yyyy" and "hh:mm:ss", blank thousands.
FormatSettings FixedFormatSettings();

// Fills the text with the fill character up to the width, at the left or at the right.
// A text as long as the width or longer comes back unchanged.
QString PadStr(const QString &text, QChar fill, int width, bool left);

// Reads a real number: optional blanks around, optional sign, digits with at most one decimal
// separator of the settings, optional exponent. No thousands separators. On failure *ok is false.
double StrToFloat(QStringView text, const FormatSettings &fs, bool *ok);
inline double StrToFloat(const QString &text, const FormatSettings &fs, bool *ok) {
    return StrToFloat(QStringView(text), fs, ok);
}

// Fixed notation with the given number of decimals and the settings' decimal separator ("%.2f").
QString FormatFixed(double value, int decimals, const FormatSettings &fs);

// The shortest text that reads back as the same double, with the settings' decimal separator.
QString FloatToStr(double value, const FormatSettings &fs);

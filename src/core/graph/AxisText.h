#pragma once

// Texts of the graph's axes and read-outs.

#include "util/FormatSettings.h"

#include <QString>

// A value as the value axes show it: digits grouped by thousands, at most three decimals,
// no trailing zeros; zero is "0".
QString FormatAxisValue(double value, const FormatSettings &fs);

// The text after the first comma of a temperature axis title (" °С", plus the line break the
// left axis title carries in the time mode).
QString UnitSuffixOf(const QString &axisTitle);
// The first line of a text: labels show only that.
QString FirstLine(const QString &text);

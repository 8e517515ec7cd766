#pragma once

// The two bounds of the watched temperature range and how clicks and drags change them.

#include "util/FormatSettings.h"

#include <QString>

struct RangeBounds {
    double Min = 0;
    double Max = 0;

    // A bound set by a click on the graph; when the upper bound ends up below the lower one the
    // two are swapped. Answers whether they were.
    bool SetMaxByClick(double value);
    bool SetMinByClick(double value);
    // Both lines moved together by a drag.
    void Shift(double delta);
};

// A bound as its label shows it: rounded to hundredths (halves to even), two decimals with the
// system separator, then the unit suffix of the temperature axis.
QString BoundText(double value, const QString &unitSuffix, const FormatSettings &fs);

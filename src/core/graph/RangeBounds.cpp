/*
 * Implements the range bounds: a click sets one bound and swaps a crossed pair back into order,
 * while a drag shifts both bounds together.
 */
#include "RangeBounds.h"

#include "GraphScale.h"
#include "util/StringFunc.h"

#include <utility>

namespace {

bool swapIfCrossed(RangeBounds &b) {
    if (b.Max >= b.Min)
        return false;
    std::swap(b.Max, b.Min);
    return true;
}

} // namespace

bool RangeBounds::SetMaxByClick(double value) {
    Max = value;
    return swapIfCrossed(*this);
}

bool RangeBounds::SetMinByClick(double value) {
    Min = value;
    return swapIfCrossed(*this);
}

void RangeBounds::Shift(double delta) {
    Max += delta;
    Min += delta;
}

QString BoundText(double value, const QString &unitSuffix, const FormatSettings &fs) {
    // Rounding goes through hundreds, for example 1.125 → 112.5 → 112 (half to even) → 1.12.
    return FormatFixed(RoundHalfEven(value * 100) / 100, 2, fs) + unitSuffix;
}

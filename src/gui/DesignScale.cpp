/*
 * Scales a pixel width by the width of the ten digits in the widget's font divided by the design's
 * 50 pixels. For example, digits 60 px wide give a scale of 1.2, so ScaledWidth(widget, 100)
 * returns 120; digits 40 px wide still give 1.
 */
#include "DesignScale.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <cmath>

double DesignScale(const QWidget *widget) {
    constexpr double DesignDigitsWidth = 10 * 5.0;
    const double digits = widget->fontMetrics().horizontalAdvance(QStringLiteral("0123456789"));
    return std::max(1.0, digits / DesignDigitsWidth);
}

int ScaledWidth(const QWidget *widget, int designWidth) {
    return int(std::lround(designWidth * DesignScale(widget)));
}

/*
 * Holds the X and Y step tables and the pure arithmetic that the navigator and the window apply.
 * This covers fitting a step index to a span, centring a range on a multiple of a step, the
 * default and view-all ranges, where the axes jump when a tracked point reaches an edge, and the
 * label pattern for a step.
 */
#include "GraphScale.h"

#include <cfenv>
#include <cmath>

const double XScaleSteps[XScaleCount] = {
    63115200, 31557600, 15778800, 7889400, 5259600, 2592000, 864000, 432000, 172800,
    86400,    43200,    21600,    10800,   7200,    3600,    1800,   1200,   600,
    300,      120,      60,       30,      20,      10,      1,
};

const double YScaleSteps[YScaleCount] = {
    100000, 50000, 20000, 10000,  5000,   2000,   1000,  500,   200,   100,  50,
    20,     10,    5,     2,      1,      0.5,    0.2,   0.1,   0.05,  0.02, 0.01,
    0.005,  0.002, 0.001, 0.0005, 0.0002, 0.0001, 5e-05, 2e-05, 1e-05,
};

namespace {

constexpr double XStepsShown = 6;
constexpr double YStepsShown = 10;
constexpr double FitTolerance = 0.001;
constexpr double MinXSpanDays = 20.0 / SecondsPerDay;
constexpr double MinYSpan = 0.005;

ScaleFit fitIndex(double span, double stepsShown, int finest, double (*stepOf)(int)) {
    ScaleFit fit{finest, false};
    // Starting from the finest step, coarsens while the shown steps plus a thousandth still fall
    // short of the span; a Y span of 7 stops at step 1, since 10.001 × 0.5 < 7 but 10.001 × 1 ≥ 7.
    while ((stepsShown + FitTolerance) * stepOf(fit.index) < span) {
        if (fit.index == 0) {
            // Even the coarsest step falls short: index 0 is kept and the caller leaves the axis
            // alone.
            fit.tooWide = true;
            break;
        }
        --fit.index;
    }
    return fit;
}

} // namespace

double XStepDays(int index) {
    return XScaleSteps[index] / SecondsPerDay;
}
double YStep(int index) {
    return YScaleSteps[index];
}

double RoundHalfEven(double value) {
    // The rounding mode is saved and restored so that the caller's own floating-point rounding is
    // untouched.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    return r;
}

ScaleFit FitXScaleIndex(double spanDays) {
    return fitIndex(spanDays, XStepsShown, XFinestIndex, XStepDays);
}
ScaleFit FitYScaleIndex(double span) {
    return fitIndex(span, YStepsShown, YFinestIndex, YStep);
}

AxisRange CentreOnStep(const AxisRange &range, double step, int below, int above) {
    // For example, range {0.3, 2.9} with step 1 has centre 1.6, which rounds to 2, giving {-3, 7}
    // for 5 steps on each side.
    const double c = RoundHalfEven(((range.max + range.min) / 2) / step) * step;
    return {c - below * step, c + above * step};
}

AxisRange CentredXRange(const AxisRange &range, int xIndex) {
    return CentreOnStep(range, XStepDays(xIndex), 3, 3);
}
AxisRange CentredYRange(const AxisRange &range, int yIndex) {
    return CentreOnStep(range, YStep(yIndex), 5, 5);
}

AxisRange DefaultXRange(double nowDays) {
    const double step = XStepDays(DefaultXScaleIndex);
    const double c = RoundHalfEven(nowDays / step) * step;
    return {c - 5 * step, c + step};
}

std::optional<int> YScaleIndexForRange(double yMin, double yMax) {
    const double desired = (yMax - yMin) / 10;
    for (int i = 0; i < YScaleCount; ++i)
        if (YScaleSteps[i] < desired)
            return i == 0 ? 0 : i - 1;
    // Also reached for an empty or reversed range, where the tenth is zero or negative.
    return std::nullopt;
}

DataBounds ViewAllRanges(const DataBounds &data) {
    const double xSpan = std::max(data.x.span(), MinXSpanDays);
    const double ySpan = std::max(data.y.span(), MinYSpan);
    // A single point has zero spans, so X gets 2 seconds of room on each side and Y gets 0.0005.
    return {{data.x.min - xSpan / 10, data.x.max + xSpan / 10},
            {data.y.min - ySpan / 10, data.y.max + ySpan / 10}};
}

TrackingResult TrackPoint(double x, double y, const AxisRange &xAxis, const AxisRange &yAxis, int xIndex,
                          int yIndex, bool yTrackingStarted) {
    TrackingResult result;
    const double sx = XStepDays(xIndex);
    const double cx = RoundHalfEven(x / sx) * sx;
    const double sy = YStep(yIndex);
    const double cy = RoundHalfEven(y / sy) * sy;
    // The rounded point ends one step inside the edge it ran past: 5 steps behind it on the right,
    // 5 ahead of it on the left.
    if (x >= xAxis.max)
        result.x = AxisRange{cx - 5 * sx, cx + sx};
    else if (x <= xAxis.min)
        result.x = AxisRange{cx - sx, cx + 5 * sx};
    // The first tracked point centres Y with 5 steps on either side; later points sit one step
    // inside the edge they crossed, 9 steps from the other.
    if (!yTrackingStarted)
        result.y = AxisRange{cy - 5 * sy, cy + 5 * sy};
    else if (y >= yAxis.max)
        result.y = AxisRange{cy - 9 * sy, cy + sy};
    else if (y <= yAxis.min)
        result.y = AxisRange{cy - sy, cy + 9 * sy};
    return result;
}

AxisRange FollowFirstX(const AxisRange &xAxis, double time) {
    if (time > xAxis.min && time < xAxis.max)
        return xAxis;
    const double r = xAxis.span();
    // The span is kept, and the time lands a tenth of it from the left edge.
    return {time - r / 10, time - r / 10 + r};
}

AxisRange FollowFirstY(const AxisRange &yAxis, double value) {
    if (value > yAxis.min && value < yAxis.max)
        return yAxis;
    const double r = yAxis.span();
    return {value - r / 2, value + r / 2};
}

const char *XLabelPattern(double stepSeconds) {
    if (stepSeconds <= 60)
        return "hh:nn:ss";
    if (stepSeconds <= 21600)
        return "hh:nn";
    if (stepSeconds <= 86400)
        return "dd/mm hh:nn";
    return "dd/mm/yyyy";
}

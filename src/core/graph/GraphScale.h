#pragma once

// The graph keeps both axes on a grid of round steps: X always spans 6 steps of a table of time
// steps, Y 10 steps of a 1-2-5 table. These are the tables and the arithmetic on them; the graph
// window applies the answers to its chart.

#include <optional>

inline constexpr int XScaleCount = 25;
inline constexpr int YScaleCount = 31;
inline constexpr int XFinestIndex = XScaleCount - 1;
inline constexpr int YFinestIndex = YScaleCount - 1;
inline constexpr double SecondsPerDay = 86400.0;

// The X grid steps in seconds, coarsest first (2 years down to 1 second).
extern const double XScaleSteps[XScaleCount];
// The Y grid steps, 100000 down to 0.00001 in a 1-2-5 sequence.
extern const double YScaleSteps[YScaleCount];

// An X step in days, the unit of date-times (and a plain number on the temperature axis).
double XStepDays(int index);
double YStep(int index);

struct AxisRange {
    double min = 0;
    double max = 0;
    double span() const { return max - min; }
    bool operator==(const AxisRange &) const = default;
};

// Rounding to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double value);

// The finest step of which `steps` steps (with a tolerance of a thousandth of a step) still cover
// the span. `tooWide` tells that even the coarsest step does not: the axis should then stay as it is.
struct ScaleFit {
    int index = 0;
    bool tooWide = false;
};
ScaleFit FitXScaleIndex(double spanDays);
ScaleFit FitYScaleIndex(double span);

// The range of `below` steps under and `above` steps over the multiple of the step nearest to
// the centre of `range`.
AxisRange CentreOnStep(const AxisRange &range, double step, int below, int above);
// The X axis shown for an index: 6 steps around the centre; the Y axis: 10 steps.
AxisRange CentredXRange(const AxisRange &range, int xIndex);
AxisRange CentredYRange(const AxisRange &range, int yIndex);

// The X axis around the current moment: the 10-second step, 5 steps before and one after the
// moment rounded to the step.
inline constexpr int DefaultXScaleIndex = 23;
AxisRange DefaultXRange(double nowDays);

// The step index for a stored Y range: the finest step not smaller than a tenth of the range;
// nothing when the range is too small for any step (the caller keeps its index).
std::optional<int> YScaleIndexForRange(double yMin, double yMax);

// The data bounds of the visible lines widened for "Показать всё": X spans at least 20 seconds,
// Y at least 0.005; a tenth of the span of room on each side.
struct DataBounds {
    AxisRange x;
    AxisRange y;
};
DataBounds ViewAllRanges(const DataBounds &data);

// Following the newest point of a line: where the axes go when the point has reached an edge.
struct TrackingResult {
    std::optional<AxisRange> x;
    std::optional<AxisRange> y;
};
TrackingResult TrackPoint(double x, double y, const AxisRange &xAxis, const AxisRange &yAxis, int xIndex,
                          int yIndex, bool yTrackingStarted);

// The first point of a new line keeps the view on it after fitting: the X axis is shifted to put
// the time a tenth of the span from its left edge, the Y axis to centre the value, each only
// when the point is not strictly inside.
AxisRange FollowFirstX(const AxisRange &xAxis, double time);
AxisRange FollowFirstY(const AxisRange &yAxis, double value);

// The date-time pattern of bottom-axis labels for an X step in seconds.
const char *XLabelPattern(double stepSeconds);

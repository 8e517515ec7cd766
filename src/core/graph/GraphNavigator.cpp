/*
 * Keeps the two axis ranges, their step indexes into the GraphScale tables and the enabled state
 * of the four zoom buttons, and changes them together. A zoom first re-derives the index from the
 * current span with Adjust*ScaleIndex, then moves one step and recentres through Apply*Scale. With
 * autoFit set, the Apply calls first choose the index from the span. Track asks TrackPoint where
 * the axes go and records that Y tracking has begun.
 */
#include "GraphNavigator.h"

void GraphNavigator::updateXButtons() {
    zoomInX = XScaleIndex < XFinestIndex;
    zoomOutX = XScaleIndex > 0;
}

void GraphNavigator::ApplyXScale(bool autoFit) {
    if (autoFit) {
        const ScaleFit fit = FitXScaleIndex(x.span());
        XScaleIndex = fit.index;
        // Only zoom-in stays enabled, and the range keeps its width instead of being recentred on
        // a step that cannot cover it.
        if (fit.tooWide) { // even the coarsest step is too fine: the axis stays as it is
            zoomOutX = false;
            zoomInX = true;
            return;
        }
    }
    updateXButtons();
    // Recentres to 6 steps of the chosen index; for example, index 23 (10 seconds) gives a
    // 60-second axis.
    x = CentredXRange(x, XScaleIndex);
}

void GraphNavigator::ApplyYScale(bool autoFit) {
    if (autoFit) {
        const ScaleFit fit = FitYScaleIndex(y.span());
        YScaleIndex = fit.index;
        // The Y buttons are set only on the auto-fit path; a plain recentre leaves them as they
        // are.
        zoomInY = fit.index < YFinestIndex;
        zoomOutY = !fit.tooWide;
        if (fit.tooWide)
            return;
    }
    y = CentredYRange(y, YScaleIndex);
}

void GraphNavigator::AdjustXScaleIndex() {
    const ScaleFit fit = FitXScaleIndex(x.span());
    XScaleIndex = fit.index;
    if (fit.tooWide) {
        zoomOutX = false;
        zoomInX = true;
        return;
    }
    updateXButtons();
}

void GraphNavigator::AdjustYScaleIndex() {
    const ScaleFit fit = FitYScaleIndex(y.span());
    YScaleIndex = fit.index;
    zoomInY = YScaleIndex < YFinestIndex;
    // Zoom-out is disabled at the coarsest step, or when even that step cannot cover the span.
    zoomOutY = YScaleIndex > 0 && !fit.tooWide;
}

void GraphNavigator::SetXAxisParameter(double nowDays) {
    XScaleIndex = DefaultXScaleIndex;
    x = DefaultXRange(nowDays);
}

void GraphNavigator::DefaultGraphicScale(double nowDays) {
    YScaleIndex = 6;
    XScaleIndex = 22;
    SetXAxisParameter(nowDays);
    y = {-1, 1};
    // Both axes are first recentred on their preset indexes, then each index is fitted to the
    // resulting span.
    ApplyXScale(false);
    ApplyYScale(false);
    ApplyXScale(true);
    ApplyYScale(true);
    YTrackingStarted = false;
}

void GraphNavigator::ViewAll(const std::optional<DataBounds> &data, double nowDays) {
    if (!data) {
        DefaultGraphicScale(nowDays);
        return;
    }
    const DataBounds view = ViewAllRanges(*data);
    x = view.x;
    y = view.y;
    ApplyXScale(true);
    ApplyYScale(true);
}

void GraphNavigator::ApplyStoredYRange(double yMin, double yMax) {
    // When no step fits, the current Y index is kept and the stored range is still recentred on
    // it.
    if (const std::optional<int> index = YScaleIndexForRange(yMin, yMax))
        YScaleIndex = *index;
    y = CentredYRange({yMin, yMax}, YScaleIndex);
}

void GraphNavigator::ZoomInX() {
    AdjustXScaleIndex();
    if (XScaleIndex == XFinestIndex) {
        zoomInX = false;
        return;
    }
    // One step finer in the table; the recentre puts 6 new steps around the current centre,
    // rounded to the new step.
    ++XScaleIndex;
    zoomInX = XScaleIndex < XFinestIndex;
    zoomOutX = true;
    ApplyXScale(false);
}

void GraphNavigator::ZoomOutX() {
    AdjustXScaleIndex();
    if (XScaleIndex == 0) {
        zoomOutX = false;
        return;
    }
    --XScaleIndex;
    zoomOutX = XScaleIndex > 0;
    zoomInX = true;
    ApplyXScale(false);
}

void GraphNavigator::ZoomInY() {
    AdjustYScaleIndex();
    if (YScaleIndex == YFinestIndex) {
        zoomInY = false;
        return;
    }
    ++YScaleIndex;
    zoomInY = YScaleIndex < YFinestIndex;
    zoomOutY = true;
    ApplyYScale(false);
}

void GraphNavigator::ZoomOutY() {
    AdjustYScaleIndex();
    if (YScaleIndex == 0) {
        zoomOutY = false;
        return;
    }
    --YScaleIndex;
    zoomOutY = YScaleIndex > 0;
    zoomInY = true;
    ApplyYScale(false);
}

void GraphNavigator::Wheel(int delta) {
    if (delta > 0) {
        ZoomInX();
        ZoomInY();
    } else if (delta < 0) {
        ZoomOutX();
        ZoomOutY();
    }
}

void GraphNavigator::PanUp() {
    // Moving the axis down by a tenth of a step moves the curves up on screen.
    y = {y.min - yStep() / 10, y.max - yStep() / 10};
}
void GraphNavigator::PanDown() {
    y = {y.min + yStep() / 10, y.max + yStep() / 10};
}
void GraphNavigator::PanRight() {
    x = {x.min - xStep() / 10, x.max - xStep() / 10};
}
void GraphNavigator::PanLeft() {
    x = {x.min + xStep() / 10, x.max + xStep() / 10};
}

bool GraphNavigator::Track(double px, double py) {
    const TrackingResult moved = TrackPoint(px, py, x, y, XScaleIndex, YScaleIndex, YTrackingStarted);
    if (moved.x)
        x = *moved.x;
    if (moved.y)
        y = *moved.y;
    // Set after the first call, so only the first tracked point centres Y on itself; later points
    // move Y only at an edge.
    YTrackingStarted = true;
    return moved.x || moved.y;
}

#pragma once

// The step indexes and axis ranges of the graph and every navigation that changes them: fitting
// to the data, the default scale, zoom in and out per axis, panning by a tenth of a step,
// following the newest point of a line. The graph window copies the chart's axes in before an
// operation (the chart's own mouse zoom and panning change them too) and the answers out after.

#include "GraphScale.h"

#include <optional>

class GraphNavigator {
public:
    AxisRange x{0, 1};
    AxisRange y{0, 1};
    int XScaleIndex = XFinestIndex;
    int YScaleIndex = YFinestIndex;
    bool YTrackingStarted = false;

    // Which zoom buttons are enabled.
    bool zoomInX = false, zoomOutX = true, zoomInY = false, zoomOutY = true;

    void ApplyXScale(bool autoFit);
    void ApplyYScale(bool autoFit);
    void AdjustXScaleIndex();
    void AdjustYScaleIndex();
    void SetXAxisParameter(double nowDays);
    void DefaultGraphicScale(double nowDays);
    // Fits both axes to the bounds of the visible data, or the default scale when there are none.
    void ViewAll(const std::optional<DataBounds> &data, double nowDays);
    // The Y axis from the range the settings keep.
    void ApplyStoredYRange(double yMin, double yMax);

    void ZoomInX();
    void ZoomOutX();
    void ZoomInY();
    void ZoomOutY();
    // Positive: both axes one step finer; negative: coarser; zero: nothing.
    void Wheel(int delta);

    // Moving the curves by a tenth of a step: up moves the left axis down, right moves the
    // bottom axis left, and so on.
    void PanUp();
    void PanDown();
    void PanLeft();
    void PanRight();

    // Follows the newest point (x, y) of the tracked line. Answers whether an axis changed.
    bool Track(double px, double py);

    double xStep() const { return XStepDays(XScaleIndex); }
    double yStep() const { return YStep(YScaleIndex); }

private:
    void updateXButtons();
};

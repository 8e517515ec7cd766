#pragma once

// Geometry of printing a chart on one page: the page picture of the print dialog, the chart's
// place on it, the mover's moves and resizes, and the mapping of that place onto the paper.

#include <QRect>
#include <QSize>
#include <optional>

// The largest rectangle of width / height = aspect inside width × height, centred, relative to (0, 0).
QRect FitRect(int width, int height, double aspect);

// A chart smaller than 100 × 75 pixels scaled up, proportions kept, until it is at least that
// large. A size with a zero or negative side cannot be scaled and is answered as it is.
QSize EnsurePlotSize(QSize size);
bool IsPrintableSize(QSize size);

// The printable area of the sheet picture: a tenth of the sheet (at least a pixel) off each side.
QRect PrintableArea(const QRect &sheet);

// Where the chart picture goes in the printable area: filling it, or centred with the chart's
// own proportions.
QRect PlotPlacement(const QRect &printable, QSize plot, bool fitToPage);

// The page is laid out anew when the chart's proportions changed by more than 2 % since the last print.
bool ProportionsChanged(QSize oldPlot, QSize newPlot);

// The picture's place on the sheet picture carried over to the printer's page.
QRect PrintOutputRect(const QRect &sheet, const QRect &image, QSize page);

// The mover's steps. A move shifts the rectangle and pushes it back inside the bounds (top,
// left, bottom, right edge in that order). A resize keeps the left and top edges and the
// aspect; it is refused (nothing) when the result would be 18 pixels wide or less, 14 high or
// less, or leave the bounds.
QRect MoveWithin(const QRect &rect, int dx, int dy, const QRect &bounds);
std::optional<QRect> ResizeWithin(const QRect &rect, int delta, bool horizontal, double aspect,
                                  const QRect &bounds);

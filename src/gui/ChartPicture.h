#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QCustomPlot;
class QPaintDevice;

// The one drawing routine of the chart: screen preview, printer, PDF and image files all show
// the same picture. The chart is laid out at `plotSize` and drawn stretched into `target`; the
// area around the plot is white on paper and in files. False when drawing on the device could not
// start (a print job or file that cannot be opened).
bool RenderChart(QCustomPlot &chart, QPaintDevice &device, const QRect &target, QSize plotSize);

// Saves the chart at its on-screen size as PNG, PDF or SVG, by the file's extension. Answers an
// error text, empty on success.
QString SaveChartPicture(QCustomPlot &chart, const QString &fileName);
// The file dialog's filter of the formats SaveChartPicture writes.
QString ChartPictureFilter();

#pragma once

#include "graph/GraphLines.h"

#include <qcustomplot.h>

#include <functional>
#include <optional>

class QRubberBand;

// Ticks at a fixed step, labelled by the graph window (date-times or values).
class StepTicker : public QCPAxisTickerFixed {
public:
    std::function<QString(double)> label;
    // How labels are measured on the axis: its pixels per unit and its label font. Labels that
    // would overlap their neighbours are left out (their ticks and grid lines stay).
    double pixelsPerUnit = 0;
    QFont labelFont;

protected:
    QVector<QString> createLabelVector(const QVector<double> &ticks, const QLocale &locale, QChar formatChar,
                                       int precision) override;
    // The fixed step, made coarser only when the range would hold an unreadable crowd of ticks
    // (for a moment, while the axis and its step are changed one after the other).
    double getTickStep(const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override;
};

// The graph's chart: one QCustomPlot graph per line, axes on fixed steps, the two range lines,
// and its mouse: a left drag to the right and down zooms into the fragment, a left drag to the
// left undoes the zoom, a right drag pans. The graph window listens to the signals to keep its
// step indexes right.
class GraphChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit GraphChart(QWidget *parent = nullptr);

    // Replaces every graph by the lines given, in their colours. Each line's points are let go once
    // the chart has its own, so the lines of a long chain are not held twice.
    void setLines(QList<TGraphLine> lines);
    QCPGraph *series(int index) const { return index >= 0 && index < graphCount() ? graph(index) : nullptr; }
    // A point of a line as (x, y) of the chart, whichever axis the line runs along.
    static QPointF pointAt(const QCPGraph *g, int index);
    // The newest point of a line that is drawn (placeholders are not); nothing when there is none.
    static std::optional<QPointF> lastDrawnPoint(const QCPGraph *g);
    // The bounds of the points of the visible lines; nothing when no visible line has points.
    std::optional<DataBounds> visibleBounds() const;

    void setXStep(double step);
    void setYStep(double step);
    StepTicker &xTicker() { return *m_xTicker; }
    StepTicker &yTicker() { return *m_yTicker; }

    // Both range lines: horizontal at temperatures on the left axis (vertical = false) or
    // vertical at temperatures on the bottom axis.
    void setRangeLines(bool shown, bool vertical, double min, double max, const QColor &minColor,
                       const QColor &maxColor);

    // The lowest value the left axis may show: every range that would start below it is moved up,
    // its span kept. Nothing lets the axis run anywhere.
    void setYFloor(std::optional<double> floor);

    // The modifier keys that, held with the left button, drag both range lines instead of
    // zooming: Alt, or Shift where the window manager keeps Alt + drag for moving windows.
    static bool rangeDragModifier(Qt::KeyboardModifiers modifiers) {
        return modifiers & (Qt::AltModifier | Qt::ShiftModifier);
    }

    // The fragment zoom and undo-zoom by the left button; off during a range drag.
    void setMouseZoomEnabled(bool enabled) { m_mouseZoom = enabled; }
    bool mouseZoomEnabled() const { return m_mouseZoom; }

    QRect plotRect() const { return axisRect()->rect(); }
    QColor plotBackground() const { return axisRect()->backgroundBrush().color(); }
    void setPlotBackground(const QColor &color) { axisRect()->setBackground(color); }
    QColor gridColor() const { return xAxis->grid()->pen().color(); }
    void setGridColor(const QColor &color);

signals:
    void zoomed();
    void undoZoomed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Dense lines draw a point marker only every so many points: markers closer than their own
    // size overlap anyway, and drawing them all would make long series slow.
    void thinPointMarkers();
    void measureTickLabels();
    void panBy(const QPoint &from, const QPoint &to);
    void keepYAboveFloor(const QCPRange &range);

    QSharedPointer<StepTicker> m_xTicker, m_yTicker;
    QCPItemStraightLine *m_rangeMin, *m_rangeMax;
    QRubberBand *m_rubberBand = nullptr;
    std::optional<double> m_yFloor;
    bool m_mouseZoom = true;
    bool m_zooming = false, m_panning = false;
    QPoint m_pressPos, m_lastPos;
};

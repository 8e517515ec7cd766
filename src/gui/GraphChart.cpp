/*
 * Draws chart lines on a QCustomPlot: time lines keyed along X and chain profiles keyed along Y,
 * two dash-dotted range lines, an optional floor for the Y axis, panning with the right button and
 * rectangle zoom with the left. StepTicker keeps the fixed tick step from producing more than 100
 * ticks and blanks labels that would overlap. Before every replot, thinPointMarkers sets how many
 * point markers each graph skips, and measureTickLabels hands the X ticker the pixel scale and
 * font its label thinning needs.
 */
#include "GraphChart.h"

#include <QRubberBand>

namespace {

// A drag shorter than this is a click.
constexpr int MinDragPixels = 4;

// The range lines lie on their own layer over the lines of the graph.
const QString RangeLayer = QStringLiteral("rangeLines");

// Each range line starts hidden, unselectable and clipped to the axis rectangle; placeLine shows
// and positions it.
QCPItemStraightLine *rangeLine(QCustomPlot *plot) {
    auto *line = new QCPItemStraightLine(plot);
    line->setLayer(RangeLayer);
    line->setClipToAxisRect(true);
    line->setSelectable(false);
    line->setVisible(false);
    return line;
}

void placeLine(QCPItemStraightLine *line, bool shown, bool vertical, double at, const QColor &color) {
    line->setVisible(shown);
    line->setPen(QPen(color, 1, Qt::DashDotLine));
    if (vertical) {
        // A straight line runs through both points without end, so any two points on it will do: a
        // vertical line at x = at passes through (at, 0) and (at, 1).
        line->point1->setCoords(at, 0);
        line->point2->setCoords(at, 1);
    } else {
        line->point1->setCoords(0, at);
        line->point2->setCoords(1, at);
    }
}

} // namespace

double StepTicker::getTickStep(const QCPRange &range) {
    constexpr double MaxTicks = 100;
    const double step = QCPAxisTickerFixed::getTickStep(range);
    // Non-positive steps are passed on untouched. A range of 1000 with step 1 gives 1000 ticks,
    // which is over 100, so the step becomes 1 × ceil(1000 / 100) = 10.
    if (step <= 0 || range.size() / step <= MaxTicks)
        return step;
    return step * std::ceil(range.size() / step / MaxTicks);
}

QString StepTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) {
    return label ? label(tick) : QCPAxisTickerFixed::getTickLabel(tick, locale, formatChar, precision);
}

QVector<QString> StepTicker::createLabelVector(const QVector<double> &ticks, const QLocale &locale,
                                               QChar formatChar, int precision) {
    QVector<QString> labels = QCPAxisTickerFixed::createLabelVector(ticks, locale, formatChar, precision);
    // Thinning needs two ticks to learn the step, and a scale measured by measureTickLabels before
    // the replot.
    if (ticks.size() < 2 || pixelsPerUnit <= 0)
        return labels;
    const QFontMetrics metrics(labelFont);
    int widest = 0;
    // Labels may span several lines; the widest single line counts.
    for (const QString &text : std::as_const(labels))
        for (const QString &line : text.split(u'\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
    constexpr int Gap = 6; // pixels between neighbouring labels
    const double step = ticks[1] - ticks[0];
    const double spacing = step * pixelsPerUnit;
    if (spacing <= 0 || spacing >= widest + Gap)
        return labels;
    // Every k-th tick keeps its label, counted from the origin so that panning keeps the same ones.
    const qint64 every = qint64(std::ceil((widest + Gap) / spacing));
    for (int i = 0; i < ticks.size(); ++i)
        if (qint64(std::llround(ticks[i] / step)) % every != 0)
            labels[i].clear();
    return labels;
}

GraphChart::GraphChart(QWidget *parent) : QCustomPlot(parent) {
    m_xTicker.reset(new StepTicker);
    m_yTicker.reset(new StepTicker);
    // Both tickers use the step exactly as set; StepTicker itself widens it when there would be
    // too many ticks.
    for (const auto &ticker : {m_xTicker, m_yTicker})
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    xAxis->setTicker(m_xTicker);
    yAxis->setTicker(m_yTicker);
    // The top axis shares the X ticker and follows the bottom axis's range, so it shows matching
    // ticks without labels.
    xAxis2->setVisible(true);
    xAxis2->setTicker(m_xTicker);
    xAxis2->setTickLabels(false);
    connect(xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), xAxis2,
            qOverload<const QCPRange &>(&QCPAxis::setRange));
    // The legend is never shown; feeding it every line would make replacing thousands of lines
    // re-flow it once per line.
    setAutoAddPlottableToLegend(false);
    legend->setVisible(false);
    addLayer(RangeLayer, layer(QStringLiteral("main")), QCustomPlot::limAbove);
    m_rangeMin = rangeLine(this);
    m_rangeMax = rangeLine(this);
    // Long series: adaptive sampling is on by default; thin pens and no smoothing keep it fast.
    setNotAntialiasedElements(QCP::aePlottables);
    setPlottingHint(QCP::phCacheLabels, true);
    connect(yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, &GraphChart::keepYAboveFloor);
    connect(this, &QCustomPlot::beforeReplot, this, &GraphChart::thinPointMarkers);
    connect(this, &QCustomPlot::beforeReplot, this, &GraphChart::measureTickLabels);
}

void GraphChart::measureTickLabels() {
    const QCPRange range = xAxis->range();
    // 600 pixels over a range of 60 gives 10 pixels per unit; an empty range gives 0, which turns
    // label thinning off.
    m_xTicker->pixelsPerUnit = range.size() > 0 ? axisRect()->width() / range.size() : 0;
    m_xTicker->labelFont = xAxis->tickLabelFont();
}

void GraphChart::thinPointMarkers() {
    for (int i = 0; i < graphCount(); ++i) {
        QCPGraph *g = graph(i);
        const QCPAxis *key = g->keyAxis();
        const double pixels =
            std::abs(key->coordToPixel(key->range().upper) - key->coordToPixel(key->range().lower));
        const double markerSize = std::max(1.0, g->scatterStyle().size());
        // Graphs without markers, or with a key range less than a pixel wide, skip no markers.
        if (g->scatterStyle().isNone() || pixels < 1) {
            g->setScatterSkip(0);
            continue;
        }
        const auto begin = g->data()->findBegin(key->range().lower);
        const auto end = g->data()->findEnd(key->range().upper);
        const double shown = double(end - begin);
        // Points in view times marker size over pixels: 2000 points of size 6 across 400 pixels
        // give 30, so 29 points are skipped after each drawn marker, and about 67 markers fill the
        // 400 pixels.
        g->setScatterSkip(std::max(0, int(shown * markerSize / pixels) - 1));
    }
}

// Takes the lines by value and empties each line's points once they are copied, so every line's
// points are released as soon as its graph holds its own copy.
void GraphChart::setLines(QList<TGraphLine> lines) {
    clearGraphs();
    for (TGraphLine &line : lines) {
        // A time line runs along X; a profile along the chain runs along Y (its key axis is the
        // left one), so each is drawn in the order of its key.
        const bool alongX = line.XIsDateTime;
        QCPGraph *g = alongX ? addGraph(xAxis, yAxis) : addGraph(yAxis, xAxis);
        g->setName(line.Caption);
        g->setPen(QPen(QColor::fromRgb(QRgb(line.Color)), 1));
        QVector<double> keys, values;
        keys.reserve(line.Points.size());
        values.reserve(line.Points.size());
        for (const QPointF &p : line.Points) {
            // For a profile, the Y coordinate becomes the key and X the value.
            keys.append(alongX ? p.x() : p.y());
            values.append(alongX ? p.y() : p.x());
        }
        line.Points = QList<QPointF>();
        g->setData(keys, values);
    }
}

QPointF GraphChart::pointAt(const QCPGraph *g, int index) {
    // index counts from the first stored point; key and value are swapped back into x and y when
    // the key axis is not the bottom X axis.
    const QCPGraphData &d = *(g->data()->constBegin() + index);
    return g->keyAxis() == g->parentPlot()->xAxis ? QPointF(d.key, d.value) : QPointF(d.value, d.key);
}

std::optional<QPointF> GraphChart::lastDrawnPoint(const QCPGraph *g) {
    // Walks back over trailing NaN points; an empty graph, or one holding only NaN points, gives
    // no point.
    for (int i = g->dataCount() - 1; i >= 0; --i) {
        const QPointF p = pointAt(g, i);
        if (!std::isnan(p.x()) && !std::isnan(p.y()))
            return p;
    }
    return std::nullopt;
}

std::optional<DataBounds> GraphChart::visibleBounds() const {
    std::optional<DataBounds> bounds;
    for (int i = 0; i < graphCount(); ++i) {
        const QCPGraph *g = graph(i);
        if (!g->visible() || g->dataCount() == 0)
            continue;
        // Placeholder temperatures are NaN values: the chart's ranges skip them, and a line of
        // nothing else has no range at all.
        bool foundKeys = false, foundValues = false;
        const QCPRange keys = g->getKeyRange(foundKeys);
        const QCPRange values = g->getValueRange(foundValues);
        if (!foundKeys || !foundValues)
            continue;
        const bool alongX = g->keyAxis() == xAxis;
        const AxisRange x =
            alongX ? AxisRange{keys.lower, keys.upper} : AxisRange{values.lower, values.upper};
        const AxisRange y =
            alongX ? AxisRange{values.lower, values.upper} : AxisRange{keys.lower, keys.upper};
        if (!bounds)
            bounds = DataBounds{x, y};
        else
            bounds = DataBounds{{std::min(bounds->x.min, x.min), std::max(bounds->x.max, x.max)},
                                {std::min(bounds->y.min, y.min), std::max(bounds->y.max, y.max)}};
    }
    return bounds;
}

void GraphChart::setXStep(double step) {
    m_xTicker->setTickStep(step);
}
void GraphChart::setYStep(double step) {
    m_yTicker->setTickStep(step);
}

void GraphChart::setRangeLines(bool shown, bool vertical, double min, double max, const QColor &minColor,
                               const QColor &maxColor) {
    placeLine(m_rangeMin, shown, vertical, min, minColor);
    placeLine(m_rangeMax, shown, vertical, max, maxColor);
    replot();
}

void GraphChart::setYFloor(std::optional<double> floor) {
    m_yFloor = floor;
    keepYAboveFloor(yAxis->range());
}

void GraphChart::keepYAboveFloor(const QCPRange &range) {
    // The range keeps its size and moves up: with floor 0, -5 … 15 becomes 0 … 20. setRange fires
    // rangeChanged again, and that call finds lower equal to the floor and stops.
    if (m_yFloor && range.lower < *m_yFloor)
        yAxis->setRange(*m_yFloor, *m_yFloor + range.size());
}

void GraphChart::setGridColor(const QColor &color) {
    for (QCPAxis *axis : {xAxis, yAxis})
        axis->grid()->setPen(QPen(color, 0, Qt::DotLine));
}

void GraphChart::mousePressEvent(QMouseEvent *event) {
    QCustomPlot::mousePressEvent(event); // listeners may switch the mouse zoom off first
    m_pressPos = m_lastPos = event->pos();
    if (event->button() == Qt::RightButton) {
        m_panning = true;
        // Panning redraws on every move, so antialiasing is switched off for everything until the
        // release restores the usual setting.
        setNotAntialiasedElements(QCP::aeAll);
    } else if (event->button() == Qt::LeftButton && m_mouseZoom && !rangeDragModifier(event->modifiers())) {
        m_zooming = true;
        if (!m_rubberBand)
            m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
        m_rubberBand->setGeometry(QRect(m_pressPos, QSize()));
        m_rubberBand->show();
    }
}

void GraphChart::mouseMoveEvent(QMouseEvent *event) {
    QCustomPlot::mouseMoveEvent(event);
    if (m_panning && (event->buttons() & Qt::RightButton)) {
        panBy(m_lastPos, event->pos());
        m_lastPos = event->pos();
    } else if (m_zooming && m_rubberBand) {
        m_rubberBand->setGeometry(QRect(m_pressPos, event->pos()).normalized());
    }
}

void GraphChart::mouseReleaseEvent(QMouseEvent *event) {
    QCustomPlot::mouseReleaseEvent(event);
    if (m_panning && event->button() == Qt::RightButton) {
        m_panning = false;
        setNotAntialiasedElements(QCP::aePlottables);
        replot();
        return;
    }
    if (!m_zooming || event->button() != Qt::LeftButton)
        return;
    m_zooming = false;
    m_rubberBand->hide();
    const QPoint end = event->pos();
    // A drag under 4 pixels in Manhattan length, or one made while the mouse zoom is switched off,
    // does nothing.
    if ((end - m_pressPos).manhattanLength() < MinDragPixels || !m_mouseZoom)
        return;
    // A drag from right to left asks to undo the zoom; only a drag down and to the right zooms to
    // its rectangle.
    if (end.x() < m_pressPos.x()) {
        emit undoZoomed();
        return;
    }
    if (end.y() <= m_pressPos.y())
        return;
    xAxis->setRange(xAxis->pixelToCoord(m_pressPos.x()), xAxis->pixelToCoord(end.x()));
    // Screen Y grows downward, so the release point gives the lower bound: pressing at (100, 50)
    // and releasing at (300, 200) takes Y from the coordinate at pixel 200 up to the one at pixel
    // 50.
    yAxis->setRange(yAxis->pixelToCoord(end.y()), yAxis->pixelToCoord(m_pressPos.y()));
    emit zoomed();
}

void GraphChart::panBy(const QPoint &from, const QPoint &to) {
    // The difference is negative when the mouse moves right, so the range moves left and the
    // content follows the mouse.
    xAxis->moveRange(xAxis->pixelToCoord(from.x()) - xAxis->pixelToCoord(to.x()));
    yAxis->moveRange(yAxis->pixelToCoord(from.y()) - yAxis->pixelToCoord(to.y()));
    // Queued, so a burst of moves is drawn once.
    replot(QCustomPlot::rpQueuedReplot);
}

#pragma once

#include "GraphScale.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <array>
#include <functional>
#include <optional>

// The two graph modes: temperature over time, one line per sensor; or the temperature profile
// along the chain, one line per measurement.
enum class GraphMode { ByTime, BySensor };

// One line of the graph: its caption (the key by which it is found), colour and points.
struct TGraphLine {
    QString Caption;
    quint32 Color = 0; // 0xRRGGBB
    bool XIsDateTime = false;
    // ByTime: x = day-count date-time, y = temperature; BySensor: x = temperature, y = position.
    // A placeholder temperature is kept as a point with a NaN temperature: the line breaks there.
    QList<QPointF> Points;
    bool HasDrawnPoint = false;
};

// Placeholders the records carry where the controller had nothing to give: the temperature of a
// reading it could not convert and the moment of a record whose date was impossible. The grids
// show them; the graph leaves them out (a gap in the line) and never fits its axes to them.
bool IsPlaceholderTemperature(double value);
bool IsPlaceholderTime(double days);

// The sixteen default colours of lines (0xRRGGBB); a line takes the entry of its index modulo 16.
extern const std::array<quint32, 16> LinePalette;
quint32 DefaultLineColor(int index);

// Where the view goes when the first point of a time line comes in: the bounds of every point
// added so far, and that first point. The graph window fits to the bounds, then keeps the point
// in view.
struct FirstPointFollow {
    DataBounds bounds;
    double time = 0;
    double value = 0;
};

// The lines the measurement table prepares for the graph window, and the mode and title it
// sets. At most one of the two lists holds lines, since every rebuild empties both first.
//
// A chain's points can outweigh everything else the program holds, so the table lists its lines
// without points and hands over a way to add them: the points are built only when the graph is
// drawn, and dropped again once the chart holds its own copy.
class GraphLineLists : public QObject {
    Q_OBJECT
public:
    QList<TGraphLine> LinesByTime;
    QList<TGraphLine> LinesBySensor;

    void FreeGraphLines();
    // The data the lines came from are gone: no lines, no mode, and the graph window empties.
    void ResetLines();
    // The first line of the list with exactly this caption, appended with the next default
    // colour when there is none. Answers its index in the list.
    int FindOrAddGraphLine(QList<TGraphLine> &list, const QString &caption);
    void AddTimePoint(TGraphLine &line, double time, double value);
    void AddSensorPoint(TGraphLine &line, double position, double value);
    // The lines are complete, points and all: the graph window may take them.
    void AttachGraphLines();
    // The lines are listed without points: `addPoints` adds them, as the Add...Point calls would,
    // when they are first asked for. The graph window may take the lines.
    void AttachGraphLines(std::function<void()> addPoints);
    // Every line's points, built now when they are still to be built.
    void BuildPoints();
    // Drops the points when they can be built again; the lines stay listed.
    void ReleasePoints();
    // The lines of the current mode, points built. Points that can be built again are handed
    // over rather than shared, so that the taker holds the only copy.
    QList<TGraphLine> TakeLines();
    void SetGraphMode(GraphMode mode, const QString &title);

    GraphMode mode() const { return m_mode; }
    const QString &title() const { return m_title; }
    // "Показать график" has something to show.
    bool hasSeries() const { return m_attached && !(LinesByTime.isEmpty() && LinesBySensor.isEmpty()); }
    // The lines of the current mode (the list that holds lines).
    const QList<TGraphLine> &lines() const { return LinesByTime.isEmpty() ? LinesBySensor : LinesByTime; }
    // The view the last new time line asks for, since the last FreeGraphLines.
    const std::optional<FirstPointFollow> &firstPointFollow() const { return m_follow; }

signals:
    void linesAttached();
    void linesReset();
    void modeChanged(GraphMode mode, const QString &caption);

private:
    void widenBounds(double x, double y);
    QHash<QString, int> &indexOf(const QList<TGraphLine> &list);

    bool m_attached = false;
    std::function<void()> m_addPoints; // none: the points are held, not built on demand
    bool m_pointsBuilt = false;
    // Caption -> line index per list, so that finding a line does not scan the list.
    QHash<QString, int> m_timeIndex, m_sensorIndex;
    std::optional<DataBounds> m_bounds;
    std::optional<FirstPointFollow> m_follow;
    GraphMode m_mode = GraphMode::ByTime;
    QString m_title;
};

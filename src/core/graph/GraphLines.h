#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

// The two graph modes: temperature over time, one line per sensor; or the temperature profile
// along the chain, one line per measurement.
enum class GraphMode { ByTime, BySensor };

// One line of the graph: its caption (the key by which it is found), colour and points.
struct TGraphLine {
    QString Caption;
    quint32 Color = 0; // 0xRRGGBB
    bool XIsDateTime = false;
    // ByTime: x = day-count date-time, y = temperature; BySensor: x = temperature, y = position.
    QList<QPointF> Points;
};

// The sixteen default colours of lines, by the line's index modulo 16.
quint32 DefaultLineColor(int index);

// The lines the measurement table prepares for the graph window, and the mode and title it
// sets. At most one of the two lists holds lines, since every rebuild empties both first.
class GraphLineLists : public QObject {
    Q_OBJECT
public:
    QList<TGraphLine> LinesByTime;
    QList<TGraphLine> LinesBySensor;

    void FreeGraphLines();
    // The first line of the list with exactly this caption, appended with the next default
    // colour when there is none. Answers its index in the list.
    int FindOrAddGraphLine(QList<TGraphLine> &list, const QString &caption);
    void AddTimePoint(TGraphLine &line, double time, double value);
    void AddSensorPoint(TGraphLine &line, double position, double value);
    // The lines are complete: the graph window may take them.
    void AttachGraphLines();
    void SetGraphMode(GraphMode mode, const QString &title);

    GraphMode mode() const { return m_mode; }
    const QString &title() const { return m_title; }
    // "Показать график" has something to show.
    bool hasSeries() const { return m_attached && !(LinesByTime.isEmpty() && LinesBySensor.isEmpty()); }

signals:
    void linesAttached();
    void modeChanged(GraphMode mode, const QString &caption);

private:
    bool m_attached = false;
    GraphMode m_mode = GraphMode::ByTime;
    QString m_title;
};

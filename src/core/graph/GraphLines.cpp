/*
 * Collects graph lines in two lists, one per GraphMode, finds lines by caption through a hash per
 * list, and grows one shared data-bounds box as points arrive. The table either adds every point
 * itself and calls the plain AttachGraphLines, or passes a builder to the other overload. With a
 * builder, BuildPoints runs it once, TakeLines copies the current lines, and ReleasePoints drops
 * the built points again so that the copy is their only holder. FreeGraphLines empties everything
 * before a rebuild; ResetLines also clears the mode and title and signals the window.
 */
#include "GraphLines.h"

#include "data/Orvex2DataRec.h"
#include "util/DateTimeText.h"

#include <algorithm>
#include <limits>

bool IsPlaceholderTemperature(double value) {
    return value == double(NoValueTemperature);
}

bool IsPlaceholderTime(double days) {
    // Computed once on the first call; every later call compares against the same day count.
    static const double placeholder = DateTimeToDays(InvalidMeasTime());
    return days == placeholder;
}

const std::array<quint32, 16> LinePalette = {
    0xFF0000, 0xA6CAF0, 0xFFFF00, 0x0000FF, 0xFFFFFF, 0x808080, 0xFF00FF, 0x008080,
    0x000080, 0x800000, 0x00FF00, 0x808000, 0x800080, 0xC0C0C0, 0x00FFFF, 0x000000,
};

quint32 DefaultLineColor(int index) {
    return LinePalette[size_t(index % 16)];
}

void GraphLineLists::FreeGraphLines() {
    LinesByTime.clear();
    LinesBySensor.clear();
    m_timeIndex.clear();
    m_sensorIndex.clear();
    m_bounds.reset();
    // Unlike ResetLines, this keeps the mode and title and emits nothing.
    m_follow.reset();
    m_attached = false;
    m_addPoints = nullptr;
    m_pointsBuilt = false;
}

void GraphLineLists::ResetLines() {
    FreeGraphLines();
    m_mode = GraphMode::ByTime;
    m_title.clear();
    emit linesReset();
}

int GraphLineLists::FindOrAddGraphLine(QList<TGraphLine> &list, const QString &caption) {
    QHash<QString, int> &index = indexOf(list);
    auto found = index.constFind(caption);
    // The index is used only while it has one entry per line and its hit still names the caption,
    // since the lists are public and can be edited directly.
    const bool stale =
        index.size() != list.size() || (found != index.cend() && list[found.value()].Caption != caption);
    if (stale) { // the list was changed behind the index's back
        index.clear();
        // Walking backwards lets the lowest index win for duplicate captions, because a later
        // insert overwrites an earlier one.
        for (int i = int(list.size()) - 1; i >= 0; --i)
            index.insert(list[i].Caption, i);
        found = index.constFind(caption);
    }
    if (found != index.cend())
        return found.value();
    index.insert(caption, int(list.size()));
    TGraphLine line;
    line.Caption = caption;
    line.Color = DefaultLineColor(int(list.size()));
    line.XIsDateTime = &list == &LinesByTime;
    list.append(line);
    return int(list.size()) - 1;
}

void GraphLineLists::AddTimePoint(TGraphLine &line, double time, double value) {
    line.XIsDateTime = true;
    // A placeholder time drops the point entirely, so it neither breaks the line nor touches the
    // bounds.
    if (IsPlaceholderTime(time))
        return; // no place on the time axis
    if (IsPlaceholderTemperature(value)) {
        line.Points.append(QPointF(time, std::numeric_limits<double>::quiet_NaN()));
        return;
    }
    line.Points.append(QPointF(time, value));
    widenBounds(time, value);
    // Only a line's first real point records the follow view, with the bounds as they stand after
    // this point, so each new line overwrites what an earlier line recorded.
    if (!line.HasDrawnPoint)
        m_follow = FirstPointFollow{*m_bounds, time, value};
    line.HasDrawnPoint = true;
}

void GraphLineLists::AddSensorPoint(TGraphLine &line, double position, double value) {
    line.XIsDateTime = false;
    if (IsPlaceholderTemperature(value)) {
        line.Points.append(QPointF(std::numeric_limits<double>::quiet_NaN(), position));
        return;
    }
    line.Points.append(QPointF(value, position));
    line.HasDrawnPoint = true;
    widenBounds(value, position);
}

void GraphLineLists::widenBounds(double x, double y) {
    if (!m_bounds) {
        m_bounds = DataBounds{{x, x}, {y, y}};
        return;
    }
    m_bounds->x = {std::min(m_bounds->x.min, x), std::max(m_bounds->x.max, x)};
    m_bounds->y = {std::min(m_bounds->y.min, y), std::max(m_bounds->y.max, y)};
}

QHash<QString, int> &GraphLineLists::indexOf(const QList<TGraphLine> &list) {
    return &list == &LinesByTime ? m_timeIndex : m_sensorIndex;
}

void GraphLineLists::AttachGraphLines() {
    m_attached = true;
    emit linesAttached();
}

void GraphLineLists::AttachGraphLines(std::function<void()> addPoints) {
    m_addPoints = std::move(addPoints);
    m_pointsBuilt = false;
    AttachGraphLines();
}

void GraphLineLists::BuildPoints() {
    if (!m_addPoints || m_pointsBuilt)
        return;
    m_addPoints();
    m_pointsBuilt = true;
}

QList<TGraphLine> GraphLineLists::TakeLines() {
    BuildPoints();
    QList<TGraphLine> taken = lines(); // shares each line's points until they are released here
    ReleasePoints();
    return taken;
}

void GraphLineLists::ReleasePoints() {
    // Points that were added directly have no builder to restore them, so they are kept.
    if (!m_addPoints || !m_pointsBuilt)
        return;
    for (QList<TGraphLine> *list : {&LinesByTime, &LinesBySensor})
        for (TGraphLine &line : *list) {
            line.Points = QList<QPointF>(); // clear() would keep the capacity
            line.HasDrawnPoint = false;
        }
    // The bounds and the follow view came from the dropped points; the next BuildPoints recreates
    // them.
    m_bounds.reset();
    m_follow.reset();
    m_pointsBuilt = false;
}

void GraphLineLists::SetGraphMode(GraphMode mode, const QString &title) {
    m_mode = mode;
    m_title = title;
    emit modeChanged(mode, title + (mode == GraphMode::ByTime ? QStringLiteral(" по времени")
                                                              : QStringLiteral(" по № датчика")));
}

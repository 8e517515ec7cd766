#include "GraphLines.h"

#include <array>

quint32 DefaultLineColor(int index) {
    static constexpr std::array<quint32, 16> palette = {
        0xFF0000, 0xA6CAF0, 0xFFFF00, 0x0000FF, 0xFFFFFF, 0x808080, 0xFF00FF, 0x008080,
        0x000080, 0x800000, 0x00FF00, 0x808000, 0x800080, 0xC0C0C0, 0x00FFFF, 0x000000,
    };
    return palette[size_t(index % 16)];
}

void GraphLineLists::FreeGraphLines() {
    LinesByTime.clear();
    LinesBySensor.clear();
    m_attached = false;
}

int GraphLineLists::FindOrAddGraphLine(QList<TGraphLine> &list, const QString &caption) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i].Caption == caption)
            return i;
    TGraphLine line;
    line.Caption = caption;
    line.Color = DefaultLineColor(int(list.size()));
    line.XIsDateTime = &list == &LinesByTime;
    list.append(line);
    return int(list.size()) - 1;
}

void GraphLineLists::AddTimePoint(TGraphLine &line, double time, double value) {
    line.XIsDateTime = true;
    line.Points.append(QPointF(time, value));
}

void GraphLineLists::AddSensorPoint(TGraphLine &line, double position, double value) {
    line.XIsDateTime = false;
    line.Points.append(QPointF(value, position));
}

void GraphLineLists::AttachGraphLines() {
    m_attached = true;
    emit linesAttached();
}

void GraphLineLists::SetGraphMode(GraphMode mode, const QString &title) {
    m_mode = mode;
    m_title = title;
    emit modeChanged(mode, title + (mode == GraphMode::ByTime ? QStringLiteral(" по времени")
                                                              : QStringLiteral(" по № датчика")));
}

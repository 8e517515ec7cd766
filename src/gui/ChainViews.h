#pragma once

#include <QObject>

class Session;
class TFormMain;

// The page "Структурированные данные" in the window: the chains grid and the measurement grid on
// their models, choosing a chain, switching the view, and highlighting temperatures outside the
// "Диапазон t,°C" limits.
class ChainViews : public QObject {
    Q_OBJECT
public:
    ChainViews(TFormMain &window, Session &session);

private:
    void StringGridChainsSelectCell(int row);
    void RadioGroupMeasDataSortClick();
    void highlightChanged();
    bool outOfRange(int col, int row) const;
    void fitDateRow();

    TFormMain &m_window;
    Session &m_session;
};

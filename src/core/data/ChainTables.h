#pragma once

#include "MeasTableModel.h"
#include "MeasurementStore.h"
#include "TextGridModel.h"
#include "util/FormatSettings.h"

#include <QObject>
#include <functional>

class GraphLineLists;

// The page "Структурированные данные": the chains found in the store (one row each, grouped by
// label or by chain number and sensor count) and the measurement table of the selected chain, by
// time or by sensor. Filling the table also lists the graph lines of the chain; their points are
// built from the table when the graph needs them.
class ChainTables : public QObject {
    Q_OBJECT
public:
    enum View { ByTime = 0, BySensor = 1 };

    ChainTables(GraphLineLists &lines, FormatSettings fs, QObject *parent = nullptr);

    void setStore(MeasurementStore *store) { m_store = store; }
    void setGroupByLabel(bool byLabel) { m_byLabel = byLabel; }
    bool groupByLabel() const { return m_byLabel; }
    void setView(View view) { m_view = view; }
    View view() const { return m_view; }

    TextGridModel &chainsGrid() { return m_chains; }
    MeasTableModel &measGrid() { return m_meas; }
    int SelectedChain() const { return m_selectedChain; }

    // The two grids' start-up layout for the current grouping and view.
    void InitChainsGrid();
    void InitMeasGrid();

    // Lists the chains of the store and shows the first one's table; none selected when empty.
    void FillChainsGrid();
    // Shows the table of the chain in chains-grid row chain + 1; nothing for a negative index or
    // a row whose numbers are not integers.
    void FillMeasTable(int chain);
    // The operator selected chains-grid row `row`: another chain's table is shown.
    void StringGridChainsSelectCell(int row);
    // The operator switched the view.
    void RadioGroupMeasDataSortClick(View view);

    // Called after every rebuild of the measurement table (the program returns to PSConnected).
    std::function<void()> onMeasTableFilled = [] {};

private:
    void fillTable(const QList<StoredRecord> &records,
                   const std::function<void(MeasurementStore::ReadingVisitor)> &readings);
    void addGraphPoints();
    QString chainTitle(int chain, qint64 number) const;

    GraphLineLists &m_lines;
    FormatSettings m_fs;
    MeasurementStore *m_store = nullptr;
    bool m_byLabel = true;
    View m_view = ByTime;
    TextGridModel m_chains;
    MeasTableModel m_meas;
    int m_selectedChain = -1;
};

// A temperature cell of the measurement table ("№3: 25,01") lies outside min..max: the text after
// ": " reads as a number greater than max or smaller than min. A value equal to a limit is inside.
bool IsOutOfRange(const QString &cellText, double max, double min, const FormatSettings &fs);

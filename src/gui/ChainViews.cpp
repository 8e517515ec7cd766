/*
 * Connects the chains page of the main window to the session's ChainTables. It sets the view from
 * the radio buttons, binds both grids to their models, and passes chain selection and view
 * switches to the store through RunOnStore. A delegate on the measurement grid asks outOfRange
 * about each cell as it is painted, so the check box and both limit boxes are read at paint time,
 * and changing any of them only repaints. fitDateRow sets the date row's height again after every
 * reset or layout change of the measurement model.
 */
#include "ChainViews.h"

#include "FormMain.h"
#include "GridCellDelegate.h"
#include "StringGridView.h"
#include "app/Session.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QTableView>

ChainViews::ChainViews(TFormMain &window, Session &session) : QObject(&window), m_window(window), m_session(session) {
    ChainTables &chains = session.chains();
    chains.setView(window.RadioSortBySensor->isChecked() ? ChainTables::BySensor : ChainTables::ByTime);
    session.InitStringGrids();

    QTableView *chainsView = window.StringGridChains;
    BindStringGrid(chainsView, &chains.chainsGrid());
    chainsView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the row of the new current cell matters; its column is ignored.
    connect(chainsView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { StringGridChainsSelectCell(current.row()); });
    // The model is reset when the chains are listed again: the selection model is kept, the
    // connection too.

    QTableView *measView = window.StringGridMeasData;
    BindStringGrid(measView, &chains.measGrid());
    measView->setWordWrap(true);
    measView->setItemDelegate(new GridCellDelegate(
        measView, [this](const QModelIndex &index) { return outOfRange(index.column(), index.row()); }));
    // After the grid's own layout: giving the rows their default height again would cut the date.
    connect(&chains.measGrid(), &QAbstractItemModel::modelReset, this, &ChainViews::fitDateRow);
    connect(&chains.measGrid(), &StringGridModel::layoutSettingsChanged, this, &ChainViews::fitDateRow);

    // In a group of two radio buttons, a switch toggles both, so connecting one of them gives one
    // call per switch.
    connect(window.RadioSortByTime, &QRadioButton::toggled, this, [this] { RadioGroupMeasDataSortClick(); });
    connect(window.JvGroupBoxHighlightOutOfRangeData, &QGroupBox::toggled, this, &ChainViews::highlightChanged);
    for (QDoubleSpinBox *limit : {window.JvSpinEditMaxLimit, window.JvSpinEditMinLimit})
        connect(limit, &QDoubleSpinBox::valueChanged, this, &ChainViews::highlightChanged);
}

void ChainViews::StringGridChainsSelectCell(int row) {
    m_session.RunOnStore([this, row] { m_session.chains().StringGridChainsSelectCell(row); });
}

void ChainViews::RadioGroupMeasDataSortClick() {
    const auto view = m_window.RadioSortBySensor->isChecked() ? ChainTables::BySensor : ChainTables::ByTime;
    // A call for the view already shown reaches the store no more.
    if (view != m_session.chains().view())
        m_session.RunOnStore([this, view] { m_session.chains().RadioGroupMeasDataSortClick(view); });
}

void ChainViews::highlightChanged() { m_window.StringGridMeasData->viewport()->update(); }

bool ChainViews::outOfRange(int col, int row) const {
    if (!m_window.JvGroupBoxHighlightOutOfRangeData->isChecked())
        return false;
    const bool byTime = m_session.chains().view() == ChainTables::ByTime;
    // In the time view the first row and the first three columns are excluded, and in the sensor
    // view the first three rows and the first column. So in the time view, cell (3, 1) is tested
    // and (2, 5) is not.
    const bool readingCell = byTime ? (row > 0 && col > 2) : (row > 2 && col > 0);
    return readingCell && IsOutOfRange(m_session.chains().measGrid().cell(col, row),
                                       m_window.JvSpinEditMaxLimit->value(), m_window.JvSpinEditMinLimit->value(),
                                       m_session.formatSettings());
}

void ChainViews::fitDateRow() {
    // By sensor the date and the time of a measurement share one 80-pixel column: two lines.
    QTableView *view = m_window.StringGridMeasData;
    // With fewer than two rows there is no row 1 to size.
    if (m_session.chains().view() != ChainTables::BySensor || view->model()->rowCount() < 2)
        return;
    // The row gets two text lines plus a 4-pixel margin.
    view->setRowHeight(1, 2 * view->fontMetrics().height() + 4);
}

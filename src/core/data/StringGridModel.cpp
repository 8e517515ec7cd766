/*
 * Serves a (column, row) text grid to Qt views: data() answers the display role through the
 * subclass's cell(), plus a column width and a fixed-cell flag. Sizes, fixed counts and widths
 * live here. A nesting counter folds all resets of a bulk change into one, and setSize lets
 * sizeChanged() rebuild the subclass's storage while the views are in reset.
 */
#include "StringGridModel.h"

StringGridModel::StringGridModel(QObject *parent) : QAbstractTableModel(parent) {}

int StringGridModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int StringGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_cols;
}

QVariant StringGridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Qt indexes are row first while cell() takes the column first; the swap happens here.
        return cell(index.column(), index.row());
    case ColumnWidthRole:
        return ColWidth(index.column());
    case FixedCellRole:
        return index.row() < m_fixedRows || index.column() < m_fixedCols;
    default:
        return {};
    }
}

void StringGridModel::beginBulkChange() {
    // Only the outermost begin opens a reset. Begin, begin, end, end takes the counter 0, 1, 2, 1,
    // 0 and resets the views once, at the last end.
    if (m_bulk++ == 0)
        beginResetModel();
}

void StringGridModel::endBulkChange() {
    if (--m_bulk == 0) {
        endResetModel();
        emit layoutSettingsChanged();
    }
}

void StringGridModel::beginReset() {
    // During a bulk change, the outer reset already covers this change.
    if (m_bulk == 0)
        beginResetModel();
}

void StringGridModel::endReset() {
    if (m_bulk == 0)
        endResetModel();
}

void StringGridModel::setSize(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    if (cols == m_cols && rows == m_rows)
        return;
    beginReset();
    const int oldCols = m_cols, oldRows = m_rows;
    // Added columns get the default width; shrinking drops the widths of the removed columns.
    m_widths.resize(cols, m_defaultColWidth);
    m_cols = cols;
    m_rows = rows;
    // Runs after the new counts are set, so the subclass sees both the old and the new size while
    // the views are in reset.
    sizeChanged(oldCols, oldRows);
    endReset();
}

void StringGridModel::setFixed(int cols, int rows) {
    m_fixedCols = cols;
    m_fixedRows = rows;
    if (m_bulk == 0 && m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1), {FixedCellRole});
}

void StringGridModel::setDefaults(int rowHeight, int colWidth) {
    m_defaultRowHeight = rowHeight;
    m_defaultColWidth = colWidth;
    // Custom widths set earlier are overwritten as well.
    m_widths.fill(colWidth);
    if (m_bulk == 0)
        emit layoutSettingsChanged();
}

int StringGridModel::ColWidth(int col) const {
    return col >= 0 && col < m_widths.size() ? m_widths[col] : m_defaultColWidth;
}

void StringGridModel::setColWidth(int col, int width) {
    if (col < 0 || col >= m_widths.size())
        return;
    m_widths[col] = width;
    if (m_bulk == 0)
        emit layoutSettingsChanged();
}

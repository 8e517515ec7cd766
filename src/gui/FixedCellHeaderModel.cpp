/*
 * Passes a grid model through unchanged and derives its header texts from the grid's first m_rows
 * rows and m_cols columns. A column header stacks that column's fixed cells, one per line; a row
 * header joins that row's fixed cells with spaces. Header-change signals go out when the fixed
 * counts change and when an edit of the source touches a fixed row or column, so views re-read
 * their headers.
 */
#include "FixedCellHeaderModel.h"

FixedCellHeaderModel::FixedCellHeaderModel(QObject *parent) : QIdentityProxyModel(parent) {
    // The proxy re-emits the source's dataChanged, so listening to its own signal catches every
    // edit of the grid.
    connect(this, &QAbstractItemModel::dataChanged, this, &FixedCellHeaderModel::announceHeaderChanges);
}

// Unchanged counts emit nothing. Otherwise every header of both orientations is announced, because
// each header text depends on the counts.
void FixedCellHeaderModel::setFixed(int cols, int rows) {
    if (cols == m_cols && rows == m_rows)
        return;
    m_cols = cols;
    m_rows = rows;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// With 2 fixed columns and 1 fixed row, the corner is cells (0,0) and (0,1) joined by a space.
// With no fixed columns or no fixed rows the text is empty.
QString FixedCellHeaderModel::cornerText() const {
    return fixedText(0, m_cols - 1, 0, m_rows - 1);
}

// The texts of the cells in the given rectangle, one line per row, cells of a row apart by a space.
QString FixedCellHeaderModel::fixedText(int firstCol, int lastCol, int firstRow, int lastRow) const {
    QStringList lines;
    for (int row = firstRow; row <= lastRow; ++row) {
        QStringList cells;
        for (int col = firstCol; col <= lastCol; ++col)
            cells.append(index(row, col).data().toString());
        lines.append(cells.join(u' '));
    }
    return lines.join(u'\n');
}

// With 2 fixed rows, the header of column 5 is cells (0,5) and (1,5) on two lines. With 1 fixed
// column, the header of row 7 is cell (7,0).
QVariant FixedCellHeaderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        return orientation == Qt::Horizontal ? fixedText(section, section, 0, m_rows - 1)
                                             : fixedText(0, m_cols - 1, section, section);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        // No size hints of the grid's own: the header measures the texts it shows.
        return QVariant();
    }
}

// A change whose first row is among the fixed rows alters the headers of the changed columns. A
// change whose first column is among the fixed columns alters the headers of the changed rows. For
// example, with one fixed row, an edit of cell (0,3) re-announces the header of column 3 only, and
// an edit of (4,3) announces nothing when no columns are fixed.
void FixedCellHeaderModel::announceHeaderChanges(const QModelIndex &topLeft, const QModelIndex &bottomRight) {
    if (topLeft.row() < m_rows)
        emit headerDataChanged(Qt::Horizontal, topLeft.column(), bottomRight.column());
    if (topLeft.column() < m_cols)
        emit headerDataChanged(Qt::Vertical, topLeft.row(), bottomRight.row());
}

/*
 * Keeps one text per cell in a row-major list (index row * columns + col). A single edit tells the
 * views about that one cell; clearing everything tells them with one reset.
 */
#include "TextGridModel.h"

void TextGridModel::sizeChanged(int oldCols, int oldRows) {
    const int cols = ColCount(), rows = RowCount();
    QList<QString> cells(qsizetype(cols) * rows);
    for (int r = 0; r < std::min(rows, oldRows); ++r)
        for (int c = 0; c < std::min(cols, oldCols); ++c)
            cells[qsizetype(r) * cols + c] = std::move(m_cells[qsizetype(r) * oldCols + c]);
    m_cells = std::move(cells);
}

QString TextGridModel::cell(int col, int row) const {
    return contains(col, row) ? m_cells[at(col, row)] : QString();
}

void TextGridModel::setCell(int col, int row, const QString &text) {
    if (!contains(col, row))
        return;
    m_cells[at(col, row)] = text;
    if (inBulkChange())
        return;
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void TextGridModel::clearRow(int row) {
    for (int c = 0; c < ColCount(); ++c)
        setCell(c, row, QString());
}

void TextGridModel::clearCells() {
    beginReset();
    for (QString &s : m_cells)
        s.clear();
    endReset();
}

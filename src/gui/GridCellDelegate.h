#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Draws the cells of the data grids: fixed header cells in the button colour, and, where a
// highlight rule is given, temperature cells outside the chosen range in red (silver when the
// cell is selected).
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using CellRule = std::function<bool(const QModelIndex &index)>;

    // Fixed cells by the string grids' FixedCellRole.
    static bool StringGridFixedCell(const QModelIndex &index);
    // Fixed cells of the record grids: the header row and the number column.
    static bool RecordGridFixedCell(const QModelIndex &index) { return index.row() == 0 || index.column() == 0; }

    GridCellDelegate(QObject *parent, CellRule fixed, CellRule highlight = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CellRule m_fixed;
    CellRule m_highlight;
};

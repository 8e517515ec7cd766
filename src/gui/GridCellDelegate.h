#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Draws the cells of the measurement grid: temperature cells outside the chosen range in red
// (silver when the cell is selected), the others as any item view does.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using CellRule = std::function<bool(const QModelIndex &index)>;

    GridCellDelegate(QObject *parent, CellRule highlight);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    CellRule m_highlight;
};

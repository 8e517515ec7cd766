#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Draws the cells of the string grids: fixed header cells in the button colour, and, where a
// highlight rule is given, temperature cells outside the chosen range in red (silver when the
// cell is selected).
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using HighlightRule = std::function<bool(const QModelIndex &index)>;

    explicit GridCellDelegate(QObject *parent = nullptr, HighlightRule highlight = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    HighlightRule m_highlight;
};

/*
 * Cells the rule marks get a flat fill and black wrapped text; other cells, or all cells when no
 * rule is set, are painted the standard way.
 */
#include "GridCellDelegate.h"

#include <QPainter>

GridCellDelegate::GridCellDelegate(QObject *parent, CellRule highlight)
    : QStyledItemDelegate(parent), m_highlight(std::move(highlight)) {}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    if (!m_highlight || !m_highlight(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->fillRect(option.rect, selected ? QColor(0xC0, 0xC0, 0xC0) : QColor(0xFF, 0x00, 0x00));
    painter->setPen(Qt::black);
    // The text sits 2 pixels in from the top and left, 1 from the right and bottom.
    painter->drawText(option.rect.adjusted(2, 2, -1, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      index.data().toString());
}

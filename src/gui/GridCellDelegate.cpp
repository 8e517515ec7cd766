#include "GridCellDelegate.h"

#include "data/StringGridModel.h"

#include <QApplication>
#include <QPainter>

GridCellDelegate::GridCellDelegate(QObject *parent, CellRule fixed, CellRule highlight)
    : QStyledItemDelegate(parent), m_fixed(std::move(fixed)), m_highlight(std::move(highlight)) {}

bool GridCellDelegate::StringGridFixedCell(const QModelIndex &index) {
    return index.data(StringGridModel::FixedCellRole).toBool();
}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (m_highlight && m_highlight(index)) {
        painter->fillRect(option.rect, selected ? QColor(0xC0, 0xC0, 0xC0) : QColor(0xFF, 0x00, 0x00));
        painter->setPen(Qt::black);
        painter->drawText(option.rect.adjusted(2, 2, -1, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          index.data().toString());
        return;
    }
    if (m_fixed && m_fixed(index)) {
        painter->fillRect(option.rect, QApplication::palette().color(QPalette::Button));
        painter->setPen(QApplication::palette().color(QPalette::ButtonText));
        painter->drawText(option.rect.adjusted(2, 2, -1, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          index.data().toString());
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

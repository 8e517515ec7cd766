/*
 * Gives every table view passed to addCopyGrid, and both of its headers, one shared pop-up menu
 * whose single action copies a selection to the clipboard. A right click on a grid records that
 * grid as the copy target. The copy action then reads that target's selection. The menu is created
 * without a parent and is deleted later, once this object is destroyed. HandleAutoscroll is a
 * separate service that scrolls a grid by whole rows until its last row is visible.
 */
#include "GridInteraction.h"

#include "data/GridCopy.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

// The menu has no Qt parent, so the connection below is what releases it.
GridInteraction::GridInteraction(QObject *parent, QCheckBox *autoscroll)
    : QObject(parent), m_autoscroll(autoscroll), m_menu(new QMenu) {
    QAction *copy = m_menu->addAction(QStringLiteral("Копировать"));
    connect(copy, &QAction::triggered, this, &GridInteraction::PopupMenuItemCopyToClipboardClick);
    connect(this, &QObject::destroyed, m_menu, &QObject::deleteLater);
}

void GridInteraction::addCopyGrid(QTableView *grid) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position arrives in viewport coordinates, so it is mapped to global coordinates
    // before the menu pops up there.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
        m_copyTarget = grid;
        m_menu->popup(grid->viewport()->mapToGlobal(at));
    });
    // The fixed row and column are the grid's headers: the same menu opens over them.
    for (QHeaderView *header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QWidget::customContextMenuRequested, this, [this, grid, header](const QPoint &at) {
            m_copyTarget = grid;
            m_menu->popup(header->viewport()->mapToGlobal(at));
        });
    }
}

void GridInteraction::PopupMenuItemCopyToClipboardClick() {
    // There is nothing to copy before the first right click or setCopyTarget, or while the target
    // has no model.
    if (!m_copyTarget || !m_copyTarget->model() || !m_copyTarget->selectionModel())
        return;
    const QModelIndexList selected = m_copyTarget->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // The copied area is the bounding rectangle of all selected cells. For example, cells at row
    // 5, column 2 and row 3, column 4 give top 3, bottom 5, left 2 and right 4, so a ragged
    // selection copies the whole rectangle.
    int left = selected[0].column(), right = left, top = selected[0].row(), bottom = top;
    for (const QModelIndex &i : selected) {
        left = std::min(left, i.column());
        right = std::max(right, i.column());
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
    }
    QApplication::clipboard()->setText(GridRectangleText(*m_copyTarget->model(), left, top, right, bottom));
}

void GridInteraction::HandleAutoscroll(QTableView *grid, int rowCount) {
    if (rowCount == 0 || !m_autoscroll->isChecked())
        return;
    // The view scrolls by whole rows: the scroll bar's value is the top visible row. Its range
    // must first take in the rows just added.
    grid->doItemsLayout();
    QScrollBar *bar = grid->verticalScrollBar();
    const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
    const int visibleRows = std::max(1, grid->viewport()->height() / rowHeight);
    int top = bar->value();
    // Scrolling happens only when the last row lies below the view. For example, with 50 rows, 20
    // visible and top 10, 50 - 10 = 40 > 20, so top becomes 30. A view already showing the end is
    // left alone.
    if (rowCount - top > visibleRows)
        top = rowCount - visibleRows;
    if (top > rowCount)
        top = rowCount;
    bar->setValue(top);
}

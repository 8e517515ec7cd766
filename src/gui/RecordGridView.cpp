#include "RecordGridView.h"

#include "DesignScale.h"
#include "GridCellDelegate.h"
#include "data/RecordGridModel.h"

#include <QHeaderView>
#include <QTableView>

namespace {

void applyColumnWidths(QTableView *view, const RecordGridModel *model) {
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnWidth(c, ScaledWidth(view, model->columnWidth(c)));
}

} // namespace

void BindRecordGrid(QTableView *view, RecordGridModel *model) {
    view->setModel(model);
    view->horizontalHeader()->setVisible(false);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(model->defaultRowHeight());
    view->setWordWrap(false);
    view->setItemDelegate(new GridCellDelegate(view, GridCellDelegate::RecordGridFixedCell));
    applyColumnWidths(view, model);
    QObject::connect(model, &QAbstractItemModel::columnsInserted, view,
                     [view, model] { applyColumnWidths(view, model); });
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [view, model] { applyColumnWidths(view, model); });
}

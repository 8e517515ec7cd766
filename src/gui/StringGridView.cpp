/*
 * Binds a StringGridModel to a table view with both headers hidden. The row height and the scaled
 * column widths are taken from the model now, and again whenever the model signals new layout
 * settings or is reset.
 */
#include "StringGridView.h"

#include "DesignScale.h"
#include "data/StringGridModel.h"

#include <QHeaderView>
#include <QTableView>

namespace {

void applyLayout(QTableView *view, const StringGridModel *model) {
    view->verticalHeader()->setDefaultSectionSize(model->DefaultRowHeight());
    for (int c = 0; c < model->ColCount(); ++c)
        view->setColumnWidth(c, ScaledWidth(view, model->ColWidth(c)));
}

} // namespace

void BindStringGrid(QTableView *view, StringGridModel *model) {
    view->setModel(model);
    view->horizontalHeader()->setVisible(false);
    view->verticalHeader()->setVisible(false);
    // A minimum section size of 12 lets the model's default row height go below Qt's usual
    // minimum.
    view->verticalHeader()->setMinimumSectionSize(12);
    applyLayout(view, model);
    QObject::connect(model, &StringGridModel::layoutSettingsChanged, view, [view, model] { applyLayout(view, model); });
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [view, model] { applyLayout(view, model); });
}

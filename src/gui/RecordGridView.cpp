/*
 * Binds a RecordGridModel to a table view by creating GridHeaders. Its layout callbacks read the
 * model's fixed rows, fixed columns, column widths and default row height each time they are
 * called.
 */
#include "RecordGridView.h"

#include "GridHeaders.h"
#include "data/RecordGridModel.h"

#include <QTableView>

void BindRecordGrid(QTableView *view, RecordGridModel *model) {
    view->setWordWrap(false);
    new GridHeaders(view, model,
                    GridHeaders::Layout{[model] { return model->fixedRows(); },
                                        [model] { return model->fixedColumns(); },
                                        [model](int column) { return model->columnWidth(column); },
                                        [model] { return model->defaultRowHeight(); }});
}

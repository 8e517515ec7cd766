#pragma once

#include "GridHeaders.h"

#include <QTableView>

// Puts a grid of texts into a table view: its fixed rows and columns stay in view as the view's
// own headers; column widths and the row height follow the model. Any grid model with the
// accessors FixedRows(), FixedCols(), ColWidth(column), DefaultRowHeight() and the signal
// layoutSettingsChanged() will do.
template <class Grid> GridHeaders *BindStringGrid(QTableView *view, Grid *model) {
    auto *headers = new GridHeaders(
        view, model,
        GridHeaders::Layout{[model] { return model->FixedRows(); }, [model] { return model->FixedCols(); },
                            [model](int column) { return model->ColWidth(column); },
                            [model] { return model->DefaultRowHeight(); }});
    QObject::connect(model, &Grid::layoutSettingsChanged, headers, &GridHeaders::relayout);
    return headers;
}

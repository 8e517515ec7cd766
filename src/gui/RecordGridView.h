#pragma once

class QTableView;
class RecordGridModel;

// Puts a record grid model into a table view: the model's first row and column are the grid's
// fixed header cells, so the view's own headers stay hidden; column widths and the row height
// follow the model as columns are added.
void BindRecordGrid(QTableView *view, RecordGridModel *model);

#pragma once

class QTableView;
class RecordGridModel;

// Puts a record grid model into a table view: the header row and the number column stay in view
// as the view's own headers; column widths and the row height follow the model as columns are
// added.
void BindRecordGrid(QTableView *view, RecordGridModel *model);

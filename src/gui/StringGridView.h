#pragma once

class QTableView;
class StringGridModel;

// Puts a string grid model into a table view: the grid's fixed cells stand in for the view's own
// headers, which stay hidden; column widths and the row height follow the model.
void BindStringGrid(QTableView *view, StringGridModel *model);

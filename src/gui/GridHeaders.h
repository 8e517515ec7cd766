#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>

class FixedCellHeaderModel;
class QAbstractItemModel;
class QModelIndex;
class QTableView;
class QWidget;

// Shows a data grid's fixed rows and columns as the table view's own headers, so they stay in place
// while the cells scroll: the column headers carry the texts of the fixed rows, the row headers those
// of the fixed columns, the corner the cells where both meet. Columns start at the grid's widths and
// widen to fit the texts in view; a column the operator has dragged keeps the operator's width until
// the grid gives it another width of its own.
class GridHeaders : public QObject {
    Q_OBJECT
public:
    // What the view asks of the grid model, whatever its kind.
    struct Layout {
        std::function<int()> fixedRows;
        std::function<int()> fixedCols;
        std::function<int(int column)> columnWidth; // in pixels of the design
        std::function<int()> rowHeight;
    };

    GridHeaders(QTableView *view, QAbstractItemModel *grid, Layout layout);

    // After the grid changed its fixed cells, its column widths or its row height.
    void relayout();

    // Widens the columns in view that cut a text: before the cells are next painted, or when the
    // event loop comes back, whichever is first.
    void scheduleFit();
    void fitToTexts();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFixed();
    void applyWidths(int firstColumn);
    int textWidth(const QModelIndex &index) const;
    void paintCorner(QWidget *corner) const;
    void resizeColumn(int column, int width);

    QTableView *m_view;
    FixedCellHeaderModel *m_headers;
    Layout m_layout;
    QWidget *m_corner = nullptr;
    // Kept apart from the view: while the view is destroyed its children still send events here,
    // when it can no longer be asked for its viewport.
    QWidget *m_viewport = nullptr;
    QList<int> m_gridWidths;   // the grid's own width of each column, as last applied
    QSet<int> m_operatorSized; // columns the operator dragged since
    int m_hiddenRows = 0;
    int m_hiddenCols = 0;
    bool m_applying = false;
    bool m_fitPending = false;
    QTimer m_fitTimer;
};

#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// A grid of texts addressed (column, row), as the chains grid and the measurement grid use it:
// fixed header rows and columns are ordinary cells shown in their own colour, and every column has
// a width in pixels. Where the texts come from is the subclass's business: TextGridModel keeps one
// per cell, MeasTableModel renders them from a chain's readings when they are asked for.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Width of a column in pixels (on any cell of it), as the view should lay it out.
    static constexpr int ColumnWidthRole = Qt::UserRole + 1;
    // True on the cells of the fixed rows and columns.
    static constexpr int FixedCellRole = Qt::UserRole + 2;

    explicit StringGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    int RowCount() const { return m_rows; }
    int ColCount() const { return m_cols; }
    void setRowCount(int rows) { setSize(m_cols, rows); }
    void setColCount(int cols) { setSize(cols, m_rows); }
    void setSize(int cols, int rows);

    // Many changes at once: views are told once, at the end, instead of once per cell.
    void beginBulkChange();
    void endBulkChange();

    // The text of a cell; empty outside the grid.
    virtual QString cell(int col, int row) const = 0;

    int FixedRows() const { return m_fixedRows; }
    int FixedCols() const { return m_fixedCols; }
    void setFixed(int cols, int rows);

    int DefaultRowHeight() const { return m_defaultRowHeight; }
    int DefaultColWidth() const { return m_defaultColWidth; }
    // Sets the default width and gives every column that width.
    void setDefaults(int rowHeight, int colWidth);
    int ColWidth(int col) const;
    void setColWidth(int col, int width);

signals:
    void layoutSettingsChanged();

protected:
    bool contains(int col, int row) const { return col >= 0 && row >= 0 && col < m_cols && row < m_rows; }
    bool inBulkChange() const { return m_bulk > 0; }
    // Inside a reset of the views (none of its own during a bulk change).
    void beginReset();
    void endReset();
    // The grid changes from oldCols x oldRows to the counts now set; kept texts follow.
    virtual void sizeChanged(int oldCols, int oldRows) {
        Q_UNUSED(oldCols);
        Q_UNUSED(oldRows);
    }

private:
    int m_bulk = 0;
    int m_cols = 0;
    int m_rows = 0;
    QList<int> m_widths;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_defaultRowHeight = 20;
    int m_defaultColWidth = 80;
};

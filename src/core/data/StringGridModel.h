#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// A grid of texts addressed (column, row), as the chains grid and the measurement grid use it:
// fixed header rows and columns are ordinary cells shown in their own colour, every column has a
// width in pixels, and shrinking the grid forgets the texts of the cells that fall outside.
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

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    void clearRow(int row);
    void clearCells();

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

private:
    qsizetype at(int col, int row) const { return qsizetype(row) * m_cols + col; }

    void beginReset();
    void endReset();

    int m_bulk = 0;
    int m_cols = 0;
    int m_rows = 0;
    QList<QString> m_cells;
    QList<int> m_widths;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_defaultRowHeight = 20;
    int m_defaultColWidth = 80;
};

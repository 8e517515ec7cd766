#pragma once

#include <QIdentityProxyModel>

// A data grid as its table view sees it once the grid's fixed rows and columns are the view's own
// headers. Every cell keeps its row and column (the view hides the fixed ones), so selections,
// copying and cell rules address the grid as before; the header of a column shows the texts of the
// column's fixed cells, the header of a row those of the row's fixed cells.
class FixedCellHeaderModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit FixedCellHeaderModel(QObject *parent = nullptr);

    int fixedRows() const { return m_rows; }
    int fixedCols() const { return m_cols; }
    void setFixed(int cols, int rows);

    // The texts of the cells where the fixed rows and columns meet: the view's corner.
    QString cornerText() const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString fixedText(int firstCol, int lastCol, int firstRow, int lastRow) const;
    void announceHeaderChanges(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    int m_cols = 0;
    int m_rows = 0;
};

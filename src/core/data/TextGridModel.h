#pragma once

#include "StringGridModel.h"

// A string grid that keeps the text of every cell, as the chains grid does; shrinking it forgets
// the texts of the cells that fall outside.
class TextGridModel : public StringGridModel {
    Q_OBJECT
public:
    using StringGridModel::StringGridModel;

    QString cell(int col, int row) const override;
    void setCell(int col, int row, const QString &text);
    void clearRow(int row);
    void clearCells();

protected:
    void sizeChanged(int oldCols, int oldRows) override;

private:
    qsizetype at(int col, int row) const { return qsizetype(row) * ColCount() + col; }

    QList<QString> m_cells;
};

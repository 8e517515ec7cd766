#pragma once

#include <QAbstractItemModel>
#include <QString>

// The texts of a rectangle of a grid (columns left..right, rows top..bottom), every cell followed
// by a tab and every row by CR LF: what "Копировать" puts on the clipboard.
QString GridRectangleText(const QAbstractItemModel &grid, int left, int top, int right, int bottom);

/*
 * Builds the clipboard text row by row; every cell, the last one included, gets a trailing tab.
 */
#include "GridCopy.h"

QString GridRectangleText(const QAbstractItemModel &grid, int left, int top, int right, int bottom) {
    QString text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c)
            text += grid.index(r, c).data().toString() + u'\t';
        text += QStringLiteral("\r\n");
    }
    return text;
}

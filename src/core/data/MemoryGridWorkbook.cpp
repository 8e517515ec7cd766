/*
 * Writes the memory page's identity texts and grid cells into a BIFF sheet, clipping the grid to
 * the sheet's limits and counting the cells left out; ExportMemoryGridToExcel packs the grid into
 * an ExportSource for the general Excel export.
 */
#include "MemoryGridWorkbook.h"

#include "ExcelExport.h"
#include "Translit.h"

namespace {

constexpr int FirstGridRow = 6;

} // namespace

MemoryGridWorkbook MemoryGridWorkbook::build(TBiffWriter &writer, const QStringList &identity,
                                             const RecordGridModel &grid) {
    MemoryGridWorkbook result;
    // At most four identity texts go into rows 1 to 4 of column 1; any further ones are ignored.
    for (int i = 0; i < identity.size() && i < 4; ++i)
        writer.WriteLabelAt(i + 1, 1, Translit(identity[i]));
    const int rows = grid.rowCount();
    const int columns = grid.columnCount();
    // The grid starts at row 6, so at most LastRow - 5 grid rows fit.
    const int rowsShown = std::min(rows, TBiffWriter::LastRow - FirstGridRow + 1);
    const int columnsShown = std::min(columns, TBiffWriter::LastColumn);
    for (int r = 0; r < rowsShown; ++r)
        for (int c = 0; c < columnsShown; ++c)
            writer.WriteLabelAt(r + FirstGridRow, c + 1, Translit(grid.cellText(c, r)));
    // If LastRow is 65535, a 70000-row, 10-column grid keeps 65530 rows and reports 44700 cells
    // left out.
    result.cellsLeftOut = rows * columns - rowsShown * columnsShown;
    writer.SetColumnWidth(3, columnsShown, 8);
    writer.SetColumnWidth(2, 2, 20);
    writer.EndSheet();
    return result;
}

bool ExportMemoryGridToExcel(const QString &fileName, const QStringList &identity, const RecordGridModel &grid,
                             Prompter &prompter, DiagnosticList &memo2, const FormatSettings &fs) {
    ExportSource source;
    source.page = ExportSource::Page::RawData;
    source.memoryRecordsEmpty = false;
    source.memoryGrid = &grid;
    source.identity = identity;
    return ExportToExcel(fileName, source, prompter, memo2, fs);
}

#include "MemoryGridWorkbook.h"

#include "Translit.h"
#include "util/DateTimeText.h"

#include <QDateTime>

namespace {

constexpr int FirstGridRow = 6;

} // namespace

MemoryGridWorkbook MemoryGridWorkbook::build(TBiffWriter &writer, const QStringList &identity,
                                             const RecordGridModel &grid) {
    MemoryGridWorkbook result;
    for (int i = 0; i < identity.size() && i < 4; ++i)
        writer.WriteLabelAt(i + 1, 1, Translit(identity[i]));
    const int rows = grid.rowCount();
    const int columns = grid.columnCount();
    const int rowsShown = std::min(rows, TBiffWriter::LastRow - FirstGridRow + 1);
    const int columnsShown = std::min(columns, TBiffWriter::LastColumn);
    for (int r = 0; r < rowsShown; ++r)
        for (int c = 0; c < columnsShown; ++c)
            writer.WriteLabelAt(r + FirstGridRow, c + 1, Translit(grid.cellText(c, r)));
    result.cellsLeftOut = rows * columns - rowsShown * columnsShown;
    writer.SetColumnWidth(3, columnsShown, 8);
    writer.SetColumnWidth(2, 2, 20);
    writer.EndSheet();
    return result;
}

bool ExportMemoryGridToExcel(const QString &fileName, const QStringList &identity,
                             const RecordGridModel &grid, Prompter &prompter, DiagnosticList &memo2,
                             const FormatSettings &fs) {
    const auto now = [&fs] {
        return FormatDateTimePattern(QStringLiteral("hh:nn:ss"), QDateTime::currentDateTime(), fs);
    };
    TBiffWriter writer;
    writer.BeginSheet();
    writer.setFileName(fileName);
    const MemoryGridWorkbook built = MemoryGridWorkbook::build(writer, identity, grid);
    if (!writer.SaveSheet()) {
        memo2.append(now() + QStringLiteral(" > Файл ") + fileName +
                     QStringLiteral(" занят другим приложением"));
        prompter.showError(QStringLiteral("Файл ") + fileName + QStringLiteral(" занят другим приложением!"));
        return false;
    }
    memo2.append(now() + QStringLiteral(" > Файл ") + fileName + QStringLiteral(" сохранен"));
    if (built.cellsLeftOut > 0)
        prompter.show(
            QStringLiteral("Лист Excel вмещает 65535 строк и 256 столбцов: часть таблицы (ячеек: %1) "
                           "не записана в файл ")
                    .arg(built.cellsLeftOut) +
                fileName,
            Prompter::Icon::Warning);
    return true;
}

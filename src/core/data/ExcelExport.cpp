/*
 * Exports the data page in front to a BIFF sheet through TBiffWriter. CheckExport decides before
 * the save dialog whether there is anything to write, and ExcelFileName gives the file its ".xls"
 * name. ExportToExcel asks before replacing a file, then calls BeginSheet, setFileName,
 * BuildWorkbook and SaveSheet in that order, noting each outcome in memo2 with the time.
 * BuildWorkbook chooses by page: raw data goes to MemoryGridWorkbook, the structured page writes
 * the identity, the chain captions with the selected chain and the measurement grid, and the
 * current page writes only the identity. Every text is transliterated before it is written.
 */
#include "ExcelExport.h"

#include "MemoryGridWorkbook.h"
#include "Translit.h"
#include "util/DateTimeText.h"
#include "util/FileNames.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Sheet row of the chain grid's captions; the selected chain goes on the row below it.
constexpr int ChainsHeaderRow = 6;
// The measurement grid starts here, leaving row 8 empty below the chain rows.
constexpr int MeasFirstRow = 9;

void writeIdentity(TBiffWriter &writer, const QStringList &identity) {
    // At most four texts, on sheet rows 1 to 4 of column 1; further texts are ignored.
    for (int i = 0; i < identity.size() && i < 4; ++i)
        writer.WriteLabelAt(i + 1, 1, Translit(identity[i]));
}

// The grid from the given sheet row on; answers the cells that did not fit.
int writeGrid(TBiffWriter &writer, const StringGridModel &grid, int firstRow) {
    // Rows are clipped so the last one written is LastRow: starting at row 9, at most LastRow − 8
    // grid rows fit.
    const int rowsShown = std::min(grid.RowCount(), TBiffWriter::LastRow - firstRow + 1);
    const int columnsShown = std::min(grid.ColCount(), TBiffWriter::LastColumn);
    for (int r = 0; r < rowsShown; ++r)
        for (int c = 0; c < columnsShown; ++c)
            writer.WriteLabelAt(r + firstRow, c + 1, Translit(grid.cell(c, r)));
    // The whole grid minus the rectangle written. With 10 rows and 300 columns of which 256 fit,
    // this gives 3000 − 2560 = 440.
    return grid.RowCount() * grid.ColCount() - rowsShown * columnsShown;
}

int buildStructuredPage(TBiffWriter &writer, const ExportSource &source) {
    writeIdentity(writer, source.identity);
    const StringGridModel &chains = *source.chainsGrid;
    for (int c = 0; c < std::min(chains.ColCount(), TBiffWriter::LastColumn); ++c) {
        writer.WriteLabelAt(ChainsHeaderRow, c + 1, Translit(chains.cell(c, 0)));
        // Grid row 0 holds the captions, so chain n is grid row n + 1. selectedChain must not be
        // negative, which CheckExport ensures. Chain cells beyond LastColumn are not counted as
        // left out.
        writer.WriteLabelAt(ChainsHeaderRow + 1, c + 1, Translit(chains.cell(c, source.selectedChain + 1)));
    }
    const int leftOut = writeGrid(writer, *source.measGrid, MeasFirstRow);
    writer.SetColumnWidth(2, 2, 20);
    writer.EndSheet();
    return leftOut;
}

} // namespace

ExportCheck CheckExport(const ExportSource &source) {
    // Cell (1, 1) is the first cell under the headers; a missing grid or a blank cell there counts
    // as no data.
    const bool cellFilled = source.measGrid && !source.measGrid->cell(1, 1).trimmed().isEmpty();
    switch (source.page) {
    case ExportSource::Page::RawData:
        return !source.memoryRecordsEmpty && cellFilled ? ExportCheck::Go : ExportCheck::NoData;
    case ExportSource::Page::StructuredData:
        // Checked before the cell test, so with no chain selected the export stops silently even
        // when there is data.
        if (source.selectedChain < 0)
            return ExportCheck::Stop;
        return cellFilled ? ExportCheck::Go : ExportCheck::NoData;
    // The current page is always written, even with nothing in it.
    case ExportSource::Page::CurrentData:
        break;
    }
    return ExportCheck::Go;
}

QString ExcelFileName(const QString &chosen) {
    return WithoutExtension(chosen) + QStringLiteral(".xls");
}

int BuildWorkbook(TBiffWriter &writer, const ExportSource &source) {
    switch (source.page) {
    case ExportSource::Page::RawData:
        // The raw page's sheet, identity included, is written entirely by MemoryGridWorkbook.
        return MemoryGridWorkbook::build(writer, source.identity, *source.memoryGrid).cellsLeftOut;
    case ExportSource::Page::StructuredData:
        return buildStructuredPage(writer, source);
    case ExportSource::Page::CurrentData:
        break;
    }
    writeIdentity(writer, source.identity);
    writer.SetColumnWidth(2, 2, 20);
    writer.EndSheet();
    return 0;
}

bool ExportToExcel(const QString &fileName, const ExportSource &source, Prompter &prompter, DiagnosticList &memo2,
                   const FormatSettings &fs) {
    // Evaluated at each memo line, so every line carries the time it was added.
    const auto now = [&fs] {
        return FormatDateTimePattern(QStringLiteral("hh:nn:ss"), QDateTime::currentDateTime(), fs);
    };
    if (QFileInfo::exists(fileName) &&
        prompter.ask(QString::fromUtf16(ProgramCaption),
                     QStringLiteral("Файл ") + fileName + QStringLiteral(" уже существует.\r\nЗаменить?"),
                     Prompter::Icon::Question, Prompter::Buttons(Prompter::Yes) | Prompter::No) != Prompter::Yes)
        return false;
    int leftOut = 0;
    TBiffWriter writer;
    // A std::exception thrown while building ends the export before SaveSheet, so no file is
    // written.
    try {
        writer.BeginSheet();
        writer.setFileName(fileName);
        leftOut = BuildWorkbook(writer, source);
    } catch (const std::exception &) {
        memo2.append(now() + QStringLiteral(" > Критическая ошибка при сохранении файла ") + fileName);
        prompter.showError(QStringLiteral("Критическая ошибка при сохранении файла ") + fileName + u'!');
        return false;
    }
    // Every SaveSheet failure is reported as the file being held by another application.
    if (!writer.SaveSheet()) {
        memo2.append(now() + QStringLiteral(" > Файл ") + fileName + QStringLiteral(" занят другим приложением"));
        prompter.showError(QStringLiteral("Файл ") + fileName + QStringLiteral(" занят другим приложением!"));
        return false;
    }
    memo2.append(now() + QStringLiteral(" > Файл ") + fileName + QStringLiteral(" сохранен"));
    // Only a warning: the file has been saved, and the count tells how many cells were left out.
    if (leftOut > 0)
        prompter.show(QStringLiteral("Лист Excel вмещает 65535 строк и 256 столбцов: часть таблицы (ячеек: %1) "
                                     "не записана в файл ")
                              .arg(leftOut) +
                          fileName,
                      Prompter::Icon::Warning);
    return true;
}
